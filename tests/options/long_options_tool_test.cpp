// The long options of every tool as a user meets them: the image, records
// or lanes each one makes, its refusals with their messages, and a run
// that leaves every file as it was where it is refused.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "help_texts.hpp"
#include "host_only.hpp"
#include "old_outputs.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

// Runs the tools as separate programs in a temporary directory and compares exit status, both
// output streams and the files left behind. Most runs are rows of one table: helpers build an
// option_case from inputs, arguments and expected results, cases() collects the rows, and
// long_option_run plays them one at a time. The expected records, lanes and summaries are put
// together here from the same input bytes that the tool is given. Separate tests after the table
// cover what a row cannot express, such as subdirectories, read-only files, pipes, devices and a
// comparison with objcopy.
struct option_case {
    // Doubles as the test's name, so it must be unique in the table and hold only letters, digits
    // and underscores.
    const char *name;
    std::string exe;
    std::map<std::string, std::string> inputs;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    // Every file afterwards, the inputs included; a refused run leaves the
    // earlier output (old_output) as it was.
    std::map<std::string, std::string> files;
};

void PrintTo(const option_case &c, std::ostream *os) { *os << c.name; }

// The cases expect the banner at the head of standard error, so that standard output is left to
// the format line or stays empty.
const std::string recflat_banner = "RECFLAT Version 1.4\r\n";
const std::string imgcast_banner = "IMGCAST Version 1.2\r\n";
const std::string lanefork_banner = "LANEFORK Version 1.2\r\n";
const std::string laneknit_banner = "LANEKNIT Version 1.2\r\n";
// Stands in OUT.BIN before a recflat run; a refusal must leave exactly these bytes, and a good run
// must replace them whole.
const std::string old_output = "an earlier run's image\n";

// Sixteen bytes are one record's data here, so r16 at address 0x10 covers 0x10 to 0x1F.
const std::string r16 = random_bytes(16, 61);
const std::string s16 = random_bytes(16, 62);
// The expected filler where a case gives no --fill.
const std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

// Writes the records in the order given, which matters: rising addresses and falling ones are
// separate cases below. The default type 1 has a two-byte address, so addresses must stay within
// 0xFFFF.
std::string srec_file(const std::vector<std::pair<std::uint32_t, std::string>> &records, int type = 1)
{
    std::string s;
    for (const auto &[address, data] : records)
        s += srec_line(type, address, data);
    // The end record has count 03 and address 0000; its checksum FC is the complement of their
    // sum, 03.
    return s + "S9030000FC\n";
}

// The argument is echoed whole, value included: the message names --gap-fill=00, not --gap-fill.
std::string unknown(const std::string &arg) { return arg + console(" というｵﾌﾟｼｮﾝはない\n"); }
std::string bad_value(const std::string &arg) { return arg + console(" の値がおかしい\n"); }
// a and b stand in command line order, so "/10 --start=0" and "--start=0 -10" give their messages
// with the bias first and last.
std::string exclusive(const std::string &a, const std::string &b)
{
    return a + console(" と ") + b + console(" は一緒に指定できない\n");
}
// Both stand over the last progress display, as the summary does.
std::string outside(const std::string &address) { return console("\rｱﾄﾞﾚｽ " + address + " のﾃﾞｰﾀがｲﾒｰｼﾞに入らない\n"); }
// The address is that of the lowest byte in conflict, in eight hexadecimal digits, and not the
// start of its record.
std::string overlap(const std::string &address) { return console("\rｱﾄﾞﾚｽ " + address + " に違うﾃﾞｰﾀが重なる\n"); }
const std::string too_few_names = console("ﾌｧｲﾙ名が足りない\n");
// What a list that other programs read ends its lines with.
const std::string host_line_end = kit::testing::applies_here(on_host::windows) ? "\r\n" : "\n";

// A recflat run on IN.MOT with an earlier OUT.BIN beside it.
option_case recflat_case(const char *name, const std::string &records, std::vector<std::string> options, int status,
                         const std::string &image_or_message)
{
    // Options follow the two file names, so these cases also show that they are accepted after
    // them.
    std::vector<std::string> args = {"IN.MOT", "OUT.BIN"};
    args.insert(args.end(), options.begin(), options.end());
    // image_or_message has two roles: with status 0 it is the expected image, whose size also
    // makes the summary; otherwise it is the message after the banner.
    if (status == 0)
        return {name, RECFLAT_PATH, {{"IN.MOT", records}, {"OUT.BIN", old_output}}, args, 0, says_srec,
                recflat_banner + recflat_summary(image_or_message.size()),
                {{"IN.MOT", records}, {"OUT.BIN", image_or_message}}};
    // The format line is still expected on standard output, because these refusals come after the
    // input has been opened and recognised. OUT.BIN keeps its earlier bytes.
    return {name, RECFLAT_PATH, {{"IN.MOT", records}, {"OUT.BIN", old_output}}, args, status, says_srec,
            recflat_banner + image_or_message, {{"IN.MOT", records}, {"OUT.BIN", old_output}}};
}

// A refusal before any file is opened: the banner, the message, nothing
// else; the format line is never reached.
option_case refused(const char *name, const std::string &exe, const std::string &banner, std::vector<std::string> args,
                    const std::string &message)
{
    // The files expected afterwards are just the input, so an output created before the refusal
    // would fail the case. IN.MOT serves for tools that take no records as well, since its
    // contents are not reached.
    return {name, exe, {{"IN.MOT", srec_file({{0, r16}})}}, args, 1, "", banner + message,
            {{"IN.MOT", srec_file({{0, r16}})}}};
}

// Intel HEX records of size bytes each from start, as imgcast writes them
// below 64 KiB, CR LF, then extra lines and the end record.
std::string ihex_records(const std::string &image, std::uint32_t start, std::size_t size, const std::string &extra = "")
{
    std::string s;
    // substr stops at the end of the image, so the last record may be short: 300 bytes in records
    // of 32 make nine full ones and one of 12.
    for (std::size_t at = 0; at < image.size(); at += size)
        s += crlf(ihex_line(start + static_cast<std::uint32_t>(at), 0, image.substr(at, size)));
    // extra goes between the data and the end record, where the entry address record is expected.
    return s + crlf(extra) + crlf(ihex_end_line);
}

// The caller names the type that the tool should choose. It must hold both the last data address
// and the entry: 32 bytes from 0xFFE0 end at 0xFFFF and fit S1, from 0xFFE1 they end at 0x10000
// and need S2, and an entry of 0x08000210 forces S3 even for data at 0x8000.
std::string srec_records(int type, const std::string &image, std::uint32_t start, std::uint32_t entry,
                         std::size_t size = 16)
{
    std::string s;
    for (std::size_t at = 0; at < image.size(); at += size)
        s += crlf(srec_line(type, start + static_cast<std::uint32_t>(at), image.substr(at, size)));
    // The end record pairs with the data type so that the two add up to ten: S1 with S9, S2 with
    // S8, S3 with S7. It carries the entry address and no data.
    return s + crlf(srec_line(10 - type, entry, ""));
}

// The second address is one past the last byte: ten bytes from 0 are shown as 0 to A, not 0 to 9.
std::string imgcast_summary_from(std::uint32_t start, std::size_t size)
{
    return size_line("入力ﾌｧｲﾙｻｲｽﾞ : ", size, 4) +
           console("\r出力ｱﾄﾞﾚｽ    : " + hex_text(start, 4) + "~" +
                   hex_text(static_cast<std::uint32_t>(start + size), 4) + "\n");
}

// Only for runs that succeed: status 0, nothing on standard output, and the image unchanged beside
// the new records.
option_case imgcast_case(const char *name, const std::string &image, std::vector<std::string> args,
                         std::uint32_t start, const std::string &records)
{
    std::vector<std::string> all = {"IN.BIN", "OUT.REC"};
    all.insert(all.end(), args.begin(), args.end());
    return {name, IMGCAST_PATH, {{"IN.BIN", image}}, all, 0, "",
            imgcast_banner + imgcast_summary_from(start, image.size()), {{"IN.BIN", image}, {"OUT.REC", records}}};
}

// Takes every count-th byte from lane on. Of ten bytes in four lanes, lane 1 gets bytes 1, 5 and
// 9, and lane 3 gets only 3 and 7.
std::string lane_of(const std::string &image, std::size_t lane, std::size_t count)
{
    std::string s;
    for (std::size_t i = lane; i < image.size(); i += count)
        s += image[i];
    return s;
}

// Lanes are numbered from 0 in the messages, whatever their files are called: U1 is lane 0.
std::string lane_lines(const std::vector<std::size_t> &sizes)
{
    std::string s;
    for (std::size_t lane = 0; lane < sizes.size(); ++lane)
        s += size_line("ﾚｰﾝ" + std::to_string(lane) + "ﾌｧｲﾙｻｲｽﾞ : ", sizes[lane], 4);
    return s;
}

// Ten does not divide by four, so four lanes come out as 3, 3, 2 and 2 bytes, while two lanes get
// 5 each. Joined again, the summary is expected to give 2, the size of the shortest lane.
const std::string ten = random_bytes(10, 63);
// Longer than the largest record, and no multiple of 16, 32 or 250, so cutting the whole image at
// those sizes leaves a short last record: 12, 12 or 50 bytes.
const std::string image_300 = random_bytes(300, 64);

std::vector<option_case> cases()
{
    // Data at 0x10 to 0x1F and 0x40 to 0x4F, with a gap of 0x20 bytes between. The image starts at
    // the lowest record unless a bias or --start moves it: /4 puts four fill bytes in front, and
    // with /-4 the image begins at 0x14, so that 0x13 lies below it.
    const std::string two = srec_file({{0x10, r16}, {0x40, s16}});
    // The same data with the higher record first. The image must not differ from that of the
    // rising file; only the way to it does, so the limits are tried on both.
    const std::string falling = srec_file({{0x40, s16}, {0x10, r16}});
    // Two records that touch, 0x8000 to 0x801F. A size of 32 just holds them, while 31 leaves out
    // the byte at 0x801F, which the message then names.
    const std::string window = srec_file({{0x8000, r16}, {0x8010, s16}});
    // With --start=8000 and --size=0x18 the window ends at 0x8017. The refusal names 0x8018, the
    // first byte outside, although its record starts at 0x8010.
    const std::string window_falling = srec_file({{0x8010, s16}, {0x8000, r16}});
    // Differs from s16 in two places, so that the overlap message has a choice: at address 0x20
    // the bytes 0x25 and 0x29 conflict, and the lower must be named.
    std::string s16_changed = s16;
    // The complement differs from any byte value, whatever random_bytes gave. ~ works on int,
    // hence the cast back.
    s16_changed[5] = static_cast<char>(~s16_changed[5]);
    s16_changed[9] = static_cast<char>(~s16_changed[9]);
    // A CRC-32 takes four bytes, and its cases follow from that. At 0x4E it covers 0x4E to 0x51
    // and meets data at once; at 0x3E it covers 0x3E to 0x41 and first meets data at 0x40, the
    // address reported. With --size=0x43 the image ends at 0x52, so a value at 0x50 is one byte
    // too long; there the message names 0x50, where the value starts, not the byte that falls
    // outside.
    return {
        // ---- recflat: the fill byte in every place that no record gives ----
        recflat_case("fill_in_the_gaps_and_the_lead", two, {"/4", "--fill=00"}, 0,
                     std::string(4, '\0') + r16 + std::string(0x20, '\0') + s16),
        recflat_case("fill_in_a_laid_out_image", falling, {"--fill=0x5A"}, 0, r16 + std::string(0x20, 'Z') + s16),
        recflat_case("fill_in_the_size_tail", two, {"--fill=a5", "--size=0x60"}, 0,
                     r16 + std::string(0x20, '\xA5') + s16 + std::string(0x20, '\xA5')),
        recflat_case("size_of_a_file_without_data", "S00600004844521B\nS9030000FC\n", {"--size=8"}, 0, ff(8)),
        // ---- recflat: the window of --start and --size ----
        recflat_case("window_the_data_just_fits", window, {"--start=8000", "--size=32"}, 0, r16 + s16),
        recflat_case("window_from_below_the_data", window, {"--start=7FF0", "--size=48"}, 0, ff(16) + r16 + s16),
        recflat_case("laid_out_window", window_falling, {"--start=0x7FF8", "--size=40"}, 0, ff(8) + r16 + s16),
        recflat_case("one_byte_past_the_end", window, {"--start=8000", "--size=31"}, 1, outside("0000801F")),
        recflat_case("one_byte_below_the_start", window, {"--start=8001"}, 1, outside("00008000")),
        recflat_case("laid_out_one_byte_below_the_start", window_falling, {"--start=8001"}, 1, outside("00008000")),
        recflat_case("laid_out_past_the_end", window_falling, {"--start=8000", "--size=0x18"}, 1, outside("00008018")),
        recflat_case("size_after_a_bias", two, {"/-8", "--size=24"}, 1, outside("00000040")),
        // No digit limit: leading zeros, as many as are written.
        recflat_case("size_with_many_leading_zeros", two, {"--size=0000000000000000000096"}, 0,
                     r16 + ff(0x20) + s16 + ff(0x20)),
        // ---- recflat: overlaps ----
        recflat_case("the_same_bytes_twice", srec_file({{0x20, s16}, {0x20, s16}}), {"--overlap=error"}, 0, s16),
        recflat_case("different_bytes_refused_at_the_lowest",
                     srec_file({{0x20, s16}, {0x10, r16}, {0x20, s16_changed}}), {"--overlap=error"}, 1,
                     overlap("00000025")),
        recflat_case("different_bytes_the_later_wins", srec_file({{0x20, s16}, {0x10, r16}, {0x20, s16_changed}}),
                     {"--overlap=last"}, 0, r16 + s16_changed),
        recflat_case("a_rising_file_has_no_overlap", two, {"--overlap=error"}, 0, r16 + ff(0x20) + s16),
        // ---- recflat: where the check value cannot stand (its values
        // against zlib: tests/recflat) ----
        recflat_case("check_value_over_the_last_bytes", two, {"--crc32=4E"}, 1, overlap("0000004E")),
        recflat_case("check_value_before_a_record", two, {"--crc32=0x3E"}, 1, overlap("00000040")),
        recflat_case("check_value_over_data_whatever_overlap_says", two, {"--overlap=last", "--crc32=1C"}, 1,
                     overlap("0000001C")),
        recflat_case("laid_out_check_value_over_data", falling, {"--crc32=4D"}, 1, overlap("0000004D")),
        recflat_case("laid_out_check_value_at_the_lowest_of_two", srec_file({{0x40, s16}, {0x10, r16}, {0x1E, r16}}),
                     {"--crc32=1C"}, 1, overlap("0000001C")),
        recflat_case("check_value_past_the_size", two, {"--size=0x40", "--crc32=50"}, 1, outside("00000050")),
        recflat_case("check_value_one_byte_past_the_size", two, {"--size=0x43", "--crc32=50"}, 1, outside("00000050")),
        recflat_case("laid_out_check_value_past_the_size", falling, {"--size=0x42", "--crc32=50"}, 1,
                     outside("00000050")),
        recflat_case("check_value_below_the_image", two, {"--crc32=0F"}, 1, outside("0000000F")),
        recflat_case("check_value_below_the_start", two, {"--start=8", "--crc32=4"}, 1, outside("00000004")),
        recflat_case("laid_out_check_value_below_the_image", falling, {"/-4", "--crc32=13"}, 1, outside("00000013")),
        recflat_case("no_data_check_value_below_the_image", "S9030000FC\n", {"/-4", "--crc32=0"}, 1,
                     outside("00000000")),
        recflat_case("a_record_past_the_size_named_first", two, {"--size=0x20", "--crc32=100"}, 1,
                     outside("00000040")),
        // ---- refusals, before any file is opened ----
        refused("unknown_name", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--gap-fill=00"}, unknown("--gap-fill=00")),
        refused("another_tools_option", RECFLAT_PATH, recflat_banner, {"--srec", "IN.MOT"}, unknown("--srec")),
        refused("a_name_given_twice", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--fill=00", "--fill=11"},
                bad_value("--fill=11")),
        refused("a_value_where_none_is_taken", IMGCAST_PATH, imgcast_banner, {"IN.MOT", "--srec=yes"},
                bad_value("--srec=yes")),
        refused("a_missing_value", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--size"}, bad_value("--size")),
        refused("a_malformed_value", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--fill=100"}, bad_value("--fill=100")),
        refused("a_size_of_nothing", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--size=0"}, bad_value("--size=0")),
        refused("an_overlap_rule_it_has_not", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--overlap=first"},
                bad_value("--overlap=first")),
        refused("the_first_refusal_in_order", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--bad", "--fill=zz"},
                unknown("--bad")),
        refused("start_after_a_bias", RECFLAT_PATH, recflat_banner, {"IN.MOT", "/10", "--start=0"},
                exclusive("/10", "--start=0")),
        refused("start_before_a_bias", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--start=0", "-10"},
                exclusive("--start=0", "-10")),
        refused("a_check_value_address_of_nine_digits", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--crc32=100000000"},
                bad_value("--crc32=100000000")),
        refused("a_check_value_without_address", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--crc32"},
                bad_value("--crc32")),
        refused("the_old_double_minus_bias", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--ff"}, unknown("--ff")),
        refused("record_size_past_255", IMGCAST_PATH, imgcast_banner, {"IN.MOT", "--record-size=256"},
                bad_value("--record-size=256")),
        refused("lanes_past_8", LANEFORK_PATH, lanefork_banner, {"IN.MOT", "--lanes=9"}, bad_value("--lanes=9")),
        refused("lanes_below_2", LANEKNIT_PATH, laneknit_banner, {"IN.MOT", "A", "B", "--lanes=1"},
                bad_value("--lanes=1")),
        refused("no_banner_for_the_delete", HUSHRM_PATH, "", {"--dry", "*.MOT"}, unknown("--dry")),
        // An exclusive pair stands where its second argument stands.
        refused("the_pair_before_a_later_refusal", RECFLAT_PATH, recflat_banner, {"IN.MOT", "/10", "--start=0", "--bad"},
                exclusive("/10", "--start=0")),
        refused("a_refusal_before_the_pair", RECFLAT_PATH, recflat_banner, {"IN.MOT", "--bad", "/10", "--start=0"},
                unknown("--bad")),
        // A run with a long option is never the help text: a make rule
        // whose file variable is empty fails instead of writing the help
        // into its target.
        refused("no_input_name_with_an_option", RECFLAT_PATH, recflat_banner, {"--overlap=error"},
                console("テキストファイルの指定がない\n")),
        refused("an_unknown_option_alone", RECFLAT_PATH, recflat_banner, {"--helpx"}, unknown("--helpx")),
        refused("no_image_name_with_an_option", IMGCAST_PATH, imgcast_banner, {"--srec"},
                console("入力ﾌｧｲﾙが指定してない")),
        refused("no_image_name_for_two_lanes", LANEFORK_PATH, lanefork_banner, {"--lanes=2"}, too_few_names),
        refused("one_lane_short_of_two", LANEKNIT_PATH, laneknit_banner, {"IN.MOT", "--lanes=2"}, too_few_names),
        refused("no_image_name_for_four_lanes", LANEKNIT_PATH, laneknit_banner, {"--lanes=4", "A", "B", "C", "D"},
                too_few_names),
        refused("lanes_refused_before_the_names", LANEFORK_PATH, lanefork_banner, {"--lanes=9"}, bad_value("--lanes=9")),
        refused("an_unknown_option_alone_for_the_delete", HUSHRM_PATH, "", {"--dry"}, unknown("--dry")),
        {"a_dry_run_alone_shows_the_help", HUSHRM_PATH, {}, {"--dry-run"}, 0,
         console(kit::testing::hushrm_banner + kit::testing::hushrm_help), "", {}},
        // An S3 record holds 250 data bytes at most.
        refused("srec_record_size_past_250", IMGCAST_PATH, imgcast_banner, {"IN.MOT", "--srec", "--record-size=251"},
                bad_value("--record-size=251")),
        refused("srec_after_a_record_size_past_250", IMGCAST_PATH, imgcast_banner,
                {"--record-size=255", "IN.MOT", "--srec"}, bad_value("--record-size=255")),
        // ---- imgcast ----
        imgcast_case("records_of_32_bytes", image_300, {"--record-size=32"}, 0, ihex_records(image_300, 0, 32)),
        imgcast_case("records_of_one_byte", ten, {"--record-size=1"}, 0, ihex_records(ten, 0, 1)),
        imgcast_case("records_of_32_across_64_kib", image_300.substr(0, 64), {"/FFF0", "--record-size=0x20"}, 0xFFF0,
                     crlf(ihex_line(0xFFF0, 0, image_300.substr(0, 16))) + crlf(ihex_address_line(4, 1)) +
                         crlf(ihex_line(0x0000, 0, image_300.substr(16, 16))) +
                         crlf(ihex_line(0x0010, 0, image_300.substr(32, 32))) + crlf(ihex_end_line)),
        imgcast_case("entry_before_the_end", ten, {"--entry=12345678"}, 0,
                     ihex_records(ten, 0, 16, ihex_line(0, 5, "\x12\x34\x56\x78"))),
        imgcast_case("srec_s1_up_to_ffff", image_300.substr(0, 32), {"/FFE0", "--srec"}, 0xFFE0,
                     srec_records(1, image_300.substr(0, 32), 0xFFE0, 0)),
        imgcast_case("srec_s2_from_10000", image_300.substr(0, 32), {"/FFE1", "--srec"}, 0xFFE1,
                     srec_records(2, image_300.substr(0, 32), 0xFFE1, 0)),
        imgcast_case("srec_s2_up_to_ffffff", image_300.substr(0, 32), {"/FFFFE0", "--srec"}, 0xFFFFE0,
                     srec_records(2, image_300.substr(0, 32), 0xFFFFE0, 0)),
        imgcast_case("srec_s3_from_1000000", image_300.substr(0, 32), {"--srec", "/FFFFE1", "--entry=0x8000"},
                     0xFFFFE1, srec_records(3, image_300.substr(0, 32), 0xFFFFE1, 0x8000)),
        // The type holds the entry address too: it is never cut to fit.
        imgcast_case("srec_type_holds_the_entry", image_300.substr(0, 32), {"/8000", "--srec", "--entry=08000210"},
                     0x8000, srec_records(3, image_300.substr(0, 32), 0x8000, 0x08000210)),
        imgcast_case("srec_s2_for_an_entry_past_ffff", ten, {"--srec", "--entry=10000"}, 0,
                     srec_records(2, ten, 0, 0x10000)),
        imgcast_case("srec_records_of_250", image_300, {"--srec", "--record-size=250"}, 0,
                     srec_records(1, image_300, 0, 0, 250)),
        // ---- lanefork and laneknit ----
        {"four_lanes_of_ten_bytes", LANEFORK_PATH, {{"IN.BIN", ten}}, {"--lanes=4", "IN.BIN", "U1", "U2", "U3", "U4"},
         0, "", lanefork_banner + lane_lines({3, 3, 2, 2}),
         {{"IN.BIN", ten},
          {"U1", lane_of(ten, 0, 4)},
          {"U2", lane_of(ten, 1, 4)},
          {"U3", lane_of(ten, 2, 4)},
          {"U4", lane_of(ten, 3, 4)}}},
        {"two_lanes_named_as_ever", LANEFORK_PATH, {{"IN.BIN", ten}}, {"IN.BIN", "--lanes=2"}, 0, "",
         lanefork_banner + lanefork_summary(5, 5),
         {{"IN.BIN", ten}, {"IN.EVN", lane_of(ten, 0, 2)}, {"IN.ODD", lane_of(ten, 1, 2)}}},
        {"three_lanes_too_few_names", LANEFORK_PATH, {{"IN.BIN", ten}}, {"--lanes=3", "IN.BIN", "A", "B"}, 1, "",
         lanefork_banner + too_few_names, {{"IN.BIN", ten}}},
        {"a_lane_that_is_the_image", LANEFORK_PATH, {{"IN.BIN", ten}}, {"--lanes=3", "IN.BIN", "A", "IN.BIN", "C"}, 1,
         "", lanefork_banner + cannot_open("IN.BIN"), {{"IN.BIN", ten}}},
        {"two_lanes_one_file", LANEFORK_PATH, {{"IN.BIN", ten}}, {"--lanes=3", "IN.BIN", "A", "B", "A"}, 1, "",
         lanefork_banner + cannot_open("A"), {{"IN.BIN", ten}}},
        {"four_lanes_joined", LANEKNIT_PATH,
         {{"U1", lane_of(ten, 0, 4)}, {"U2", lane_of(ten, 1, 4)}, {"U3", lane_of(ten, 2, 4)}, {"U4", lane_of(ten, 3, 4)}},
         {"U1", "U2", "U3", "U4", "OUT.BIN", "--lanes=4"}, 0, "", laneknit_banner + laneknit_summary(2),
         {{"U1", lane_of(ten, 0, 4)},
          {"U2", lane_of(ten, 1, 4)},
          {"U3", lane_of(ten, 2, 4)},
          {"U4", lane_of(ten, 3, 4)},
          {"OUT.BIN", ten}}},
        // Lanes that differ by more: whole rounds, then one more with the
        // byte of each lane that still has one.
        {"uneven_lanes_joined", LANEKNIT_PATH, {{"A", "abcd"}, {"B", "x"}, {"C", "pq"}},
         {"--lanes=3", "A", "B", "C", "OUT.BIN"}, 0, "", laneknit_banner + laneknit_summary(1),
         {{"A", "abcd"}, {"B", "x"}, {"C", "pq"}, {"OUT.BIN", "axpbq"}}},
    };
}

// Keeps no state between cases; a case gets its own directory in the test body.
class long_option_run : public ::testing::TestWithParam<option_case> {};

TEST_P(long_option_run, makes_or_refuses_exactly_this)
{
    const option_case &c = GetParam();
    temp_dir dir;
    // The inputs must be in place before the run, the earlier OUT.BIN among them.
    for (const auto &[name, bytes] : c.inputs)
        dir.write(name, bytes);
    // EXPECT is used from here on, so a wrong status still shows the messages and files that came
    // with it.
    const tool_result r = dir.run(c.exe, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Collects whatever the directory holds now, not just the names expected. A stray temporary
    // file therefore fails the comparison just as a missing or changed one does.
    std::map<std::string, std::string> files;
    for (const std::string &name : dir.names())
        files[name] = dir.read(name);
    EXPECT_EQ(files, c.files);
}

// Each row runs as a test of its own, so one case can be picked by its name.
INSTANTIATE_TEST_SUITE_P(options, long_option_run, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// What a dry run would delete, in every directory its patterns name, each
// name with the directory part as the pattern gave it; nothing goes.
TEST(hushrm_dry_run, lists_what_it_would_delete_across_directories)
{
    temp_dir dir;
    dir.write("ROM.TMP", "a");
    dir.write("KEEP.BIN", "b");
    // The directory must exist before the file inside it is written.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/OLD.TMP", "c");
    // Three kinds of pattern: no directory, a directory with a backslash, and a directory that
    // does not exist. The last must add nothing and must not turn the run into a failure.
    const tool_result r = dir.run(HUSHRM_PATH, {"--dry-run", "*.TMP", "sub\\*.TMP", "none/*.TMP"});
    EXPECT_EQ(r.status, 0);
    // The names come in the order of the patterns, and the backslash is kept as it was typed, on
    // any host.
    EXPECT_EQ(r.out, "ROM.TMP" + host_line_end + "sub\\OLD.TMP" + host_line_end);
    EXPECT_EQ(r.err, "");
    // names() shows the subdirectory but not what is in it, so the file there is checked by
    // reading it.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"KEEP.BIN", "ROM.TMP", "sub"}));
    EXPECT_EQ(dir.read("sub/OLD.TMP"), "c");
}

// Nor does it show what the delete would leave: a read-only file and a
// directory that match.
TEST(hushrm_dry_run, leaves_out_what_the_delete_leaves)
{
    temp_dir dir;
    dir.write("ROM.TMP", "a");
    dir.write("LOCKED.TMP", "b");
    // Asserted, because a file that stayed writable would rightly be listed and make the check
    // below fail for the wrong reason.
    ASSERT_TRUE(kit::testing::make_read_only(dir / "LOCKED.TMP"));
    // A directory whose name fits the pattern, to show that a match by name alone is not enough to
    // be listed.
    std::filesystem::create_directory(dir.path() / "SUB.TMP");
    const tool_result r = dir.run(HUSHRM_PATH, {"--dry-run", "*.TMP"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ROM.TMP" + host_line_end);
    EXPECT_EQ(r.err, "");
}

// The list is the run's answer: one that cannot be written, to a full disk
// or to a reader that has gone, is a failed write.
TEST(hushrm_dry_run, fails_where_its_list_cannot_be_written)
{
    temp_dir dir;
    dir.write("ROM.TMP", "a");
    // Only the full device is tied to POSIX hosts; the reader that has gone is tried on all of
    // them.
    if (kit::testing::applies_here(on_host::posix)) {
        const tool_result full =
            dir.run(HUSHRM_PATH, {"--dry-run", "*.TMP"}, kit::testing::stdout_to(kit::testing::full_device()));
        // A status of 0 would let a calling script take a cut list for a complete one.
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, crlf("write error\n"));
    }
    kit::testing::run_options gone;
    // The tool starts with nobody left to read its standard output, so the failure has to show in
    // the status and on standard error.
    gone.stdout_reader_gone = true;
    const tool_result r = dir.run(HUSHRM_PATH, {"--dry-run", "*.TMP"}, gone);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, crlf("write error\n"));
    // Even a failed dry run deletes nothing.
    EXPECT_EQ(dir.read("ROM.TMP"), "a");
}

// An image whose size is not known before it is read gets S3 records.
TEST(imgcast_srec, from_a_pipe_writes_s3)
{
    KIT_ONLY_ON(on_host::posix);
    temp_dir dir;
    // The pipe delivers the same ten bytes that other cases read from a file.
    pipe_input pipe(dir, "PIPE", {ten});
    const tool_result r = dir.run(IMGCAST_PATH, {"PIPE", "OUT.S28", "--srec"});
    EXPECT_EQ(r.status, 0);
    // From a regular file ten bytes at address 0 would be S1 records. The type has to be settled
    // before the first record is written, when the length of a pipe is still unknown, so the
    // widest is expected, with its S7 end record.
    EXPECT_EQ(dir.read("OUT.S28"), srec_records(3, ten, 0, 0));
}

// Records that rise need no output that can seek: a byte below --start is
// refused as it is on a regular file, also on a device.
TEST(recflat_start, refuses_rising_records_below_it_on_a_device)
{
    KIT_ONLY_ON(on_host::posix);
    temp_dir dir;
    // The records rise and the lowest byte is at 0x10, so --start=11, read as hexadecimal, leaves
    // exactly that byte below the window.
    dir.write("IN.MOT", srec_file({{0x10, r16}, {0x40, s16}}));
    const tool_result r = dir.run(RECFLAT_PATH, {"IN.MOT", "/dev/null", "--start=11"});
    EXPECT_EQ(r.status, 1);
    // The format line is there, unlike in the refusals of the table that come before any file is
    // opened: this one needs the first record's address.
    EXPECT_EQ(r.out, says_srec);
    EXPECT_EQ(r.err, recflat_banner + outside("00000010"));
}

// objcopy, where installed, reads the S-records back to the image and
// fills a gap as --fill does.
TEST(long_options_oracle, objcopy_agrees)
{
    KIT_ONLY_ON(on_host::posix);
    // The shell returns a nonzero status where the program is not found; the test is then skipped,
    // not failed.
    if (std::system("objcopy --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "objcopy is not installed";
    temp_dir dir;
    dir.write("IMAGE.BIN", image_300);
    // Three records of 100 bytes from 0x12340, the last byte at 0x1246B, which takes S2 addresses.
    // Asserted, since objcopy needs the file.
    ASSERT_EQ(dir.run(IMGCAST_PATH, {"IMAGE.BIN", "IMAGE.S19", "/12340", "--srec", "--record-size=100"}).status, 0);
    const std::string to_binary = "cd '" + dir.path().string() + "' && objcopy -I srec -O binary IMAGE.S19 BACK.BIN";
    ASSERT_EQ(std::system(to_binary.c_str()), 0);
    // Binary output from objcopy begins at the lowest address in the records, so the 0x12340 bytes
    // below the image do not appear and the two files can be compared directly.
    EXPECT_EQ(dir.read("BACK.BIN"), image_300);

    // The records cover 0x100 to 0x10F and 0x180 to 0x18F, which leaves 112 bytes to fill in an
    // image of 144.
    dir.write("GAPS.MOT", srec_file({{0x100, r16}, {0x180, s16}}));
    ASSERT_EQ(dir.run(RECFLAT_PATH, {"GAPS.MOT", "KIT.BIN", "--fill=0x3C"}).status, 0);
    const std::string gap_fill =
        "cd '" + dir.path().string() + "' && objcopy -I srec -O binary --gap-fill=0x3C GAPS.MOT PEER.BIN";
    ASSERT_EQ(std::system(gap_fill.c_str()), 0);
    // Both programs start at the lowest record, so their files must agree in length as well as in
    // the filled gap.
    EXPECT_EQ(dir.read("KIT.BIN"), dir.read("PEER.BIN"));
}

}  // namespace
