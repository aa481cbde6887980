/*
 * Merges hex files by putting their data bytes aside in a scratch file and working out the result
 * on address spans, so that the data need not be held in memory. The options become a config;
 * merge then opens the inputs, the output and the scratch file, reads each input to its end, and
 * settles the spans. A last pass in address order reads the bytes back and writes records, or the
 * spans alone are listed as a map. Each step depends on the one before it, and the steps share the
 * output and the scratch file as file-wide objects.
 */
#include "recmerge/merge.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "io/input.hpp"
#include "io/output.hpp"
#include "io/scratch_file.hpp"
#include "recmerge/messages.hpp"
#include "records/crc32.hpp"
#include "records/hex_record_writer.hpp"
#include "records/record_reader.hpp"
#include "run/data_files.hpp"
#include "run/process.hpp"
#include "run/summary.hpp"
#include "text/number_text.hpp"

namespace recmerge {

// ---- options ----

namespace {

// Each value is the index of its entry in options, so the two lists must keep the same order.
// read_option has no case for map_option: it is what the default handles.
enum option_index {
    output_option,
    srec_option,
    record_size_option,
    entry_option,
    overlap_option,
    crop_option,
    exclude_option,
    offset_option,
    crc32_option,
    fill_option,
    map_option,
};
constexpr kit::option_spec options[] = {
    {.name = "output", .takes_value = true},
    {.name = "srec", .takes_value = false},
    {.name = "record-size", .takes_value = true},
    {.name = "entry", .takes_value = true},
    {.name = "overlap", .takes_value = true},
    {.name = "crop", .takes_value = true},
    {.name = "exclude", .takes_value = true, .repeatable = true},
    {.name = "offset", .takes_value = true},
    {.name = "crc32", .takes_value = true},
    {.name = "fill", .takes_value = true},
    {.name = "map", .takes_value = false},
};

// The most data an S3 record's count byte holds.
constexpr int largest_srec_record = 250;

// ADDRESS+SIZE, which may not end past 2^32.
std::optional<window> window_value(std::string_view text)
{
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos)
        return std::nullopt;
    const auto first = kit::address_value(text.substr(0, plus));
    const auto size = kit::count_value(text.substr(plus + 1), 1, address_space);
    // The end may be 2^32 itself: a first address of 0xFFFFFF00 with size 0x100 passes, and with
    // 0x101 is refused.
    if (!first || !size || *first + *size > address_space)
        return std::nullopt;
    return window{*first, *size};
}

std::optional<std::int64_t> offset_value(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    const auto value = kit::address_value(negative ? text.substr(1) : text);
    if (!value)
        return std::nullopt;
    // The value is widened before it is negated; negating it as an unsigned 32-bit number would
    // give a large positive offset.
    return negative ? -std::int64_t{*value} : std::int64_t{*value};
}

// False means that the option does not take this value. Some cases store the value before testing
// it, so c is not to be used after a false.
bool read_option(config &c, std::size_t index, std::string_view value)
{
    switch (index) {
    case output_option:
        c.output_name = value.data();
        return true;
    case srec_option:
        c.srec = true;
        return true;
    case record_size_option:
        if (const auto count = kit::count_value(value, 1, 255)) {
            c.record_size = static_cast<int>(*count);
            return true;
        }
        return false;
    case entry_option:
        c.entry = kit::address_value(value);
        return c.entry.has_value();
    case overlap_option:
        c.overlap_last = value == "last";
        return value == "error" || value == "last";
    case crop_option:
        c.crop = window_value(value);
        return c.crop.has_value();
    case exclude_option:
        if (const auto w = window_value(value)) {
            c.excluded.push_back(*w);
            return true;
        }
        return false;
    case offset_option:
        if (const auto offset = offset_value(value)) {
            c.offset = *offset;
            return true;
        }
        return false;
    case crc32_option:
        // Its 4 bytes must end by 2^32.
        c.crc32 = kit::address_value(value);
        // The sum is made in 64 bits: 0xFFFFFFFC gives 2^32 and passes, while 0xFFFFFFFD is
        // refused. In 32 bits the latter would wrap to 1 and be let through.
        return c.crc32 && std::uint64_t{*c.crc32} + 4 <= address_space;
    case fill_option:
        if (const auto byte = kit::byte_value(value)) {
            c.fill = *byte;
            return true;
        }
        return false;
    default:
        c.map = true;
        return true;
    }
}

// A list of ranges excludes records: --map with an option of the records.
bool excludes_map(std::size_t index)
{
    // Options that change the addresses or the entry may stand beside --map, as the map shows
    // their effect.
    return index == output_option || index == srec_option || index == record_size_option;
}

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args)
{
    config c;
    // Options are read in command-line order, so the k-th call is the k-th
    // long option; two that exclude each other are refused where the
    // second stands.
    std::size_t read = 0;
    // These point into args.long_options, so that a message can quote the option as it was given.
    // For --srec --output x --map, records_argument stays at --srec, the first of its kind, and
    // the clash is reported at --map.
    const kit::long_option *map_argument = nullptr;
    const kit::long_option *records_argument = nullptr;
    const kit::long_option *record_size_argument = nullptr;
    kit::read_long_options_or_exit(args, options, {}, 0, [&](std::size_t index, std::string_view value) {
        const kit::long_option &opt = args.long_options[read++];
        if (index == map_option && records_argument)
            kit::exit_exclusive_options(records_argument->argument, opt.argument);
        if (excludes_map(index) && map_argument)
            kit::exit_exclusive_options(map_argument->argument, opt.argument);
        if (index == map_option)
            map_argument = &opt;
        else if (excludes_map(index) && !records_argument)
            records_argument = &opt;
        if (index == record_size_option)
            record_size_argument = &opt;
        if (index == crc32_option)
            c.crc32_argument = opt.argument;
        return read_option(c, index, value);
    });
    // This waits until all options are read, because --srec may follow --record-size. Of the 255
    // bytes a count can state, 4 go to the address and 1 to the checksum, which leaves 250. Using
    // record_size_argument here requires that the default size be no larger than that.
    if (c.srec && c.record_size > largest_srec_record)
        kit::exit_bad_option_value(record_size_argument->argument);
    // Whatever is left in argv counts as an input name, so the long options must be out of it by
    // now. The order is kept, and decides which input wins an overlap and whose entry is taken.
    for (int i = 1; i < argc; ++i)
        c.input_names.push_back(argv[i]);
    if (c.input_names.empty())
        kit::exit_with(msg::no_input, 1);
    return c;
}

// ---- the run ----

namespace {

// One input, open, and the format its first record mark gives.
struct source {
    const char *name;
    std::unique_ptr<kit::input> in;
    kit::record_format format;
    kit::file_id id;
};

// All inputs are opened and their formats found before the output is opened, so an input that is
// missing or not hex ends the run with the output untouched.
std::vector<source> open_inputs_or_exit(const std::vector<const char *> &names)
{
    std::vector<source> sources;
    for (const char *name : names) {
        source s{name, std::make_unique<kit::input>(), kit::record_format::ihex, {}};
        kit::open_input_or_exit(*s.in, name, kit::stream_mode::text, &s.id);
        const std::optional<kit::record_format> format = kit::detect_format(*s.in);
        if (!format)
            kit::exit_with({kit::verbatim(name), msg::not_hex_tail}, 1);
        s.format = *format;
        // Finding the format has read from the input; without going back, the first records could
        // be lost to the decoder.
        s.in->rewind();
        sources.push_back(std::move(s));
    }
    return sources;
}

std::vector<kit::file_id> ids_of(const std::vector<source> &sources)
{
    std::vector<kit::file_id> ids;
    for (const source &s : sources)
        ids.push_back(s.id);
    return ids;
}

// The output takes either the records or the map. The scratch file is filled while the inputs are
// read, and read back by offset for the overlap check and again for writing.
kit::output records_out;
kit::scratch_file aside;

void open_output_or_exit(const config &c, const std::vector<source> &sources)
{
    const std::vector<kit::file_id> ids = ids_of(sources);
    if (c.output_name) {
        kit::open_output_or_exit(records_out, c.output_name, kit::stream_mode::text, ids);
        return;
    }
    // The map is a list for other programs: its lines end in the host's
    // own line end, as they are written.
    kit::open_standard_output_or_exit(records_out, c.map ? kit::stream_mode::binary : kit::stream_mode::text, ids);
}

void open_aside_or_exit()
{
    if (!aside.open())
        kit::exit_with(kit::text::write_error, 1);
}

[[noreturn]] void exit_on_bad_record(const source &s, const kit::data_records &records, kit::record_fault fault)
{
    const kit::bad_record_text text = kit::bad_record_message(fault, records.bad_line());
    kit::exit_with({kit::verbatim(s.name), msg::bad_record_between, text.head, text.line, text.tail}, 1);
}

// Every data byte of one input put aside, in the order read, each run of
// records that go on from each other decoded straight into the buffer.
template <kit::record_format format>
void put_aside_or_exit(const source &s, kit::data_records &records, piece_index &index)
{
    kit::decoded_line decoded;
    std::optional<std::uint32_t> next;  // where the record before ended
    for (;;) {
        // The first record of a run goes through next_of below, which sets next; from then on
        // next_run takes as many records as follow on directly. When it yields nothing, next_of
        // deals with what stands there: a jump in address, a bad record or the end of the input.
        if (next) {
            std::size_t room;
            unsigned char *into = aside.room_for(kit::record_buffer_size, room);
            if (const std::size_t n = records.next_run<format>(*next, into, room, room)) {
                aside.commit(n);
                index.add(*next, n);
                *next += static_cast<std::uint32_t>(n);
                continue;
            }
        }
        std::size_t room;
        unsigned char *into = aside.room_for(kit::record_buffer_size, room);
        if (!records.next_of<format>(decoded, into))
            return;
        if (decoded.fault != kit::record_fault::none) [[unlikely]]
            exit_on_bad_record(s, records, decoded.fault);
        const auto n = static_cast<std::uint32_t>(decoded.count);
        aside.commit(n);
        // Each commit is paired with an add of the same size, in the same order. The index counts
        // offsets by itself, so a missed or swapped pair would make every later piece point at the
        // wrong bytes.
        index.add(static_cast<std::uint32_t>(decoded.address), n);
        // The sum wraps in 32 bits as the index does: 0x10 bytes at 0xFFFFFFF0 make the next
        // address 0.
        next = static_cast<std::uint32_t>(decoded.address) + n;
    }
}

// The inputs' bytes put aside, and the entry of the first input that has
// one.
std::optional<std::uint32_t> read_inputs_or_exit(std::vector<source> &sources, piece_index &index)
{
    std::optional<std::uint32_t> entry;
    for (source &s : sources) {
        kit::data_records records(*s.in, s.format);
        if (s.format == kit::record_format::srec)
            put_aside_or_exit<kit::record_format::srec>(s, records, index);
        else
            put_aside_or_exit<kit::record_format::ihex>(s, records, index);
        // The entry is asked for after the input is read through, since the record that holds it
        // may be the last one.
        if (!entry)
            entry = records.entry();
        s.in->close();
    }
    return entry;
}

void read_aside_bytes(std::uint64_t at, unsigned char *out, std::size_t n)
{
    aside.read_at(at, out, n);
}

[[noreturn]] void exit_at_address(std::uint64_t address, std::string_view tail)
{
    kit::exit_with({msg::address_head, kit::hex(static_cast<std::uint32_t>(address), 8), tail}, 1);
}

// The spans of the result, every refusal met in order: overlaps, the
// move, the check value.
std::vector<span> result_spans_or_exit(const config &c, piece_index &index)
{
    std::optional<std::uint64_t> conflict;
    // Overlaps are judged on all that was read, before any window is applied, so a conflict ends
    // the run even at an address that --crop or --exclude would drop.
    std::vector<span> spans = winning_spans(index.pieces(), !c.overlap_last, read_aside_bytes, conflict);
    if (conflict)
        exit_at_address(*conflict, msg::overlap_tail);
    // Windows are applied before the move and so name addresses as the inputs give them, while
    // --crc32 names an address of the result. With an offset of 0x1000, cropping to 0x100+0x10
    // leaves data at 0x1100 to 0x110F.
    if (c.crop)
        keep_only(spans, *c.crop);
    for (const window &w : c.excluded)
        cut_out(spans, w);
    // The address reported is the one before the move. The test must come first, as move_by itself
    // checks nothing.
    if (const auto unmovable = lowest_unmovable(spans, c.offset))
        exit_at_address(*unmovable, msg::cannot_move_tail);
    move_by(spans, c.offset);
    if (c.crc32) {
        // The check value covers the data from its lowest address on, so it
        // must stand above it.
        if (spans.empty() || *c.crc32 <= spans.front().address)
            kit::exit_bad_option_value(c.crc32_argument);
        if (const auto held = lowest_held(spans, {*c.crc32, 4}))
            exit_at_address(*held, msg::overlap_tail);
        insert_check_value(spans, *c.crc32);
    }
    return spans;
}

std::optional<std::uint32_t> moved_entry(const config &c, std::optional<std::uint32_t> own)
{
    // An entry given as an option is taken as it stands; only one found in an input moves with the
    // data. A negative offset works through unsigned wrap-around: 0x8000 with -0x1000 gives 0x7000
    // once cut to 32 bits.
    if (c.entry)
        return c.entry;
    if (own)
        return static_cast<std::uint32_t>(*own + static_cast<std::uint64_t>(c.offset));
    return std::nullopt;
}

std::uint64_t bytes_of(const std::vector<span> &spans)
{
    std::uint64_t n = 0;
    for (const span &s : spans)
        n += s.size;
    return n;
}

// Runs of consecutive addresses cut into chunks for the record writer:
// every chunk but a run's last is whole, so that its records are cut from
// the run's first address.
class record_feed {
public:
    explicit record_feed(kit::hex_record_writer &records) : records_(records), chunk_size_(records.chunk_size()) {}

    void add(std::uint64_t address, const unsigned char *bytes, std::size_t n)
    {
        // Bytes still held belong to the old run and must be written before the new one starts, or
        // they would land at its address. run_end_ starts at UINT64_MAX, which no address equals,
        // so the first call always starts a run.
        if (address != run_end_) {
            end_run();
            records_.start_run(static_cast<std::uint32_t>(address));
        }
        run_end_ = address + n;
        while (n > 0) {
            // Whole chunks go straight from the caller's buffer, but only while nothing is held,
            // or they would overtake the held bytes. With a chunk size of 256, a first call with
            // 300 bytes writes 256 and holds 44; a second 300 that follow on fill up the chunk
            // with 212 and leave 88 held.
            if (held_ == 0 && n >= chunk_size_) {
                records_.write_chunk(bytes, chunk_size_);
                bytes += chunk_size_;
                n -= chunk_size_;
                continue;
            }
            const std::size_t k = std::min(n, chunk_size_ - held_);
            std::copy_n(bytes, k, chunk_.data() + held_);
            held_ += k;
            bytes += k;
            n -= k;
            if (held_ == chunk_size_) {
                records_.write_chunk(chunk_.data(), held_);
                held_ = 0;
            }
        }
    }

    // Needed once more after the last add, as a run's short tail stays in chunk_ until then. With
    // nothing held it writes nothing.
    void end_run()
    {
        if (held_ > 0)
            records_.write_chunk(chunk_.data(), held_);
        held_ = 0;
    }

private:
    kit::hex_record_writer &records_;
    std::size_t chunk_size_;
    // The writer's chunk size must not exceed these 4080 bytes, since the copy in add is bounded
    // by chunk_size_ and not by the array.
    std::array<unsigned char, 16 * 255> chunk_;
    std::size_t held_ = 0;
    std::uint64_t run_end_ = UINT64_MAX;
};

// The bytes of the spans in address order, read back in large pieces,
// handed to write(address, bytes, n); the check value computed over what
// comes before it, gaps as the fill byte.
template <class Write>
void for_each_byte_run(const config &c, const std::vector<span> &spans, Write write)
{
    constexpr std::size_t block = 1024 * 1024;
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(block);
    kit::crc32 check;
    // The address up to which the check value has taken in data or fill. One pass is enough
    // because the check value stands above everything it covers, so it is complete when its span
    // is reached.
    std::uint64_t covered_to = spans.empty() ? 0 : spans.front().address;
    for (const span &s : spans) {
        if (s.at == check_value_bytes) {
            // The gap right below the check value counts too. Data at 0x100 to 0x10F and 0x120 to
            // 0x12F with the value at 0x140 is summed as 16 data bytes, 16 fill, 16 data and 16
            // fill.
            check.add_fill(c.fill, s.address - covered_to);
            unsigned char value[4];
            kit::store_crc32_le(check.value(), value);
            write(s.address, value, 4);
            covered_to = UINT64_MAX;
            continue;
        }
        for (std::uint64_t done = 0; done < s.size;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block, s.size - done));
            aside.read_at(s.at + done, buffer.get(), n);
            const std::uint64_t address = s.address + done;
            // Testing the block's first address is enough: the check value's own 4 addresses hold
            // no data, so no span reaches across them.
            if (c.crc32 && address < *c.crc32) {
                check.add_fill(c.fill, address - covered_to);
                check.add(buffer.get(), n);
                covered_to = address + n;
            }
            write(address, buffer.get(), n);
            done += n;
        }
    }
}

int srec_address_bytes(const std::vector<span> &spans, std::optional<std::uint32_t> entry)
{
    // The entry counts as well as the last data byte, because the end record carries it in an
    // address field of the same length. Data up to 0xFFFF with an entry of 0x12000 is sized for
    // 0x12000.
    const std::uint64_t highest = std::max<std::uint64_t>(spans.empty() ? 0 : spans.back().end() - 1, entry.value_or(0));
    return kit::srec_address_bytes_for(highest);
}

void write_records(const config &c, const std::vector<span> &spans, std::optional<std::uint32_t> entry)
{
    const kit::record_options shape = {
        .record_size = c.record_size,
        .srec_address_bytes = c.srec ? srec_address_bytes(spans, entry) : 0,
        .entry = entry,
    };
    kit::hex_record_writer records(records_out, spans.empty() ? 0 : static_cast<std::uint32_t>(spans.front().address),
                                   shape);
    record_feed feed(records);
    for_each_byte_run(c, spans,
                      [&](std::uint64_t address, const unsigned char *bytes, std::size_t n) { feed.add(address, bytes, n); });
    // The held tail has to be out before the end record is written.
    feed.end_run();
    records.write_end();
}

void write_map_line(std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        records_out.write(p);
    records_out.write(kit::host::own_line_end);
}

void write_map(const std::vector<span> &spans, std::optional<std::uint32_t> entry)
{
    for (std::size_t i = 0; i < spans.size();) {
        std::size_t j = i + 1;
        // Spans that touch are listed as one range even when their bytes come from different
        // inputs. Spans of 16 bytes at 0x100, 8 at 0x110 and 4 at 0x200 give two lines: 0x100 to
        // 0x117 with size 24, and 0x200 to 0x203 with size 4.
        while (j < spans.size() && spans[j].address == spans[j - 1].end())
            ++j;
        const std::uint64_t first = spans[i].address;
        const std::uint64_t last = spans[j - 1].end() - 1;
        write_map_line({kit::hex(first, 8), msg::map_between, kit::hex(last, 8), msg::map_size_between,
                        kit::decimal(static_cast<std::int64_t>(last - first + 1))});
        i = j;
    }
    if (entry)
        write_map_line({msg::map_entry_head, kit::hex(*entry, 8)});
}

}  // namespace

void merge(const config &c)
{
    std::vector<source> sources = open_inputs_or_exit(c.input_names);
    open_output_or_exit(c, sources);
    open_aside_or_exit();
    piece_index index;
    const std::optional<std::uint32_t> own_entry = read_inputs_or_exit(sources, index);
    const std::vector<span> spans = result_spans_or_exit(c, index);
    const std::optional<std::uint32_t> entry = moved_entry(c, own_entry);
    if (c.map)
        write_map(spans, entry);
    else
        write_records(c, spans, entry);
    // The output is closed before it is committed, and the size is reported after both. The
    // refusals in the steps above end the run before this point, so they commit nothing.
    records_out.close();
    kit::commit_outputs();
    kit::print_size_in_full(msg::size_head, bytes_of(spans), 4);
    kit::exit_process(0);
}

}  // namespace recmerge
