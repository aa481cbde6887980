#include "recflat/image_passes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "text/hex_digits.hpp"
#include "recflat/messages.hpp"
#include "text/number_text.hpp"
#include "host/host_io.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

#include "io/progress.hpp"
#include "records/crc32.hpp"

namespace recflat {

void end_on_bad_record(const data_records &records, record_fault fault)
{
    const kit::bad_record_text text = kit::bad_record_message(fault, records.bad_line());
    kit::exit_with({text.head, text.line, text.tail}, 1);
}

namespace {

// Addresses are unsigned 32-bit values; an end may lie past 0xFFFFFFFF.
std::uint64_t address_of(const decoded_line &d)
{
    return static_cast<std::uint32_t>(d.address);
}

std::uint64_t end_of(const decoded_line &d)
{
    return address_of(d) + static_cast<std::uint64_t>(d.count);
}

// The counter shows each time the image passes a multiple of 4096.
class image_progress {
public:
    void add(std::uint64_t n)
    {
        const std::uint64_t next = count_ + n;
        if ((next >> 12) != (count_ >> 12))
            kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(next)));
        count_ = next;
    }
    // Gap bytes count as written without a display of their own.
    void skip(std::uint64_t n) { count_ += n; }
    std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

}  // namespace

std::optional<std::uint32_t> first_record_address_or_exit(data_records &records)
{
    decoded_line first;
    unsigned char record[record_buffer_size];
    if (next_record_or_exit(records, first, record))
        return static_cast<std::uint32_t>(first.address);
    return std::nullopt;
}

namespace {

// A byte of a record at address that lands outside the image: the run is
// refused with the lowest one's address, the output left as it was.
[[noreturn]] void exit_outside_image(std::uint64_t address)
{
    kit::exit_with({msg::address_head, kit::hex(static_cast<std::uint32_t>(address), 8), msg::outside_image_tail}, 1);
}

// Two records give the address different bytes, or a record byte stands
// where the check value goes.
[[noreturn]] void exit_overlap(std::uint64_t address)
{
    kit::exit_with({msg::address_head, kit::hex(static_cast<std::uint32_t>(address), 8), msg::overlap_tail}, 1);
}

void write_check_value(kit::output &image, const kit::crc32 &crc)
{
    unsigned char value[4];
    kit::store_crc32_le(crc.value(), value);
    image.write(value, sizeof value);
}

// The check value of an image written front to back: the CRC taken over
// the bytes as they go out, and its 4 bytes written when the image comes
// to them, in a gap or after the last record, so that a pipe gets it too.
// Its position is its address, as the pass places records; a record byte
// there, or a position outside the image, is refused only once the
// records are known to rise (else the image is laid out anew).
class rising_check {
public:
    rising_check(const image_options &options, std::int64_t start, std::int64_t limit)
    {
        if (!options.crc32_at)
            return;
        at_ = *options.crc32_at;
        outside_ = at_ < start || at_ + 4 > limit;
        pending_ = !outside_;
    }
    // Not yet written, nor refused: every byte before it is still to be
    // taken, and no run of records may pass it.
    bool pending() const { return pending_; }
    std::int64_t at() const { return at_; }
    void take(const unsigned char *bytes, std::size_t n) { crc_.add(bytes, n); }
    void take_fill(unsigned char fill, std::int64_t n) { crc_.add_fill(fill, static_cast<std::uint64_t>(n)); }
    void meet_record_byte(std::uint64_t address)
    {
        overlap_ = address;
        pending_ = false;
    }
    // The fill from position from, the check value, the fill up to to.
    void write(kit::output &image, std::int64_t from, std::int64_t to, unsigned char fill)
    {
        image.fill(fill, static_cast<std::uint64_t>(at_ - from));
        take_fill(fill, at_ - from);
        write_check_value(image, crc_);
        image.fill(fill, static_cast<std::uint64_t>(to - at_ - 4));
        pending_ = false;
    }
    void exit_if_refused() const
    {
        if (outside_)
            exit_outside_image(static_cast<std::uint64_t>(at_));
        if (overlap_)
            exit_overlap(*overlap_);
    }

private:
    std::int64_t at_ = 0;
    bool pending_ = false;
    bool outside_ = false;
    std::optional<std::uint64_t> overlap_;
    kit::crc32 crc_;
};

// The background up to size, after what the image holds (--size's tail).
void fill_to(kit::output &image, std::uint64_t written, const image_options &options)
{
    if (options.size && *options.size > written)
        image.fill(options.fill, *options.size - written);
}

// Pass 2: records that rise, appended to the image.  Positions and ends
// are full numbers, never wrapped: a record that ends at 2^32 is followed
// by a lower one only in a file that does not rise, and a bias that takes
// the write position past 2^32 moves no later record gigabytes away.  Only
// a record that starts exactly where the one before it ended, modulo 2^32,
// goes on past the top (as imgcast writes an image from /FFFFFFF0).  The
// start, the first address less the bias, may lie below 0.  Compiled for
// each format, so that no record asks which it is.
template <record_format format>
class rising_image {
public:
    rising_image(data_records &records, kit::output &image, std::int64_t start, const image_options &options)
        : records_(records),
          image_(image),
          options_(options),
          write_position_(start),
          limit_(options.size ? start + static_cast<std::int64_t>(*options.size) : INT64_MAX),
          check_(options, start, limit_)
    {
    }

    // The image's size; none where a record starts below the end of the
    // one before it.
    std::optional<std::uint64_t> write_or_exit();

private:
    enum class step { went_on, ended, fell };

    bool take_run();
    step take_record();
    std::uint64_t start_of(const decoded_line &d) const;
    void append(std::uint64_t at, const unsigned char *bytes, std::uint32_t n);

    data_records &records_;
    kit::output &image_;
    const image_options &options_;
    std::int64_t write_position_;
    std::uint64_t previous_end_ = 0;
    // With --size, the image's end: past it the first byte that would land
    // is kept, and nothing more is written while the records are read on to
    // see whether they rise, where this is the lowest such byte.
    std::int64_t limit_;
    std::optional<std::uint64_t> outside_;
    rising_check check_;
    image_progress progress_;
};

template <record_format format>
std::optional<std::uint64_t> rising_image<format>::write_or_exit()
{
    for (;;) {
        if (take_run())
            continue;
        const step s = take_record();
        if (s == step::fell)
            return std::nullopt;
        if (s == step::ended)
            break;
    }
    if (outside_)
        exit_outside_image(*outside_);
    check_.exit_if_refused();
    if (check_.pending()) {
        check_.write(image_, write_position_, check_.at() + 4, options_.fill);
        progress_.skip(static_cast<std::uint64_t>(check_.at() + 4 - write_position_));
    }
    fill_to(image_, progress_.count(), options_);
    return std::max(progress_.count(), options_.size.value_or(0));
}

// Records that go on without a gap, as nearly all do, are decoded straight
// into the image's buffer a run at a time, up to the record that passes
// the counter's next display, the image's end or the check value's place;
// false where none was.
template <record_format format>
bool rising_image<format>::take_run()
{
    if (write_position_ != static_cast<std::int64_t>(previous_end_) || outside_)
        return false;
    std::size_t room;
    unsigned char *run_into = image_.room_for(record_buffer_size, room);
    room = static_cast<std::size_t>(
        std::clamp<std::int64_t>(limit_ - write_position_, 0, static_cast<std::int64_t>(room)));
    if (check_.pending())
        room = static_cast<std::size_t>(
            std::min<std::int64_t>(check_.at() - write_position_, static_cast<std::int64_t>(room)));
    const std::size_t stop = 4096 - (progress_.count() & 4095);
    const std::size_t n = records_.template next_run<format>(static_cast<std::uint32_t>(previous_end_), run_into,
                                                             room, stop);
    if (n == 0)
        return false;
    if (check_.pending())
        check_.take(run_into, n);
    image_.commit(n);
    write_position_ += static_cast<std::int64_t>(n);
    previous_end_ += n;
    progress_.add(n);
    return true;
}

// Where a record goes on: at its address, or past the top of the address
// space where it starts exactly where the one before it ended, modulo 2^32.
template <record_format format>
std::uint64_t rising_image<format>::start_of(const decoded_line &d) const
{
    const std::uint64_t address = address_of(d);
    return address == (previous_end_ & 0xFFFFFFFF) ? previous_end_ : address;
}

// One record on its own, decoded into the image's buffer and taken into it
// only once its checksum has passed.
template <record_format format>
typename rising_image<format>::step rising_image<format>::take_record()
{
    decoded_line decoded;
    unsigned char *into = image_.room_for(record_buffer_size);
    if (!next_record_of_or_exit<format>(records_, decoded, into))
        return step::ended;
    const std::uint64_t at = start_of(decoded);
    if (at < previous_end_)
        return step::fell;
    append(at, into, static_cast<std::uint32_t>(decoded.count));
    return step::went_on;
}

// The record's n bytes at at, stored at bytes in the image's buffer, after
// the gap's fill; a record below the image's end, as a negative bias leaves
// it, goes on where the image ends.
template <record_format format>
void rising_image<format>::append(std::uint64_t at, const unsigned char *bytes, std::uint32_t n)
{
    const std::int64_t gap = static_cast<std::int64_t>(at) - write_position_;
    const std::int64_t lands_at = gap > 0 ? static_cast<std::int64_t>(at) : write_position_;
    previous_end_ = at + n;
    if (outside_ || lands_at + n > limit_) [[unlikely]] {
        if (!outside_)
            outside_ = at + static_cast<std::uint64_t>(std::max<std::int64_t>(0, limit_ - lands_at));
        return;
    }
    if (check_.pending() && lands_at + n > check_.at()) {
        if (lands_at < check_.at() + 4) {
            check_.meet_record_byte(at + static_cast<std::uint64_t>(std::max<std::int64_t>(0, check_.at() - lands_at)));
        } else {
            // The check value lies in the gap before this record.
            unsigned char held[record_buffer_size];
            std::memcpy(held, bytes, n);
            check_.write(image_, write_position_, lands_at, options_.fill);
            image_.write(held, n);
            progress_.skip(static_cast<std::uint64_t>(gap));
            write_position_ = lands_at + n;
            progress_.add(n);
            return;
        }
    }
    if (check_.pending()) {
        check_.take_fill(options_.fill, std::max<std::int64_t>(gap, 0));
        check_.take(bytes, n);
    }
    if (gap > 0) {
        image_.commit_after_fill(options_.fill, static_cast<std::uint64_t>(gap), n);
        progress_.skip(static_cast<std::uint64_t>(gap));
    } else {
        image_.commit(n);
    }
    write_position_ = lands_at + n;
    progress_.add(n);
}

}  // namespace

std::optional<std::uint64_t> write_rising_image_or_exit(data_records &records, kit::output &image, std::int64_t start,
                                                        const image_options &options)
{
    records.rewind();
    if (records.format() == record_format::srec)
        return rising_image<record_format::srec>(records, image, start, options).write_or_exit();
    return rising_image<record_format::ihex>(records, image, start, options).write_or_exit();
}

std::uint64_t write_background_or_exit(kit::output &image, std::int32_t bias, const image_options &options)
{
    std::uint64_t written = 0;
    if (const auto address = options.crc32_at) {
        const std::int64_t origin = options.start ? std::int64_t{*options.start} : std::int64_t{*address} - bias;
        const std::int64_t at = std::int64_t{*address} - origin;
        if (at < 0 || (options.size && static_cast<std::uint64_t>(at) + 4 > *options.size))
            exit_outside_image(*address);
        kit::crc32 crc;
        crc.add_fill(options.fill, static_cast<std::uint64_t>(at));
        image.fill(options.fill, static_cast<std::uint64_t>(at));
        write_check_value(image, crc);
        written = static_cast<std::uint64_t>(at) + 4;
    }
    fill_to(image, written, options);
    return std::max(written, options.size.value_or(0));
}

namespace {

// Where the records of a file lie, and which of their bytes would land
// outside an image of a given start and size.
struct address_span {
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest_end = 0;
};

address_span span_of_or_exit(data_records &records)
{
    address_span span;
    decoded_line d;
    unsigned char record[record_buffer_size];
    while (next_record_or_exit(records, d, record)) {
        span.lowest = std::min(span.lowest, address_of(d));
        span.highest_end = std::max(span.highest_end, end_of(d));
    }
    return span;
}

// The lowest address of a record byte at offset size or beyond, for an
// image whose offset 0 is origin; none when every byte fits.
std::optional<std::uint64_t> lowest_past_or_exit(data_records &records, std::int64_t origin, std::uint64_t size)
{
    const std::int64_t end = origin + static_cast<std::int64_t>(size);
    std::optional<std::uint64_t> lowest;
    decoded_line d;
    unsigned char record[record_buffer_size];
    while (next_record_or_exit(records, d, record)) {
        if (static_cast<std::int64_t>(end_of(d)) <= end)
            continue;
        const auto first = static_cast<std::uint64_t>(std::max(static_cast<std::int64_t>(address_of(d)), end));
        lowest = std::min(lowest.value_or(UINT64_MAX), first);
    }
    return lowest;
}

// One bit a byte of the image: which bytes a record has given, for
// --overlap=error.
class given_bytes {
public:
    explicit given_bytes(std::uint64_t size) : bits_(static_cast<std::size_t>((size + 63) / 64)) {}

    bool any_given(std::uint64_t offset, std::size_t n) const
    {
        bool any = false;
        for_words(offset, n, [&](std::uint64_t word, std::uint64_t mask) { any = any || (word & mask) != 0; });
        return any;
    }
    bool was_given(std::uint64_t offset) const
    {
        return (bits_[static_cast<std::size_t>(offset / 64)] >> (offset % 64) & 1) != 0;
    }
    void mark(std::uint64_t offset, std::size_t n)
    {
        for_words(offset, n, [](std::uint64_t &word, std::uint64_t mask) { word |= mask; });
    }

private:
    // f(word, mask of the range's bits in it) for each word of the range.
    template <class Self, class F>
    static void for_words_of(Self &self, std::uint64_t offset, std::size_t n, F f)
    {
        for (std::uint64_t i = offset, end = offset + n; i < end;) {
            const std::uint64_t w = i / 64;
            const std::uint64_t upto = std::min(end, (w + 1) * 64);
            const std::uint64_t high = upto - w * 64 == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (upto - w * 64)) - 1;
            f(self.bits_[static_cast<std::size_t>(w)], high & ~((std::uint64_t{1} << (i % 64)) - 1));
            i = upto;
        }
    }
    template <class F>
    void for_words(std::uint64_t offset, std::size_t n, F f) const
    {
        for_words_of(*this, offset, n, f);
    }
    template <class F>
    void for_words(std::uint64_t offset, std::size_t n, F f)
    {
        for_words_of(*this, offset, n, f);
    }

    std::vector<std::uint64_t> bits_;
};

// Runs of records that follow each other go out as one write.
class placed_bytes {
public:
    explicit placed_bytes(kit::output &image) : image_(image) {}

    void place(std::uint64_t offset, const unsigned char *bytes, std::size_t n)
    {
        if (n_ > 0 && (offset != at_ + n_ || n_ + n > sizeof run_))
            write_out();
        if (n_ == 0)
            at_ = offset;
        std::memcpy(run_ + n_, bytes, n);
        n_ += n;
    }

    void write_out()
    {
        if (n_ > 0)
            image_.write_at(at_, run_, n_);
        n_ = 0;
    }

private:
    kit::output &image_;
    std::uint64_t at_ = 0;
    std::size_t n_ = 0;
    unsigned char run_[64 * 1024];
};

// The CRC of the image's bytes before offset at, read back from the file
// (the only copy of a laid-out image), stored at at.
void store_check_value(kit::output &image, std::uint64_t at)
{
    kit::crc32 crc;
    std::array<unsigned char, 64 * 1024> chunk;
    for (std::uint64_t done = 0; done < at;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), at - done));
        image.read_at(done, chunk.data(), n);
        crc.add(chunk.data(), n);
        done += n;
    }
    unsigned char value[4];
    kit::store_crc32_le(crc.value(), value);
    image.write_at(at, value, sizeof value);
}

void fill_image(kit::output &image, std::uint64_t size, unsigned char fill)
{
    std::array<unsigned char, 64 * 1024> background;
    background.fill(fill);
    for (std::uint64_t at = 0; at < size; at += background.size())
        image.write_at(at, background.data(),
                       static_cast<std::size_t>(std::min<std::uint64_t>(background.size(), size - at)));
    image.set_size(size);
}

}  // namespace

std::uint64_t lay_out_image_or_exit(data_records &records, kit::output &image, std::int32_t bias,
                                    const image_options &options)
{
    records.rewind();
    const address_span span = span_of_or_exit(records);
    // --start puts the image's first byte there, and refuses what lies
    // below it where a negative bias would drop it.  That refusal comes
    // first: rising records below --start come here too, and they need no
    // output that can seek to be refused.
    if (options.start && span.lowest < *options.start)
        exit_outside_image(span.lowest);
    if (!kit::host::is_regular_file(image.fd()))
        kit::exit_with(kit::text::write_error, 1);
    const std::int64_t origin =
        options.start ? std::int64_t{*options.start} : static_cast<std::int64_t>(span.lowest) - bias;
    std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(span.highest_end) - origin));
    if (options.size) {
        if (size > *options.size) {
            records.rewind();
            if (const auto outside = lowest_past_or_exit(records, origin, *options.size))
                exit_outside_image(*outside);
        }
        size = *options.size;
    }
    // The check value's offset, where the image grows to hold it.
    std::optional<std::uint64_t> check_at;
    if (const auto address = options.crc32_at) {
        const std::int64_t at = std::int64_t{*address} - origin;
        if (at < 0 || (options.size && static_cast<std::uint64_t>(at) + 4 > size))
            exit_outside_image(*address);
        check_at = static_cast<std::uint64_t>(at);
        size = std::max(size, *check_at + 4);
    }
    // Every byte first, over what pass 2 wrote before it met the record
    // that did not rise; then each record where it belongs, in file order,
    // so that the later of two overlapping records wins.
    fill_image(image, size, options.fill);
    records.rewind();
    placed_bytes placed(image);
    std::optional<given_bytes> given;
    if (options.refuse_overlaps)
        given.emplace(size);
    std::optional<std::uint64_t> overlap;  // the lowest address given two different bytes
    image_progress progress;
    decoded_line d;
    unsigned char bytes[record_buffer_size];
    while (next_record_or_exit(records, d, bytes)) {
        const std::int64_t offset = static_cast<std::int64_t>(address_of(d)) - origin;
        const auto n = static_cast<std::size_t>(d.count);
        const std::size_t dropped = offset < 0 ? static_cast<std::size_t>(std::min<std::int64_t>(-offset, d.count)) : 0;
        if (dropped < n) {
            const auto at = static_cast<std::uint64_t>(offset + static_cast<std::int64_t>(dropped));
            if (given && given->any_given(at, n - dropped)) {
                // Given before: the bytes standing there now are read back
                // from the image, which the check never holds a copy of.
                placed.write_out();
                unsigned char before[record_buffer_size];
                image.read_at(at, before, n - dropped);
                for (std::size_t i = 0; i < n - dropped; ++i)
                    if (given->was_given(at + i) && before[i] != bytes[dropped + i])
                        overlap = std::min(overlap.value_or(UINT64_MAX), at + i + static_cast<std::uint64_t>(origin));
            }
            if (check_at && at < *check_at + 4 && at + (n - dropped) > *check_at)
                overlap = std::min(overlap.value_or(UINT64_MAX), std::max(at, *check_at) + static_cast<std::uint64_t>(origin));
            if (given)
                given->mark(at, n - dropped);
            placed.place(at, bytes + dropped, n - dropped);
        }
        progress.add(n);
    }
    placed.write_out();
    if (overlap)
        exit_overlap(*overlap);
    if (check_at)
        store_check_value(image, *check_at);
    return size;
}

}  // namespace recflat
