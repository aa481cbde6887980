// recmerge's merge against a model: inputs of either format built from
// fuzzed records (addresses near the 64 KiB and 4 GiB boundaries, so that
// runs meet, overlap and wrap; now and then a damaged checksum), and
// fuzzed options (--overlap, --crop, --exclude, --offset, --crc32, --fill,
// --srec, --record-size, --entry).  The model is a map from address to
// byte with the merge's rules applied in their order; it says whether
// the run is refused.  A refused run must end with status 1 and leave no
// output; any other with status 0 and records that read back to the
// model's bytes and entry, none longer than --record-size and no Intel HEX
// record across 64 KiB.  A run ends with the kit's _exit, so each one is
// recmerge::merge() in a forked child.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_coverage.hpp"
#include "fuzz_support.hpp"
#include "recmerge/merge.hpp"
#include "run/process.hpp"

namespace {

using kit::fuzzing::file_contents;
using kit::fuzzing::hex_pair;
using kit::fuzzing::memory_file;

// One past the highest 32-bit address, held in 64 bits so that window ends and shifted addresses
// compare without wrapping.
constexpr std::uint64_t space = std::uint64_t{1} << 32;

// One data record as it will be written. some_input gives it at least one byte; an S-record's
// bytes may run past 4 GiB and wrap.
struct record {
    std::uint32_t address;
    std::string bytes;
    bool damaged;
};

struct input_file {
    bool srec;
    std::vector<record> records;
    std::optional<std::uint32_t> entry;
};

// A base plus 0 to 0x40, with unsigned wrap: 0xFFFFFFE0 + 0x30 gives 0x10, so records on both
// sides of 4 GiB come up in the same case.
std::uint32_t some_address(FuzzedDataProvider &in)
{
    static constexpr std::uint32_t bases[] = {0x0, 0xFFE0, 0x10000, 0x00FFFFE0, 0xFFFFFFE0, 0x8000};
    const std::uint32_t base = bases[in.ConsumeIntegralInRange<std::size_t>(0, std::size(bases) - 1)];
    return base + in.ConsumeIntegralInRange<std::uint32_t>(0, 0x40);
}

// Masks the checksum itself, so callers may pass a wider sum. Lines end in a bare newline here,
// while read_back demands CR LF of the merge's output.
std::string line_of(const std::string &head, const std::vector<unsigned> &bytes, unsigned checksum)
{
    std::string line = head;
    for (unsigned b : bytes)
        line += hex_pair(b, false);
    return line + hex_pair(checksum & 0xFF, false) + "\n";
}

// The checksum brings the sum of the bytes to 0 modulo 256. A type 4 record for upper half 1 is 02
// 00 00 04 00 01, sum 7, so its checksum is F9, or FA when damaged.
std::string ihex_line(unsigned type, std::uint32_t field, const std::string &data, bool damaged)
{
    std::vector<unsigned> bytes = {static_cast<unsigned>(data.size()), (field >> 8) & 0xFF, field & 0xFF, type};
    for (unsigned char c : data)
        bytes.push_back(c);
    unsigned sum = 0;
    for (unsigned b : bytes)
        sum += b;
    return line_of(":", bytes, (0x100 - (sum & 0xFF)) + (damaged ? 1 : 0));
}

// The count covers the four address bytes, the data and the checksum, hence size + 5. The checksum
// is the ones' complement of the sum: an S7 of address 0 sums to 05 and gets FA.
std::string s3_line(char type, std::uint32_t address, const std::string &data, bool damaged)
{
    std::vector<unsigned> bytes = {static_cast<unsigned>(data.size() + 5), address >> 24, (address >> 16) & 0xFF,
                                   (address >> 8) & 0xFF, address & 0xFF};
    for (unsigned char c : data)
        bytes.push_back(c);
    unsigned sum = 0;
    for (unsigned b : bytes)
        sum += b;
    return line_of(std::string("S") + type, bytes, ~sum + (damaged ? 1 : 0));
}

std::string big_endian(std::uint32_t v)
{
    // The list of four chars keeps zero bytes, so a value of 0 gives four NULs and not an empty
    // string.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Every Intel HEX record after a 04 record, so that the 16-bit
// continuation of older files never applies.
std::string text_of(const input_file &f)
{
    std::string text;
    // Starts empty, which compares unequal to every value, so even a first record in the lowest 64
    // KiB gets its 04 record.
    std::optional<std::uint32_t> upper;
    for (const record &r : f.records) {
        if (f.srec) {
            text += s3_line('3', r.address, r.bytes, r.damaged);
            continue;
        }
        if (upper != r.address >> 16) {
            upper = r.address >> 16;
            text += ihex_line(4, 0, big_endian(*upper << 16).substr(0, 2), false);
        }
        text += ihex_line(0, r.address & 0xFFFF, r.bytes, r.damaged);
    }
    // The end record is written even without an entry; its address is then 0, which some_input
    // likewise treats as no entry.
    if (f.srec)
        return text + s3_line('7', f.entry.value_or(0), "", false);
    if (f.entry)
        text += ihex_line(5, 0, big_endian(*f.entry), false);
    return text + ":00000001FF\n";
}

input_file some_input(FuzzedDataProvider &in)
{
    input_file f;
    f.srec = in.ConsumeBool();
    // Zero records is a valid case: a file holding no data, perhaps with an entry.
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < n; ++i) {
        record r;
        r.address = some_address(in);
        // Intel HEX records in this model stay inside their 64 KiB.
        std::size_t size = in.ConsumeIntegralInRange<std::size_t>(1, 20);
        // At 0xFFFE two bytes are left, so a size of 20 becomes 2. S-records are not cut, as they
        // carry the full 32-bit address.
        if (!f.srec)
            size = std::min<std::size_t>(size, 0x10000 - (r.address & 0xFFFF));
        r.bytes = in.ConsumeBytesAsString(size);
        // The provider returns fewer bytes than asked, down to none, once the fuzzer's data runs
        // out; a stand-by byte keeps the record from being empty.
        if (r.bytes.empty())
            r.bytes = "\x5A";
        r.damaged = in.ConsumeIntegralInRange<int>(0, 40) == 0;
        f.records.push_back(r);
    }
    if (in.ConsumeBool()) {
        f.entry = some_address(in);
        // An S7 of 0 is no entry.
        if (f.srec && *f.entry == 0)
            f.entry.reset();
    }
    return f;
}

struct options {
    bool overlap_last = false;
    std::optional<recmerge::window> crop;
    std::vector<recmerge::window> excluded;
    std::int64_t offset = 0;
    std::optional<std::uint32_t> crc32;
    std::uint8_t fill = 0xFF;
    bool srec = false;
    int record_size = 16;
    std::optional<std::uint32_t> entry;
};

// The size is cut to what lies below 4 GiB: first 0xFFFFFFF0 leaves at most 0x10. As first is
// below 4 GiB, at least one address remains.
recmerge::window some_window(FuzzedDataProvider &in)
{
    const std::uint64_t first = some_address(in);
    const std::uint64_t size = in.ConsumeIntegralInRange<std::uint64_t>(1, 0x80);
    return {first, std::min(size, space - first)};
}

options some_options(FuzzedDataProvider &in)
{
    options o;
    o.overlap_last = in.ConsumeBool();
    if (in.ConsumeBool())
        o.crop = some_window(in);
    for (int i = in.ConsumeIntegralInRange(0, 2); i > 0; --i)
        o.excluded.push_back(some_window(in));
    // Kept in 64 bits, so a shift below 0 or past 4 GiB stays visible to the model instead of
    // wrapping.
    if (in.ConsumeBool())
        o.offset = (in.ConsumeBool() ? -1 : 1) * static_cast<std::int64_t>(some_address(in));
    // The check value takes four bytes, so 0xFFFFFFFC is the last address where it fits below 4
    // GiB.
    if (in.ConsumeBool())
        o.crc32 = std::min<std::uint32_t>(some_address(in), 0xFFFFFFFC);
    o.fill = in.ConsumeIntegral<std::uint8_t>();
    o.srec = in.ConsumeBool();
    // The count byte holds at most 255. In an S-record it also counts up to four address bytes and
    // the checksum, which leaves 250 for data.
    o.record_size = in.ConsumeIntegralInRange(1, o.srec ? 250 : 255);
    if (in.ConsumeBool())
        o.entry = some_address(in);
    return o;
}

// ---- the model ----

struct expected {
    bool too_large = false;  // a check value over more than a megabyte: not run
    bool refused = false;
    // Filled by the model only when neither flag above is set; read_back fills this and the entry,
    // and leaves the flags alone.
    std::map<std::uint32_t, unsigned char> bytes;
    std::optional<std::uint32_t> entry;
};

// The order decides the outcome: overlaps are judged before cropping, so a conflict in a part
// cropped away still refuses the run, while the offset and the check value see only the bytes that
// were kept.
expected model(const std::vector<input_file> &inputs, const options &o)
{
    expected e;
    std::map<std::uint32_t, unsigned char> m;
    std::optional<std::uint64_t> conflict;
    std::optional<std::uint32_t> own_entry;
    for (const input_file &f : inputs) {
        for (const record &r : f.records) {
            if (r.damaged) {
                e.refused = true;
                return e;
            }
            for (std::size_t i = 0; i < r.bytes.size(); ++i) {
                // The cast wraps a record that runs past 4 GiB: the byte after 0xFFFFFFFF lands at
                // 0.
                const auto a = static_cast<std::uint32_t>(r.address + i);
                const auto b = static_cast<unsigned char>(r.bytes[i]);
                const auto there = m.find(a);
                // The same byte twice at one address is no conflict. The later byte is stored
                // either way, which is the result wanted when overlap_last is set.
                if (there != m.end() && there->second != b)
                    conflict = std::min<std::uint64_t>(conflict.value_or(UINT64_MAX), a);
                m[a] = b;
            }
        }
        // The first input that has an entry supplies it; a different one in a later input is
        // ignored, not refused.
        if (!own_entry)
            own_entry = f.entry;
    }
    if (conflict && !o.overlap_last) {
        e.refused = true;
        return e;
    }
    std::map<std::uint64_t, unsigned char> kept;
    for (const auto &[address, b] : m) {
        const std::uint64_t a = address;
        // Compared in 64 bits because a window's end can be 4 GiB itself, which 32 bits would turn
        // into 0.
        if (o.crop && (a < o.crop->first || a >= o.crop->end()))
            continue;
        if (std::any_of(o.excluded.begin(), o.excluded.end(),
                        [a](const recmerge::window &w) { return a >= w.first && a < w.end(); }))
            continue;
        kept[a] = b;
    }
    std::map<std::uint32_t, unsigned char> moved;
    for (const auto &[a, b] : kept) {
        // Only kept bytes can cause a refusal. A byte at 0x10 with an offset of -0x20 would go to
        // -0x10 and refuse the run, unless crop or exclude took it out first.
        const std::int64_t to = static_cast<std::int64_t>(a) + o.offset;
        if (to < 0 || to >= static_cast<std::int64_t>(space)) {
            e.refused = true;
            return e;
        }
        moved[static_cast<std::uint32_t>(to)] = b;
    }
    if (o.crc32) {
        // There must be data below the check value. This also keeps the subtraction below from
        // wrapping and begin() from being used on an empty map.
        if (moved.empty() || *o.crc32 <= moved.begin()->first) {
            e.refused = true;
            return e;
        }
        // All four addresses must be free: a check value at 0x100 is refused if a byte sits at
        // 0x103. Data from 0x104 up is allowed, but the value does not cover it.
        for (std::uint32_t i = 0; i < 4; ++i)
            if (moved.count(*o.crc32 + i)) {
                e.refused = true;
                return e;
            }
        // Comes after the refusals, so a refused case is still run however wide its span. It
        // bounds the byte-by-byte loop below.
        if (*o.crc32 - moved.begin()->first > (1u << 20)) {
            e.too_large = true;
            return e;
        }
        // zlib's CRC-32 a bit at a time, least significant byte first.
        std::uint32_t crc = 0xFFFFFFFF;
        // Runs from the lowest address up to the check value; holes count as the fill byte but are
        // not added to the expected output.
        for (std::uint64_t a = moved.begin()->first; a < *o.crc32; ++a) {
            const auto at = moved.find(static_cast<std::uint32_t>(a));
            crc ^= at == moved.end() ? o.fill : at->second;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
        }
        crc = ~crc;
        // Least significant byte first: 0x12345678 is stored as 78 56 34 12.
        for (std::uint32_t i = 0; i < 4; ++i)
            moved[*o.crc32 + i] = static_cast<unsigned char>(crc >> (8 * i));
    }
    e.bytes = moved;
    // An entry given as an option is used as it stands. One from an input moves with the data and
    // wraps instead of refusing: 0x10 with an offset of -0x20 becomes 0xFFFFFFF0.
    e.entry = o.entry ? o.entry
                      : own_entry ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*own_entry + o.offset))
                                  : std::nullopt;
    return e;
}

// ---- the records read back ----

unsigned pair(const std::string &line, std::size_t at)
{
    // A negative result must stop here, before the cast would make it a large byte value.
    const int v = kit::fuzzing::pair_at(line, at);
    FUZZ_CHECK(v >= 0);
    return static_cast<unsigned>(v);
}

// Each line's bytes, its checksum checked; the records' rules checked too.
expected read_back(const std::string &text, const options &o)
{
    expected got;
    std::uint32_t upper = 0;
    bool ended = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // Each line needs its CR LF, and nothing may follow the end record.
        FUZZ_CHECK(end != std::string::npos && !ended);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        std::vector<unsigned> bytes;
        // The hex digits start after the colon, or after the S and its type digit.
        for (std::size_t i = o.srec ? 2 : 1; i + 1 < line.size(); i += 2)
            bytes.push_back(pair(line, i));
        unsigned sum = 0;
        for (unsigned b : bytes)
            sum += b;
        if (o.srec) {
            FUZZ_CHECK(line[0] == 'S' && (sum & 0xFF) == 0xFF && bytes[0] + 1 == bytes.size());
            const int type = line[1] - '0';
            // S1, S2 and S3 have 2, 3 and 4 address bytes; S7, S8 and S9 have 4, 3 and 2.
            const int address_bytes = type <= 3 ? type + 1 : 11 - type;
            std::uint32_t address = 0;
            for (int i = 0; i < address_bytes; ++i)
                address = address << 8 | bytes[1 + i];
            // What remains after the count, the checksum and the address.
            const std::size_t data = bytes.size() - 2 - address_bytes;
            if (type >= 7) {
                ended = true;
                if (address != 0)
                    got.entry = address;
                continue;
            }
            FUZZ_CHECK(data >= 1 && data <= static_cast<std::size_t>(o.record_size));
            // emplace reports false for an address already present, so output that writes an
            // address twice fails even if the bytes agree.
            for (std::size_t i = 0; i < data; ++i)
                FUZZ_CHECK(got.bytes.emplace(address + i, bytes[1 + address_bytes + i]).second);
            continue;
        }
        // Five bytes surround the data: count, two of address, type and checksum. With the
        // checksum included the sum must be 0 modulo 256.
        FUZZ_CHECK(line[0] == ':' && (sum & 0xFF) == 0 && bytes[0] + 5 == bytes.size());
        const unsigned type = bytes[3];
        const std::uint32_t field = bytes[1] << 8 | bytes[2];
        // The upper half holds for all data records up to the next 04, and is 0 before the first.
        if (type == 4) {
            upper = bytes[4] << 8 | bytes[5];
        } else if (type == 5) {
            got.entry = bytes[4] << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7];
        } else if (type == 1) {
            ended = true;
        } else {
            FUZZ_CHECK(type == 0 && bytes[0] >= 1 && bytes[0] <= static_cast<unsigned>(o.record_size));
            // A record may end exactly at the boundary: 0xFFF0 with 16 bytes passes, with 17 it
            // fails.
            FUZZ_CHECK(field + bytes[0] <= 0x10000);
            for (unsigned i = 0; i < bytes[0]; ++i)
                FUZZ_CHECK(got.bytes.emplace((upper << 16) + field + i, bytes[4 + i]).second);
        }
    }
    // An empty output fails here too, as it has no end record.
    FUZZ_CHECK(ended);
    return got;
}

// ---- the run ----

std::string directory()
{
    // Made once per process and reused by every later case, so files of the previous case are
    // still there when the next begins.
    static std::string made = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/kit-recmerge-XXXXXX";
        // mkdtemp writes the final name over the Xs in place, hence the writable data().
        FUZZ_CHECK(mkdtemp(d.data()) != nullptr);
        return d;
    }();
    return made;
}

void write_file(const std::string &name, const std::string &bytes)
{
    // Truncation matters because names are reused: a shorter input would otherwise keep the tail
    // of the one before.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
}

int run_merge(const recmerge::config &c)
{
    // The counter calls keep this order: sharing before the fork, starting in the child, taking
    // once the child has ended.
    kit::fuzzing::share_child_counters();
    const pid_t pid = fork();
    FUZZ_CHECK(pid >= 0);
    if (pid == 0) {
        kit::fuzzing::start_child_counters();
        // A status of its own keeps a sanitizer's report from passing for the status 1 of a
        // refusal.
        __sanitizer_set_death_callback([] { __real__exit(86); });
        // A forked child starts with no alarm pending, so it sets its own.
        alarm(10);
        const int quiet = memory_file();
        dup2(quiet, 1);
        dup2(quiet, 2);
        kit::init_console();
        // The child ends inside this call; a return would send it on into the parent's code below.
        recmerge::merge(c);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    kit::fuzzing::take_child_counters();
    // Death by a signal fails here as well, whatever the model expected.
    FUZZ_CHECK(WIFEXITED(status) && WEXITSTATUS(status) != 86);
    return WEXITSTATUS(status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Saved inputs depend on the order of the draws: options first, then each file. Changing it
    // gives an existing corpus other meanings.
    FuzzedDataProvider in(data, size);
    std::vector<input_file> inputs(in.ConsumeIntegralInRange<std::size_t>(1, 3));
    const options o = some_options(in);
    for (input_file &f : inputs)
        f = some_input(in);

    const std::string dir = directory();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        names.push_back(dir + "/in" + std::to_string(i));
        write_file(names.back(), text_of(inputs[i]));
    }
    const std::string out = dir + "/out";
    // An output left by the previous case would look like one from this run, and make a proper
    // refusal fail.
    unlink(out.c_str());
    recmerge::config c{.output_name = out.c_str(),
                       .record_size = o.record_size,
                       .srec = o.srec,
                       .entry = o.entry,
                       .overlap_last = o.overlap_last,
                       .crop = o.crop,
                       .excluded = o.excluded,
                       .offset = o.offset,
                       .crc32 = o.crc32,
                       .crc32_argument = "--crc32",
                       .fill = o.fill};
    // Pointers are taken only once names is complete, since a growing vector may move its strings
    // and leave earlier pointers dangling.
    for (const std::string &n : names)
        c.input_names.push_back(n.c_str());

    const expected e = model(inputs, o);
    // Returning -1 tells libFuzzer not to add the input to the corpus.
    if (e.too_large)
        return -1;
    const int status = run_merge(c);
    // Opened before the outcome is judged, because a failed open is the evidence that a refused
    // run left no output.
    const int fd = open(out.c_str(), O_RDONLY | O_CLOEXEC);
    if (e.refused) {
        FUZZ_CHECK(status == 1 && fd < 0);
        return 0;
    }
    FUZZ_CHECK(status == 0 && fd >= 0);
    const std::string text = file_contents(fd);
    close(fd);
    const expected got = read_back(text, o);
    FUZZ_CHECK(got.bytes == e.bytes);
    // An S-record end record of 0 is an entry of 0 or none.
    if (o.srec)
        FUZZ_CHECK(got.entry.value_or(0) == e.entry.value_or(0));
    else
        FUZZ_CHECK(got.entry == e.entry);
    return 0;
}
