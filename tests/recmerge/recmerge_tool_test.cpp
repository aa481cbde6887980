// recmerge as a user runs it: exact bytes of the records, the map and both
// console streams, and the exit status; the check value against zlib's;
// the records read back by objcopy and srec_cat, and compared with
// srec_cat's own merge, where they are installed.
#ifdef KIT_TEST_ZLIB
#include <zlib.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "old_outputs.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::cannot_open;
using kit::testing::console;
using kit::testing::crlf;
using kit::testing::hex_text;
using kit::testing::ihex_address_line;
using kit::testing::ihex_end_line;
using kit::testing::ihex_line;
using kit::testing::srec_line;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string exe = RECMERGE_PATH;
const std::string banner = "RECMERGE Version 1.0\r\n";
const std::string help = console(
    "  【機能】\n"
    "      ﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙ(ﾓﾄﾛｰﾗSﾌｫｰﾏｯﾄ，ｲﾝﾃﾙHEXﾌｫｰﾏｯﾄ)を\n"
    "      ｱﾄﾞﾚｽ順に一つにまとめる\n"
    "  【使い方】\n"
    "      RECMERGE ﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙ... [--output=ﾌｧｲﾙ] [ｵﾌﾟｼｮﾝ]↓\n"
    "  【説明】\n"
    "      --output を省略すると，標準出力に出力する\n"
    "      --srec --record-size=N --entry=ADDR --overlap=error|last\n"
    "      --crop=ADDR+N --exclude=ADDR+N --offset=[-]ADDR\n"
    "      --crc32=ADDR --fill=XX --map\n");

// The size in decimal, then in hex padded to at least four digits: 355 gives "355 (0x0163)". The
// expected text starts with a carriage return and comes straight after the banner on standard
// error.
std::string summary(std::uint64_t n)
{
    char text[64];
    std::snprintf(text, sizeof text, "%llu (0x%04llX)", static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(n));
    return console("\rﾃﾞｰﾀｻｲｽﾞ : " + std::string(text) + "\n");
}
// The address is always eight hex digits, whatever the size of the image.
std::string overlap_at(std::uint32_t a)
{
    return console("\rｱﾄﾞﾚｽ " + hex_text(a, 8) + " に違うﾃﾞｰﾀが重なる\n");
}
std::string unmovable_at(std::uint32_t a)
{
    return console("\rｱﾄﾞﾚｽ " + hex_text(a, 8) + " のﾃﾞｰﾀを動かせない\n");
}
// The message quotes the whole argument as it was typed, option name included, so callers pass
// "--fill=100" and not the value alone.
std::string bad_value(const std::string &arg)
{
    return console(arg + " の値がおかしい\n");
}

// ---- inputs, built a byte at a time ----

std::string bytes_from(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // Since 7 * 256 is 0 modulo 256, the pattern would repeat every 256 bytes without the i >> 8
    // term; with it, seed 1 gives 31 at offset 0 and 32 at offset 0x100. A block written one
    // 256-byte page off therefore shows. The seed shifts the whole pattern, so inputs with
    // different small seeds differ at equal offsets.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + seed * 31 + (i >> 8)) & 0xFF);
    return s;
}

// Intel HEX of data from address, 16 bytes a record, with 04 records.
std::string ihex_of(std::uint32_t address, const std::string &data, const std::string &tail = ihex_end_line)
{
    // The tail replaces the end record instead of following it, so a caller that passes start
    // records must add ihex_end_line itself.
    return kit::testing::imgcast_lines(data, address) + tail;
}

// S-records of the given type (1, 2, 3), 16 bytes a record, and the end.
std::string srec_of(int type, std::uint32_t address, const std::string &data, std::optional<std::uint32_t> entry = 0)
{
    std::string out = srec_line(0, 0, "HDR");
    for (std::size_t i = 0; i < data.size(); i += 16)
        out += srec_line(type, address + static_cast<std::uint32_t>(i), data.substr(i, 16));
    // The end record's type pairs with the data type: S1 with S9, S2 with S8, S3 with S7. An entry
    // of nullopt leaves the end record out altogether, while the default writes one with address
    // 0.
    return entry ? out + srec_line(10 - type, *entry, "") : out;
}

// ---- the expected records, from a map of address to byte ----

using image = std::map<std::uint32_t, char>;

void put(image &m, std::uint32_t address, const std::string &data)
{
    // Bytes already in the map are replaced, so the order of puts decides which data stays where
    // two parts overlap.
    for (std::size_t i = 0; i < data.size(); ++i)
        m[address + static_cast<std::uint32_t>(i)] = data[i];
}

// Runs of consecutive addresses.
std::vector<std::pair<std::uint32_t, std::string>> runs_of(const image &m)
{
    std::vector<std::pair<std::uint32_t, std::string>> runs;
    // No 32-bit address equals this start value, so the first byte opens a run and runs.back()
    // below has an element to append to.
    std::uint64_t next = UINT64_MAX;
    for (const auto &[address, byte] : m) {
        if (address != next)
            runs.push_back({address, ""});
        runs.back().second += byte;
        // Widened before the addition: after 0xFFFFFFFF the next address is 0x100000000, which no
        // key can match, and not 0.
        next = std::uint64_t{address} + 1;
    }
    return runs;
}

// Byte order of the data in the Intel HEX start records: 0x12340010 becomes 12 34 00 10.
std::string big_endian(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Builds the output recmerge must give from the image alone. Blocks of size bytes are counted from
// the start of a run and not from a multiple of size, so a run at 0xFFF8 has its second block at
// 0x10008.
std::string expected_ihex(const image &m, std::optional<std::uint32_t> entry = {}, std::size_t size = 16)
{
    std::string out;
    // Starting at 0 means that data below 64 KiB gets no 04 record; one is written when the upper
    // half of the address changes, and it then holds for later runs too.
    std::uint32_t upper = 0;
    for (const auto &[first, run] : runs_of(m)) {
        for (std::size_t i = 0; i < run.size(); i += size) {
            std::string block = run.substr(i, size);
            std::uint32_t a = first + static_cast<std::uint32_t>(i);
            while (!block.empty()) {
                // A data record's 16-bit offset may not run past 0xFFFF, so a block that crosses
                // is written as two records. With 16 bytes at 0xFFF8, n is 8; the 04 record for
                // upper half 1 follows, then the other 8 bytes at offset 0. The next block still
                // starts where it would have without the split.
                const std::size_t n = std::min<std::size_t>(block.size(), 0x10000 - (a & 0xFFFF));
                if (a >> 16 != upper) {
                    upper = a >> 16;
                    out += ihex_address_line(4, upper);
                }
                out += ihex_line(a & 0xFFFF, 0, block.substr(0, n));
                block.erase(0, n);
                a += static_cast<std::uint32_t>(n);
            }
        }
    }
    // The entry is expected as a type 5 record just before the end record, even where the input
    // gave it as type 3.
    if (entry)
        out += ihex_line(0, 5, big_endian(*entry));
    return crlf(out + ihex_end_line);
}

std::string expected_srec(const image &m, std::optional<std::uint32_t> entry = {}, std::size_t size = 16)
{
    // One record type serves the whole output, picked by the last data byte or the entry,
    // whichever is higher. 0x40 bytes at 0xFFF0 end at 0x1002F and need S2, and an entry of
    // 0x10000 alone needs it as well. An empty image without an entry counts as 0 and gives S1
    // with its S9.
    const std::uint64_t highest = std::max<std::uint64_t>(m.empty() ? 0 : m.rbegin()->first, entry.value_or(0));
    const int type = highest > 0xFFFFFF ? 3 : highest > 0xFFFF ? 2 : 1;
    std::string out;
    for (const auto &[first, run] : runs_of(m))
        for (std::size_t i = 0; i < run.size(); i += size)
            out += srec_line(type, first + static_cast<std::uint32_t>(i), run.substr(i, size));
    // An S-record file has its end record even without an entry; the address in it is then 0.
    return crlf(out + srec_line(10 - type, entry.value_or(0), ""));
}

void expect_result(const tool_result &r, int status, const std::string &out, const std::string &err)
{
    // Both streams are compared whole, so an extra message or a missing line end fails as surely
    // as a wrong record does.
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
}

// ---- runs that finish ----

struct merge_case {
    const char *name;
    // Written to the test's directory under these names and passed in this order, which matters
    // for overlaps and for the choice of entry.
    std::vector<std::pair<std::string, std::string>> inputs;  // name, contents
    std::vector<std::string> options;
    std::string records;  // standard output
    // Counts addresses in the result, so bytes that overlap count once and cropped or excluded
    // ones not at all.
    std::uint64_t bytes;  // the summary's count
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// merge_case. Without it a failure would print the parameter as raw bytes.
void PrintTo(const merge_case &c, std::ostream *os)
{
    *os << c.name;
}

class recmerge_merges : public ::testing::TestWithParam<merge_case> {};

TEST_P(recmerge_merges, writes_the_records_in_address_order)
{
    const merge_case &c = GetParam();
    temp_dir dir;
    std::vector<std::string> args;
    for (const auto &[name, contents] : c.inputs) {
        dir.write(name, contents);
        args.push_back(name);
    }
    // Options follow the inputs here, so these cases also show that options are accepted after
    // file names.
    args.insert(args.end(), c.options.begin(), c.options.end());
    expect_result(dir.run(exe, args), 0, c.records, banner + summary(c.bytes));
}

const std::string boot = bytes_from(0x40, 1);
// 0x123 is no multiple of 16, so the data ends in a short record of 3 bytes, and whatever is
// placed right after it starts off a 16-byte boundary.
const std::string app = bytes_from(0x123, 2);
const std::string settings = bytes_from(0x20, 3);

image merged(std::initializer_list<std::pair<std::uint32_t, std::string>> parts)
{
    // Later parts overwrite earlier ones, which is the rule --overlap=last follows; for the cases
    // without overlaps the order of parts does not matter.
    image m;
    for (const auto &[a, d] : parts)
        put(m, a, d);
    return m;
}

// The first case spells out its records, so it does not rest on expected_ihex, which could be
// wrong in the same way as the tool. The others compute them. The inputs of
// three_inputs_mixed_formats_one_run are given out of address order and touch at 0x40 and 0x163,
// so they must come out as one run, with records that pay no heed to where an input ended.
std::vector<merge_case> merge_cases()
{
    // Crop and exclude use addresses before the move, whatever the option order: 0+0x20 moved by
    // 0xFFF0 gives 0xFFF0 to 0x1000F. The move shifts an entry read from an input but not one
    // given by --entry. In entry_of_the_first_input_that_has_one the S9 of 0 does not count as an
    // entry, so the type 3 record of b.hex gives it: 0x1234 * 16 + 0x0010 = 0x12350.
    return {
        // The boot loader and the application: written out by hand once.
        {"two_inputs_exact_bytes",
         {{"boot.hex", ":0400000001020304F2\n:00000001FF\n"}, {"app.s19", "S1070010AABBCCDDDA\nS9030000FC\n"}},
         {},
         ":0400000001020304F2\r\n:04001000AABBCCDDDE\r\n:00000001FF\r\n",
         8},
        {"two_inputs_gap_kept",
         {{"boot.hex", ihex_of(0x0, boot)}, {"app.s19", srec_of(1, 0x1000, app)}},
         {},
         expected_ihex(merged({{0x0, boot}, {0x1000, app}})),
         boot.size() + app.size()},
        {"three_inputs_mixed_formats_one_run",
         {{"app.s28", srec_of(2, 0x40, app)}, {"boot.hex", ihex_of(0x0, boot)},
          {"set.s37", srec_of(3, 0x40 + 0x123, settings)}},
         {},
         expected_ihex(merged({{0x0, boot}, {0x40, app}, {0x163, settings}})),
         boot.size() + app.size() + settings.size()},
        {"records_across_64k",
         {{"a.hex", ihex_of(0xFFF8, app)}, {"b.s28", srec_of(2, 0x2FFF0, settings)}},
         {},
         expected_ihex(merged({{0xFFF8, app}, {0x2FFF0, settings}})),
         app.size() + settings.size()},
        {"records_across_16m",
         {{"a.s37", srec_of(3, 0xFFFFF8, app)}},
         {},
         expected_ihex(merged({{0xFFFFF8, app}})),
         app.size()},
        {"srec_s1", {{"a.hex", ihex_of(0xFF00, boot)}}, {"--srec"}, expected_srec(merged({{0xFF00, boot}})), boot.size()},
        {"srec_s2_for_the_entry",
         {{"a.hex", ihex_of(0xFF00, boot)}},
         {"--srec", "--entry=10000"},
         expected_srec(merged({{0xFF00, boot}}), 0x10000),
         boot.size()},
        {"srec_s2_across_64k", {{"a.hex", ihex_of(0xFFF0, boot)}}, {"--srec"}, expected_srec(merged({{0xFFF0, boot}})), boot.size()},
        {"srec_s3_across_16m",
         {{"a.hex", ihex_of(0xFFFFF0, boot)}},
         {"--srec"},
         expected_srec(merged({{0xFFFFF0, boot}})),
         boot.size()},
        {"srec_s3_for_the_entry",
         {{"a.s19", srec_of(1, 0x100, boot, 0x0)}},
         {"--srec", "--entry=1000000"},
         expected_srec(merged({{0x100, boot}}), 0x1000000),
         boot.size()},
        {"record_size", {{"a.hex", ihex_of(0x10, app)}}, {"--record-size=32"}, expected_ihex(merged({{0x10, app}}), {}, 32), app.size()},
        {"record_size_srec",
         {{"a.hex", ihex_of(0x10, app)}},
         {"--record-size=250", "--srec"},
         expected_srec(merged({{0x10, app}}), {}, 250),
         app.size()},
        {"same_bytes_twice_are_one",
         {{"a.hex", ihex_of(0x0, boot)}, {"b.s19", srec_of(1, 0x20, boot.substr(0x20))}},
         {},
         expected_ihex(merged({{0x0, boot}})),
         boot.size()},
        {"overlap_last_later_input_wins",
         {{"a.hex", ihex_of(0x0, boot)}, {"b.s19", srec_of(1, 0x10, settings)}},
         {"--overlap=last"},
         expected_ihex(merged({{0x0, boot}, {0x10, settings}})),
         0x40},
        {"overlap_last_later_line_wins",
         {{"a.hex", ":0400000001020304F2\n:020001009988DC\n:00000001FF\n"}},
         {"--overlap=last"},
         ":0400000001998804D6\r\n:00000001FF\r\n",
         4},
        {"crop", {{"a.hex", ihex_of(0x0, boot)}, {"b.s19", srec_of(1, 0x1000, app)}}, {"--crop=20+0x1000"},
         expected_ihex(merged({{0x20, boot.substr(0x20)}, {0x1000, app.substr(0, 0x20)}})), 0x40},
        {"exclude_twice",
         {{"a.hex", ihex_of(0x0, boot)}},
         {"--exclude=8+8", "--exclude=0x30+4"},
         expected_ihex(merged({{0x0, boot.substr(0, 8)}, {0x10, boot.substr(0x10, 0x20)}, {0x34, boot.substr(0x34)}})),
         0x40 - 12},
        {"offset_up_moves_the_entry",
         {{"a.hex", ihex_of(0x0, boot, ihex_line(0, 5, big_endian(0x10)) + ihex_end_line)}},
         {"--offset=8000"},
         expected_ihex(merged({{0x8000, boot}}), 0x8010),
         boot.size()},
        {"offset_down_not_the_given_entry",
         {{"a.s19", srec_of(1, 0x8000, boot, 0x8010)}},
         {"--offset=-8000", "--entry=1234"},
         expected_ihex(merged({{0x0, boot}}), 0x1234),
         boot.size()},
        {"crop_then_offset_past_64k",
         {{"a.hex", ihex_of(0x0, app)}},
         {"--offset=0xFFF0", "--crop=0+0x20"},
         expected_ihex(merged({{0xFFF0, app.substr(0, 0x20)}})),
         0x20},
        {"entry_of_the_first_input_that_has_one",
         {{"a.s19", srec_of(1, 0x0, boot, 0x0)},
          {"b.hex", ihex_of(0x100, app, ihex_line(0, 3, big_endian(0x12340010)) + ihex_end_line)},
          {"c.s19", srec_of(1, 0x400, settings, 0x400)}},
         {},
         expected_ihex(merged({{0x0, boot}, {0x100, app}, {0x400, settings}}), 0x12350),
         boot.size() + app.size() + settings.size()},
        {"last_start_record_of_an_input",
         {{"a.hex", ihex_of(0x0, boot, ihex_line(0, 5, big_endian(0x10)) + ihex_line(0, 5, big_endian(0x20)) + ihex_end_line)}},
         {},
         expected_ihex(merged({{0x0, boot}}), 0x20),
         boot.size()},
        {"no_data_record", {{"a.s19", "S0030000FC\nS9030000FC\n"}}, {}, ":00000001FF\r\n", 0},
        {"no_data_record_srec", {{"a.s19", "S0030000FC\nS9030000FC\n"}}, {"--srec"}, "S9030000FC\r\n", 0},
        {"top_of_the_address_space",
         {{"a.s37", srec_of(3, 0xFFFFFFF0, boot.substr(0, 0x10))}},
         {"--srec"},
         expected_srec(merged({{0xFFFFFFF0, boot.substr(0, 0x10)}})),
         0x10},
    };
}

INSTANTIATE_TEST_SUITE_P(cases, recmerge_merges, ::testing::ValuesIn(merge_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the check value ----

#ifdef KIT_TEST_ZLIB
std::uint32_t zlib_crc(const std::string &bytes)
{
    // zlib's crc32 takes the running value first, and 0 is the one to start from.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}
#else
// zlib's CRC-32 a bit at a time, for a build without zlib.
std::uint32_t zlib_crc(const std::string &bytes)
{
    // The register starts with all bits set and is complemented at the end, as zlib does inside
    // crc32; both forms of this function must agree for the tests to mean the same in either
    // build.
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The low bit goes first: each step shifts right, and folds in the constant when the bit
        // shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}
#endif

// The check value is stored low byte first, the opposite of the start records' order.
std::string little_endian(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST(recmerge_crc32, is_zlibs_over_the_data_and_the_fill_below_it)
{
    struct crc_case {
        const char *name;
        std::vector<std::string> options;
        // Includes the fill bytes for gaps and stops just below at, so it is the exact string the
        // check value is computed over.
        std::string covered;  // from the lowest data address on
        std::uint32_t at;
        // How far the data is moved. The address in --crc32 is one after the move, so 0x400
        // becomes 0x1400 along with the data.
        std::uint32_t offset;
    };
    // The space between boot, which ends at 0x40, and app, which starts at 0x100: 0xC0 bytes. 0xFF
    // is the fill when --fill is not given.
    const std::string gap_ff(0x100 - 0x40, '\xFF');
    const std::string gap_00(0x100 - 0x40, '\0');
    // app ends at 0x100 + 0x123 = 0x223, and the fill goes on from there to the check value at
    // 0x400.
    const std::string tail_ff(0x400 - 0x223, '\xFF');
    const crc_case cases[] = {
        {"after_the_data", {"--crc32=400"}, boot + gap_ff + app + tail_ff, 0x400, 0},
        {"another_fill", {"--crc32=400", "--fill=0"}, boot + gap_00 + app + std::string(0x400 - 0x223, '\0'), 0x400, 0},
        {"between_the_data", {"--crc32=80"}, boot + std::string(0x40, '\xFF'), 0x80, 0},
        {"right_after_the_data", {"--crc32=223", "--fill=0x5A"}, boot + std::string(0xC0, '\x5A') + app, 0x223, 0},
        {"after_the_move", {"--offset=1000", "--crc32=1400"}, boot + gap_ff + app + tail_ff, 0x1400, 0x1000},
    };
    for (const crc_case &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        dir.write("boot.hex", ihex_of(0x0, boot));
        dir.write("app.s19", srec_of(1, 0x100, app));
        std::vector<std::string> args = {"boot.hex", "app.s19", "--output=out.hex"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const tool_result r = dir.run(exe, args);
        // The fill goes into the check value but not into the records: the expected image holds
        // the two inputs and the four bytes of the value, with the gaps left open. In
        // between_the_data app lies above the value, so it is written but not covered.
        image m = merged({{c.offset, boot}, {c.offset + 0x100, app}});
        put(m, c.at, little_endian(zlib_crc(c.covered)));
        EXPECT_EQ(r.status, 0);
        // The summary counts the four bytes of the check value as data.
        EXPECT_EQ(r.err, banner + summary(boot.size() + app.size() + 4));
        EXPECT_EQ(dir.read("out.hex"), expected_ihex(m));
    }
}

// ---- --map ----

TEST(recmerge_map, lists_each_run_and_the_entry_with_the_hosts_line_end)
{
#ifdef _WIN32
    // The map is expected with the host's line end, unlike the records and the messages, which are
    // CR LF on every host.
    const std::string end = "\r\n";
#else
    const std::string end = "\n";
#endif
    temp_dir dir;
    dir.write("boot.hex", ihex_of(0x0, boot));
    dir.write("app.s19", srec_of(1, 0x40, app, 0x40));
    dir.write("set.s37", srec_of(3, 0x08000000, settings));
    // boot ends where app starts, so they are listed as one run of 0x40 + 0x123 = 355 bytes. The
    // check value is a run of its own, and the filled space below it is not listed. The entry is
    // the S9 address of app.s19, the only input with one that is not 0. The map takes the records'
    // place on standard output.
    expect_result(dir.run(exe, {"boot.hex", "app.s19", "set.s37", "--map", "--crc32=08000100"}), 0,
                  "00000000-00000162 355" + end + "08000000-0800001F 32" + end + "08000100-08000103 4" + end +
                      "entry 00000040" + end,
                  banner + summary(355 + 32 + 4));
}

// ---- --output: a temporary file, renamed at the end ----

TEST(recmerge_output, replaces_the_file_only_when_the_run_finishes)
{
    temp_dir dir;
    dir.write("a.hex", ihex_of(0x0, boot));
    // An out.hex is already there, so the test covers replacing a file and not just creating one.
    kit::testing::write_old_outputs(dir, {"out.hex"});
    const tool_result r = dir.run(exe, {"a.hex", "--output=out.hex"});
    expect_result(r, 0, "", banner + summary(boot.size()));
    EXPECT_EQ(dir.read("out.hex"), expected_ihex(merged({{0x0, boot}})));
    kit::testing::expect_no_temporary_files(dir);
}

// ---- refusals, nothing changed ----

struct refusal_case {
    const char *name;
    std::vector<std::string> args;
    // The expected standard error in full after the banner; no summary follows a refusal.
    std::string err;  // after the banner
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
    *os << c.name;
}

class recmerge_refuses : public ::testing::TestWithParam<refusal_case> {};

TEST_P(recmerge_refuses, with_its_message_status_1_and_the_output_as_it_was)
{
    const refusal_case &c = GetParam();
    temp_dir dir;
    // All the inputs are written for each case, so a case only picks names. missing.hex is left
    // out on purpose.
    dir.write("boot.hex", ihex_of(0x0, boot));
    dir.write("app.s19", srec_of(1, 0x100, app));
    // Two bytes at 0x30 that differ from boot's there, so 0x30 is the lowest conflict.
    dir.write("over.s19", srec_of(1, 0x30, "\x01\x02"));
    // The second record's bytes add up to 0x43, which asks for checksum BD; BC is one off. The
    // record before it is sound, so the message has to quote the right line.
    dir.write("bad.hex", ihex_of(0x0, "\x01") + ":0100000042BC\n");
    // Here too the first record is sound. The second adds up to 0x104, whose complemented low byte
    // is FB and not FA.
    dir.write("bad.s19", "S1040000FFFC\nS1040001FFFA\n");
    dir.write("notes.txt", "nothing here\n");
    kit::testing::write_old_outputs(dir, {"out.hex"});
    expect_result(dir.run(exe, c.args), 1, "", banner + c.err);
    kit::testing::expect_old_outputs(dir, {"out.hex"});
}

// The cases also fix which of several faults is reported. A bad option comes before an input that
// cannot be opened, a bad record before an overlap, and an overlap counts even outside the crop.
// Addresses in messages are those before the move. --record-size=251 is refused with --srec
// because the count byte also covers address and checksum: 4 + 250 + 1 = 255 is the most it holds
// with S3. A check value at FE fills FE to 101 and so meets app at 0x100.
INSTANTIATE_TEST_SUITE_P(
    cases, recmerge_refuses,
    ::testing::Values(
        refusal_case{"no_input", {"--output=out.hex"}, console("入力ﾌｧｲﾙが指定してない\n")},
        refusal_case{"no_input_after_dashes", {"--"}, console("入力ﾌｧｲﾙが指定してない\n")},
        refusal_case{"unknown_option_before_missing_input", {"--bogus"}, console("--bogus というｵﾌﾟｼｮﾝはない\n")},
        refusal_case{"options_before_inputs", {"missing.hex", "--fill=100"}, bad_value("--fill=100")},
        refusal_case{"second_output", {"boot.hex", "--output=out.hex", "--output=x"}, bad_value("--output=x")},
        refusal_case{"record_size_0", {"boot.hex", "--record-size=0"}, bad_value("--record-size=0")},
        refusal_case{"record_size_251_srec", {"boot.hex", "--record-size=251", "--srec"}, bad_value("--record-size=251")},
        refusal_case{"overlap_value", {"boot.hex", "--overlap=first"}, bad_value("--overlap=first")},
        refusal_case{"window_past_the_top", {"boot.hex", "--crop=FFFFFFFF+2"}, bad_value("--crop=FFFFFFFF+2")},
        refusal_case{"window_without_size", {"boot.hex", "--exclude=100"}, bad_value("--exclude=100")},
        refusal_case{"offset_value", {"boot.hex", "--offset=+10"}, bad_value("--offset=+10")},
        refusal_case{"crc32_past_the_top", {"boot.hex", "--crc32=FFFFFFFD"}, bad_value("--crc32=FFFFFFFD")},
        refusal_case{"map_and_output", {"boot.hex", "--output=out.hex", "--bogus=1", "--map"},
                     console("--bogus=1 というｵﾌﾟｼｮﾝはない\n")},
        refusal_case{"map_then_srec", {"boot.hex", "--map", "--srec", "--bogus"},
                     console("--map と --srec は一緒に指定できない\n")},
        refusal_case{"record_size_then_map", {"boot.hex", "--record-size=8", "--map"},
                     console("--record-size=8 と --map は一緒に指定できない\n")},
        refusal_case{"missing_input", {"boot.hex", "missing.hex", "notes.txt", "--output=out.hex"},
                     cannot_open("missing.hex")},
        refusal_case{"not_a_hex_file", {"boot.hex", "notes.txt", "missing.hex", "--output=out.hex"},
                     console("notes.txt はﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙではない\n")},
        refusal_case{"output_is_an_input", {"boot.hex", "app.s19", "--output=app.s19"}, cannot_open("app.s19")},
        refusal_case{"bad_record_named_by_its_input", {"boot.hex", "bad.hex", "bad.s19", "--output=out.hex"},
                     "bad.hex: checksum error = \":0100000042BC\r\n\"\r\n"},
        refusal_case{"bad_records_before_overlaps", {"over.s19", "boot.hex", "bad.s19", "--output=out.hex"},
                     "bad.s19: checksum error = \"S1040001FFFA\r\n\"\r\n"},
        refusal_case{"overlap_at_the_lowest_address", {"boot.hex", "over.s19", "--output=out.hex"}, overlap_at(0x30)},
        refusal_case{"overlap_outside_the_crop", {"boot.hex", "over.s19", "--output=out.hex", "--crop=100+10"},
                     overlap_at(0x30)},
        refusal_case{"offset_below_0", {"boot.hex", "app.s19", "--output=out.hex", "--crop=10+1000", "--offset=-11"},
                     unmovable_at(0x10)},
        refusal_case{"offset_past_the_top", {"boot.hex", "app.s19", "--output=out.hex", "--offset=FFFFFF00"},
                     unmovable_at(0x100)},
        refusal_case{"crc32_at_the_lowest_address", {"app.s19", "--output=out.hex", "--crc32=100"}, bad_value("--crc32=100")},
        refusal_case{"crc32_without_data", {"app.s19", "--output=out.hex", "--crop=0+10", "--crc32=100"},
                     bad_value("--crc32=100")},
        refusal_case{"crc32_over_data", {"boot.hex", "app.s19", "--output=out.hex", "--crc32=FE"}, overlap_at(0x100)},
        refusal_case{"crc32_over_data_whatever_overlap_says",
                     {"boot.hex", "app.s19", "--output=out.hex", "--overlap=last", "--crc32=3E"}, overlap_at(0x3E)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(recmerge_texts, no_argument_writes_the_help_to_standard_error_and_help_to_standard_output)
{
    temp_dir dir;
    // Running without arguments is not an error: the status is 0, and only the stream differs from
    // --help, whose banner moves to standard output together with the text.
    expect_result(dir.run(exe, {}), 0, "", banner + help);
    expect_result(dir.run(exe, {"--help"}), 0, banner + help, "");
    EXPECT_TRUE(dir.names().empty());
}

TEST(recmerge_output, standard_output_that_fails_is_a_write_error)
{
    temp_dir dir;
    dir.write("a.hex", ihex_of(0x0, boot));
    // The records and the map are both tried, as either can be what goes to standard output. The
    // write error stands where the summary would, so a failed run never reports a size.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"a.hex"}, {"a.hex", "--map"}}) {
        const tool_result r = dir.run(exe, args, kit::testing::stdout_to(kit::testing::full_device()));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, banner + kit::testing::write_error);
    }
}

// Records that would go nowhere: a standard output the run was started
// without; a missing input still gets its own message first.
TEST(recmerge_output, closed_standard_output_is_a_write_error)
{
    temp_dir dir;
    dir.write("a.hex", ihex_of(0x0, boot));
    kit::testing::run_options opts;
    // Descriptor 1 is closed in the tool before it starts. On POSIX an open takes the lowest free
    // number, so a file opened later could become descriptor 1 and receive the output.
    opts.closed = {1};
    EXPECT_EQ(dir.run(exe, {"a.hex"}, opts).err, banner + kit::testing::write_error);
    EXPECT_EQ(dir.run(exe, {"a.hex"}, opts).status, 1);
    EXPECT_EQ(dir.run(exe, {"missing.hex"}, opts).err, banner + cannot_open("missing.hex"));
}

// The records may not feed into an input they are made of.
TEST(recmerge_output, standard_output_on_an_input_is_a_write_error)
{
    temp_dir dir;
    const std::string input = ihex_of(0x0, boot);
    dir.write("a.hex", input);
    dir.write("b.s19", srec_of(1, 0x100, app));
    kit::testing::run_options opts = kit::testing::stdout_to(dir / "b.s19");
    // Opened without O_TRUNC, so b.s19 still has its records when the tool starts; with it the
    // file would be empty and the check on its contents below could not hold.
    opts.stdout_file_flags = O_WRONLY | O_APPEND;
    const tool_result r = dir.run(exe, {"a.hex", "b.s19"}, opts);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + kit::testing::write_error);
    EXPECT_EQ(dir.read("b.s19"), srec_of(1, 0x100, app));
    EXPECT_EQ(dir.read("a.hex"), input);
}

// ---- other readers ----

#ifndef _WIN32
bool installed(const char *program)
{
    // The shell's own lookup, with its output thrown away; the status is 0 just when the program
    // is found.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command writes on standard output, and its status.
std::pair<std::string, int> output_of(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    // Read to the end before pclose, so that the command is not cut off while it still has output
    // to write.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // The status is the one wait gives and not a plain exit code, so callers compare it with 0 and
    // nothing else.
    return {out, pclose(p)};
}

std::string without_cr(std::string s)
{
    std::erase(s, '\r');
    return s;
}

// Each run where it belongs, and the flat image from the lowest address.
TEST(recmerge_read_back, by_objcopy_and_srec_cat)
{
    if (!installed("objcopy") || !installed("srec_cat"))
        GTEST_SKIP() << "objcopy or srec_cat is not installed";
    temp_dir dir;
    // This run crosses 64 KiB and the one in c.s37 crosses 0x02000000, so reading them back
    // depends on the extended address records; the same addresses force S3 with --srec. The input
    // at the lowest address, b.s19, is not given first.
    dir.write("a.hex", ihex_of(0x0FFF0, app));
    dir.write("b.s19", srec_of(1, 0x200, boot));
    dir.write("c.s37", srec_of(3, 0x01FFFFF8, settings));
    std::string expected;
    for (const char *form : {"", "--srec"}) {
        SCOPED_TRACE(form);
        std::vector<std::string> args = {"a.hex", "b.s19", "c.s37", "--output=out"};
        if (*form)
            args.push_back(form);
        ASSERT_EQ(dir.run(exe, args).status, 0);
        const std::string d = dir.path().string();
        const std::string in_format = *form ? "srec" : "ihex";
        for (const auto &[first, run] : runs_of(merged({{0x200, boot}, {0xFFF0, app}, {0x01FFFFF8, settings}}))) {
            // The crop's upper bound is exclusive. Moving the run down to 0 keeps srec_cat from
            // filling the binary output from address 0 up to the run.
            const auto [copied, copy_status] = output_of(
                "srec_cat " + d + "/out " + (*form ? "-motorola" : "-intel") + " -crop " + std::to_string(first) + " " +
                std::to_string(first + run.size()) + " -offset -" + std::to_string(first) + " -o - -binary");
            EXPECT_EQ(copy_status, 0);
            EXPECT_EQ(copied, run);
        }
        const auto [listed, status] = output_of("objcopy -I " + in_format + " -O binary " + d + "/out " + d + "/flat");
        EXPECT_EQ(status, 0);
        const std::string flat = dir.read("flat");
        // A flat binary from objcopy starts at the lowest address, here 0x200, so offsets in it
        // are addresses less 0x200. What fills the gaps is not compared.
        EXPECT_EQ(flat.substr(0, boot.size()), boot);
        EXPECT_EQ(flat.substr(0xFFF0 - 0x200, app.size()), app);
        // Taken to the end of the file, so this also shows that nothing follows the last run.
        EXPECT_EQ(flat.substr(0x01FFFFF8 - 0x200), settings);
    }
}

// srec_cat's merge of disjoint inputs, line ends aside and but for the 04
// record it writes first where the data start below 64 KiB; its refusal of
// an overlap.
TEST(recmerge_oracle, writes_what_srec_cat_writes_for_disjoint_inputs)
{
    if (!installed("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed";
    struct oracle_case {
        const char *name;
        std::string a_hex;
        std::string b_s19;
    };
    const oracle_case cases[] = {
        // srec_cat takes an S9 of 0 for an entry at 0: these have none.
        {"interleaved", ihex_of(0x0, bytes_from(0x100, 4)), srec_of(1, 0x100, bytes_from(0x80, 5), {})},
        {"gaps", ihex_of(0x10, bytes_from(0x35, 6)), srec_of(1, 0x2000, bytes_from(0x47, 7), {})},
        {"above_64k", ihex_of(0x20000, bytes_from(0x200, 8)), srec_of(2, 0x30000, bytes_from(0x100, 9), {})},
        {"b_first", ihex_of(0x08001000, bytes_from(0x40, 10)), srec_of(3, 0x08000000, bytes_from(0x1000, 11), {})},
    };
    for (const oracle_case &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        dir.write("A.hex", c.a_hex);
        dir.write("B.s19", c.b_s19);
        const std::string d = dir.path().string();
        const tool_result r = dir.run(exe, {"A.hex", "B.s19"});
        ASSERT_EQ(r.status, 0);
        // The record length is set to 16 to match recmerge's default, as the texts are compared
        // record by record and not by what they mean.
        auto [peer, status] =
            output_of("srec_cat " + d + "/A.hex -intel " + d + "/B.s19 -motorola -o - -intel -obs=16 2>/dev/null");
        ASSERT_EQ(status, 0);
        peer = without_cr(peer);
        // That record is 16 characters long with its line feed, which is why the carriage returns
        // must be gone before this comparison. recmerge leaves it out for data below 64 KiB.
        if (peer.starts_with(":020000040000FA\n"))
            peer.erase(0, 16);
        EXPECT_EQ(without_cr(r.out), peer);
    }
    // Both refuse an overlap; recmerge names the lowest conflicting address.
    temp_dir dir;
    // The two share 0x20 to 0x3F, and their seeds make them differ at each of these addresses, so
    // the lowest conflict is 0x20.
    dir.write("A.hex", ihex_of(0x0, bytes_from(0x40, 1)));
    dir.write("B.s19", srec_of(1, 0x20, bytes_from(0x40, 2)));
    const std::string d = dir.path().string();
    const tool_result r = dir.run(exe, {"A.hex", "B.s19"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const auto [peer, status] =
        output_of("srec_cat " + d + "/A.hex -intel " + d + "/B.s19 -motorola -o - -intel -obs=16 2>/dev/null");
    // Only the failure is compared, since srec_cat words its own message; recmerge's text is
    // checked in full.
    EXPECT_NE(status, 0);
    EXPECT_EQ(r.err, banner + overlap_at(0x20));
}
#endif

}  // namespace
