#include "image_passes.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "hex_digits.hpp"
#include "host_io.hpp"
#include "process.hpp"
#include "sjis_text.hpp"

#include "progress.hpp"
#include "srec_decoder.hpp"

namespace recflat {

std::optional<record_format> detect_format(kit::input &in)
{
    char line[line_limit + 1];
    // However many lines (comments, a banner) stand before the first record.
    while (in.read_line(line, sizeof line) > 0) {
        if (!kit::is_hex_digit(line[1]) || !kit::is_hex_digit(line[2]))
            continue;
        if (line[0] == 'S')
            return record_format::srec;
        if (line[0] == ':')
            return record_format::ihex;
        return std::nullopt;
    }
    return std::nullopt;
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
    if (records.next_or_exit(first))
        return static_cast<std::uint32_t>(first.address);
    return std::nullopt;
}

namespace {

template <record_format format>
std::optional<std::uint64_t> write_rising_image_of(data_records &records, kit::output &image, std::int64_t start)
{
    // Positions and ends are full numbers, never wrapped: a record that
    // ends at 2^32 is followed by a lower one only in a file that does not
    // rise, and a bias that takes the write position past 2^32 moves no
    // later record gigabytes away.  Only a record that starts exactly where
    // the one before it ended, modulo 2^32, goes on past the top (as imgcast
    // writes an image from /FFFFFFF0).  The start, the first address less
    // the bias, may lie below 0.
    std::int64_t write_position = start;
    std::uint64_t previous_end = 0;
    std::uint64_t at = 0;  // the record's address, past 2^32 where it goes on over the top
    image_progress progress;
    decoded_line decoded;
    const auto advance = [&](std::uint32_t n) {
        write_position += n;
        previous_end = at + n;
        progress.add(n);
    };
    const auto rises = [&] {
        const std::uint64_t address = address_of(decoded);
        at = address == (previous_end & 0xFFFFFFFF) ? previous_end : address;
        return at >= previous_end;
    };
    // Each record is decoded straight into the image's buffer and taken
    // into it only once its checksum has passed.
    for (;;) {
        unsigned char *into = image.room_for(record_buffer_size);
        if (!records.next_of_or_exit<format>(decoded, into))
            break;
        if (!rises())
            return std::nullopt;
        const auto n = static_cast<std::uint32_t>(decoded.count);
        const std::int64_t gap = static_cast<std::int64_t>(at) - write_position;
        if (gap > 0) {
            image.commit_after_fill(0xFF, static_cast<std::uint64_t>(gap), n);
            progress.skip(static_cast<std::uint64_t>(gap));
            write_position = static_cast<std::int64_t>(at);
        } else {
            image.commit(n);
        }
        advance(n);
    }
    return progress.count();
}

}  // namespace

std::optional<std::uint64_t> write_rising_image_or_exit(data_records &records, kit::output &image, std::int64_t start)
{
    records.rewind();
    return records.format() == record_format::srec ? write_rising_image_of<record_format::srec>(records, image, start)
                                                   : write_rising_image_of<record_format::ihex>(records, image, start);
}

namespace {

struct address_span {
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest_end = 0;
};

address_span span_of_or_exit(data_records &records)
{
    address_span span;
    decoded_line d;
    while (records.next_or_exit(d)) {
        span.lowest = std::min(span.lowest, address_of(d));
        span.highest_end = std::max(span.highest_end, end_of(d));
    }
    return span;
}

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

void fill_image(kit::output &image, std::uint64_t size)
{
    static const auto ones = [] {
        std::array<unsigned char, 64 * 1024> b;
        b.fill(0xFF);
        return b;
    }();
    for (std::uint64_t at = 0; at < size; at += ones.size())
        image.write_at(at, ones.data(), static_cast<std::size_t>(std::min<std::uint64_t>(ones.size(), size - at)));
    image.set_size(size);
}

}  // namespace

std::uint64_t lay_out_image_or_exit(data_records &records, kit::output &image, std::int32_t bias)
{
    if (!kit::host::is_regular_file(image.fd()))
        kit::exit_with(kit::text::write_error, 1);
    records.rewind();
    const address_span span = span_of_or_exit(records);
    const std::int64_t origin = static_cast<std::int64_t>(span.lowest) - bias;
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(span.highest_end) - origin));
    // Every byte first, over what pass 2 wrote before it met the record
    // that did not rise; then each record where it belongs, in file order,
    // so that the later of two overlapping records wins.
    fill_image(image, size);
    records.rewind();
    placed_bytes placed(image);
    image_progress progress;
    decoded_line d;
    unsigned char bytes[record_buffer_size];
    while (records.next_or_exit(d, bytes)) {
        const std::int64_t offset = static_cast<std::int64_t>(address_of(d)) - origin;
        const auto n = static_cast<std::size_t>(d.count);
        const std::size_t dropped = offset < 0 ? static_cast<std::size_t>(std::min<std::int64_t>(-offset, d.count)) : 0;
        if (dropped < n)
            placed.place(static_cast<std::uint64_t>(offset + static_cast<std::int64_t>(dropped)), bytes + dropped, n - dropped);
        progress.add(n);
    }
    placed.write_out();
    return size;
}

}  // namespace recflat
