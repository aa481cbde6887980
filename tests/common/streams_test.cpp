/*
 * Checks the buffered streams by comparing exact bytes, mostly through real files. Text mode turns
 * CR LF into LF and ends at 0x1A when reading, and writes LF as CR LF; binary mode passes the
 * bytes as they are. Many inputs are sized around the buffer length, so that a line end, a held CR
 * or a write meets the end of a buffer. Tests of failures and of ending run in a child process,
 * since the streams may end the process there, and the parent then checks status, standard streams
 * and files.
 */
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "run_tool.hpp"
#include "text/sjis_text.hpp"
#include "stream_helpers.hpp"

namespace {

using kit::stream_mode;
using kit::testing::open_fd;
using kit::testing::read_rest;
using kit::testing::same_bytes;
using kit::testing::temp_dir;

constexpr std::size_t buf = kit::input::buffer_size;
static_assert(kit::output::buffer_size == buf);

std::string xs(std::size_t n, char c = 'x') { return std::string(n, c); }

// ---- reading ----

enum class reader { read, read_line, available };

std::string read_file_through(const temp_dir &dir, const std::string &bytes, stream_mode mode,
                              reader how)
{
    dir.write("in", bytes);
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), mode);
    std::string all;
    if (how == reader::read) {
        all = read_rest(s);
    } else if (how == reader::read_line) {
        std::vector<char> line(777);
        while (std::size_t n = s.read_line(line.data(), line.size()))
            all.append(line.data(), n);
    } else {
        const unsigned char *p = nullptr;
        // available() lends a pointer to bytes and does not use them up; without skip() the same
        // bytes would come again and the loop would not end.
        while (std::size_t n = s.available(p)) {
            all.append(reinterpret_cast<const char *>(p), n);
            s.skip(n);
        }
    }
    char more;
    EXPECT_EQ(s.read(&more, 1), 0u) << "the end stays the end";
    return all;
}

struct text_read_case {
    const char *name;
    std::string input;
    std::string text;  // what text mode delivers
};

void PrintTo(const text_read_case &c, std::ostream *os) { *os << c.name; }

class text_read_test : public ::testing::TestWithParam<text_read_case> {};

TEST_P(text_read_test, text_mode_delivers_dos_text)
{
    const text_read_case &c = GetParam();
    temp_dir dir;
    for (reader how : {reader::read, reader::read_line}) {
        SCOPED_TRACE(int(how));
        EXPECT_TRUE(same_bytes(read_file_through(dir, c.input, stream_mode::text, how), c.text));
    }
}

TEST_P(text_read_test, binary_mode_passes_every_byte)
{
    const text_read_case &c = GetParam();
    temp_dir dir;
    for (reader how : {reader::read, reader::available}) {
        SCOPED_TRACE(int(how));
        EXPECT_TRUE(same_bytes(read_file_through(dir, c.input, stream_mode::binary, how), c.input));
    }
}

std::string repeat(const std::string &s, std::size_t n)
{
    std::string r;
    for (std::size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

// Only a CR directly before LF is dropped, so CR CR LF leaves CR LF and a lone CR stays. A CR in
// the last place of a fill cannot be judged until the next byte is known, hence the held_cr cases.
// Literals are split after 0x1A because the hex escape would take in a following c or a; the nul
// case gives its length, since a plain literal would end at the NUL.
const text_read_case text_read_cases[] = {
    {"empty", "", ""},
    {"crlf", "a\r\nb\r\n", "a\nb\n"},
    {"lone_cr", "a\rb", "a\rb"},
    {"cr_last", "a\r", "a\r"},
    {"cr_cr_lf", "\r\r\n", "\r\n"},
    {"lf_cr", "\n\r", "\n\r"},
    {"cr_before_ctrl_z", "a\r\x1A", "a\r"},
    {"ctrl_z_ends", "ab\x1A" "cd\r\n", "ab"},
    {"ctrl_z_first", "\x1A" "ab", ""},
    {"nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    // byte 65535 is CR, byte 65536 its LF: the pair straddles two fills
    {"crlf_straddles_fill", xs(buf - 1) + "\r\ny", xs(buf - 1) + "\ny"},
    {"cr_last_of_full_fill", xs(buf - 1) + "\r", xs(buf - 1) + "\r"},
    {"held_cr_then_ctrl_z", xs(buf - 1) + "\r\x1A" "z", xs(buf - 1) + "\r"},
    {"held_cr_then_cr_lf", xs(buf - 1) + "\r\r\n", xs(buf - 1) + "\r\n"},
    {"held_cr_then_lone_cr", xs(buf - 1) + "\rq\r", xs(buf - 1) + "\rq\r"},
    // the second fill takes one byte less after a held CR; this pattern puts
    // a CR at the end of the second fill as well
    {"crlf_every_fill", repeat("a\r\n", 50000), repeat("a\n", 50000)},
    {"ctrl_z_at_second_fill", xs(buf) + "\x1A" "tail", xs(buf)},
    {"ctrl_z_deep", xs(70000) + "\x1A" + xs(70000, 'y'), xs(70000)},
};

INSTANTIATE_TEST_SUITE_P(inputs, text_read_test, ::testing::ValuesIn(text_read_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(stream_read, nothing_after_ctrl_z_is_taken_from_the_file)
{
    kit::host::descriptor p[2];
    // Reads that never wait, so that a read past the 0x1A fails instead of
    // waiting.
    ASSERT_TRUE(kit::testing::make_pipe(p, true));
    auto put = [&](std::string_view bytes) {
        return kit::host::write_all(p[1], reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), false);
    };
    ASSERT_EQ(put("ab\x1A"), kit::host::write_outcome::done);
    kit::input s;
    s.attach(p[0], stream_mode::text);
    char got[16];
    // The room is 16 bytes, yet the read returns 2 and does not try for more: the 0x1A is already
    // in hand and ends the input.
    ASSERT_EQ(s.read(got, sizeof got), 2u);
    EXPECT_EQ(std::string(got, 2), "ab");
    // Bytes that come later are never read: a further read would find them.
    ASSERT_EQ(put("cd"), kit::host::write_outcome::done);
    EXPECT_EQ(s.read(got, sizeof got), 0u);
    // Read past the stream, straight from the pipe: the two bytes are still there, so the stream
    // left them alone.
    ASSERT_EQ(kit::host::read_some(p[0], got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "cd");
    kit::host::close(p[1]);
}

TEST(stream_read, rewind_starts_again_after_ctrl_z_and_mid_buffer)
{
    temp_dir dir;
    dir.write("z", "ab\x1A" "cd");
    const std::string big = kit::testing::random_bytes(3 * buf + 7);
    dir.write("big", big);

    kit::input s;
    s.attach(open_fd(dir / "z", O_RDONLY), stream_mode::text);
    EXPECT_EQ(read_rest(s), "ab");
    // The 0x1A has ended the stream, and rewind() must clear that end as well, or the second
    // reading would be empty.
    s.rewind();
    EXPECT_EQ(read_rest(s), "ab");

    kit::input b;
    b.attach(open_fd(dir / "big", O_RDONLY), stream_mode::binary);
    // Reading 100 bytes beyond one buffer puts the stream in its second fill, so rewind() has to
    // go back to the file's start; resetting the place in the buffer would not do.
    std::string head(buf + 100, '\0');
    ASSERT_EQ(b.read(head.data(), head.size()), head.size());
    b.rewind();
    EXPECT_TRUE(same_bytes(read_rest(b), big));
}

TEST(stream_read_line, reads_as_fgets_does)
{
    struct line_case {
        std::string input;
        std::size_t cap;
        std::vector<std::string> lines;
    };
    // The cap counts the closing NUL, so 4 gives at most three bytes: abcdefgh and its LF come as
    // abc, def and gh with LF. After abc the LF no longer fits and is a piece of its own.
    const line_case cases[] = {
        {"one\ntwo\n", 64, {"one\n", "two\n"}},
        {"one\nlast", 64, {"one\n", "last"}},
        {"abcdefgh\n", 4, {"abc", "def", "gh\n"}},
        {"abc\n", 4, {"abc", "\n"}},
        {"\n\n", 2, {"\n", "\n"}},
        {"a\r\nb\r\n", 64, {"a\n", "b\n"}},
        {"", 64, {}},
        {xs(70000) + "\nz", 100000, {xs(70000) + "\n", "z"}},
    };
    temp_dir dir;
    for (const line_case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input.substr(0, 20)));
        dir.write("in", c.input);
        kit::input s;
        s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
        std::vector<std::string> got;
        // Filled with a value other than zero, so that a NUL found below was put there by
        // read_line().
        std::vector<char> line(c.cap, '\x55');
        while (std::size_t n = s.read_line(line.data(), c.cap)) {
            ASSERT_LT(n, c.cap);
            EXPECT_EQ(line[n], '\0');
            got.emplace_back(line.data(), n);
        }
        EXPECT_EQ(line[0], '\0') << "the end stores an empty string";
        EXPECT_EQ(got, c.lines);
    }
}

TEST(stream_read_line, a_one_byte_buffer_holds_only_the_nul)
{
    temp_dir dir;
    dir.write("in", "abc");
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    char line[1] = {'\x55'};
    // Neither this call nor the one with cap 0 may use up input: a zero here means no room, not
    // the end, and the whole file is still there for read_rest().
    EXPECT_EQ(s.read_line(line, 1), 0u);
    EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(s.read_line(line, 0), 0u);
    EXPECT_EQ(read_rest(s), "abc");
}

// next_line() against read_line(): the same lines, whatever the cap, the
// fill boundaries and the line ends.
std::vector<std::string> lines_by_read_line(const temp_dir &dir, std::size_t cap)
{
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    std::vector<std::string> lines;
    std::vector<char> line(cap);
    while (std::size_t n = s.read_line(line.data(), cap))
        lines.emplace_back(line.data(), n);
    return lines;
}

// next_line() points into the stream's own buffer where it can and uses the spare where a line has
// to be put together. Comparing the pointers tells the two apart, and copied receives the count of
// the latter.
std::vector<std::string> lines_by_next_line(const temp_dir &dir, std::size_t cap, std::size_t *copied)
{
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    std::vector<std::string> lines;
    std::vector<char> spare(cap, '\x55');
    kit::text_line line;
    *copied = 0;
    while (s.next_line(line, spare.data(), cap)) {
        EXPECT_GT(line.size, 0u);
        EXPECT_LT(line.size, cap);
        if (line.data == spare.data())
            ++*copied;
        // The line is rebuilt from its parts, and the sizes must agree: abc with CR LF has the
        // parts abc and an LF and the size 4, so the dropped CR is not counted. The text is
        // copied, since the next call may reuse the memory.
        std::string text(line.before_lf());
        if (line.has_lf())
            text += '\n';
        EXPECT_EQ(text.size(), line.size);
        lines.push_back(text);
    }
    char more;
    EXPECT_EQ(s.read(&more, 1), 0u) << "the end stays the end";
    return lines;
}

TEST(stream_next_line, sees_the_lines_that_read_line_stores)
{
    std::vector<std::string> inputs;
    for (const text_read_case &c : text_read_cases)
        inputs.push_back(c.input);
    inputs.push_back("one\r\ntwo\nthree\r\r\nfour\rfive\r\n\r\n\n");
    inputs.push_back(repeat("S113000000112233445566778899AABBCCDDEEFF00\r\n", 4000));
    inputs.push_back(repeat("abc\n", 30000) + "no end");
    // A CR LF whose LF is exactly where a piece of cap - 1 bytes would end.
    inputs.push_back(xs(5) + "\r\n" + xs(6) + "\r\n" + xs(7) + "\n" + xs(20) + "\r\n");
    // Here CR LF takes the last two places of the first fill, so the line ends exactly with it.
    inputs.push_back(xs(buf - 2) + "\r\n" + "tail\r\n");
    // The first CR LF ends one byte before the fill does; the next CR is its last byte and its LF
    // opens the second fill, so a line that is nothing but a line end is split.
    inputs.push_back(xs(buf - 3) + "\r\n\r\n" + "tail");
    temp_dir dir;
    for (const std::string &input : inputs) {
        dir.write("in", input);
        for (std::size_t cap : {2u, 3u, 4u, 7u, 8u, 64u, 1024u, 100000u}) {
            SCOPED_TRACE(::testing::PrintToString(input.substr(0, 16)) + " cap " + std::to_string(cap));
            std::size_t copied = 0;
            EXPECT_EQ(lines_by_next_line(dir, cap, &copied), lines_by_read_line(dir, cap));
        }
    }
}

TEST(stream_next_line, copies_only_a_line_that_straddles_two_fills)
{
    temp_dir dir;
    // 40-byte lines with CR LF: a fill never ends between two lines, so
    // one line runs across each of the three fill boundaries.
    const std::string line = xs(38, 'h') + "\r\n";
    // The file is 200000 bytes, and 200000 / 65536 is 3 in whole numbers, the count expected
    // below.
    dir.write("in", repeat(line, 5000));
    std::size_t copied = 0;
    const std::vector<std::string> lines = lines_by_next_line(dir, 1024, &copied);
    EXPECT_EQ(lines, std::vector<std::string>(5000, xs(38, 'h') + "\n"));
    EXPECT_EQ(copied, 5000u * 40 / buf) << "one a fill boundary";
}

TEST(stream_rewind, a_text_file_that_fits_in_one_fill_is_read_once)
{
    temp_dir dir;
    dir.write("in", "first\r\nsecond\r\n");
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    EXPECT_EQ(read_rest(s), "first\nsecond\n");
    // Changed under the stream: a second read would show it.
    dir.write("in", "other\r\n");
    s.rewind();
    EXPECT_EQ(read_rest(s), "first\nsecond\n");

    // Larger than one fill: read again from the start.
    const std::string big = repeat("0123456789\r\n", 6000);
    // 72000 bytes are more than one fill of 65536. The 100 bytes read before rewind() leave the
    // stream inside its first fill, and the reading after it must still give the file from its
    // start and on through the second fill.
    dir.write("big", big);
    kit::input b;
    b.attach(open_fd(dir / "big", O_RDONLY), stream_mode::text);
    std::string first(100, '\0');
    ASSERT_EQ(b.read(first.data(), first.size()), first.size());
    b.rewind();
    EXPECT_TRUE(same_bytes(read_rest(b), repeat("0123456789\n", 6000)));
}

// Without a run set up, a read that fails still ends the process there,
// status 1: no caller goes on past it.
TEST(stream_read, a_read_error_ends_the_input)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [] {
        kit::input s;
        s.attach(kit::testing::open_failing_input(), stream_mode::binary);
        char got[16];
        s.read(got, sizeof got);
        // Reached only if the failed read returns; the status 2 would then show instead of 1.
        kit::host::end_process(2);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

// ---- writing ----

struct write_case {
    const char *name;
    std::function<void(kit::output &)> op;
    std::string text;    // what text mode writes
    std::string binary;  // what binary mode writes
};

// Puts a CR before each LF without looking at what stands before it, so a CR LF already in the
// data, as random bytes may hold, becomes CR CR LF, which the text stream is expected to write
// too.
std::string to_crlf(const std::string &s)
{
    std::string r;
    for (char c : s) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// This and noise must stay above the case list: objects of one source file at namespace scope are
// initialized in order of definition, and the list uses both to build its expected texts.
const std::string lines = repeat("0123456789abcde\n", 20000);  // 320000 bytes
const std::string noise = kit::testing::random_bytes(2 * buf + 3, 7);

const write_case write_cases[] = {
    {"write", [](kit::output &s) { s.write("a\nb\n\n"); }, "a\r\nb\r\n\r\n", "a\nb\n\n"},
    // an empty string_view holds a null pointer
    {"write_empty",
     [](kit::output &s) {
         s.write(std::string_view{});
         s.write("", 0);
     },
     "",
     ""},
    {"put",
     [](kit::output &s) {
         for (unsigned char c : {'q', '\n', '\r', '\x1A'})
             s.put(c);
     },
     "q\r\n\r\x1A",
     "q\n\r\x1A"},
    {"fill_lf", [](kit::output &s) { s.fill('\n', 3); }, "\r\n\r\n\r\n", "\n\n\n"},
    {"fill_none", [](kit::output &s) { s.fill('A', 0); }, "", ""},
    {"fill_large",
     [](kit::output &s) {
         s.put('a');
         s.fill(0xFF, 3 * buf + 5);
         s.put('z');
     },
     "a" + xs(3 * buf + 5, '\xFF') + "z",
     "a" + xs(3 * buf + 5, '\xFF') + "z"},
    // a write larger than the buffer, behind bytes already buffered
    {"write_large",
     [](kit::output &s) {
         s.write("ab");
         s.write(noise);
         s.write("cd");
     },
     to_crlf("ab" + noise + "cd"),
     "ab" + noise + "cd"},
    {"write_many_lines", [](kit::output &s) { s.write(lines); }, to_crlf(lines), lines},
    {"buffer_exactly",
     [](kit::output &s) {
         // In text mode the CR takes the last place of the buffer and the LF goes to the next one;
         // in binary mode the LF fills the buffer exactly and the y bytes fill another.
         s.write(xs(buf - 1));
         s.write("\n");
         s.write(xs(buf, 'y'));
     },
     xs(buf - 1) + "\r\n" + xs(buf, 'y'),
     xs(buf - 1) + "\n" + xs(buf, 'y')},
    // Bytes stored as they go out, CR LF included where the stream is text:
    // in place, or through the spare where they would meet the buffer's end.
    {"room_for_and_commit",
     [](kit::output &s) {
         const bool text = s.is_text();
         for (int i = 0; i < 5000; ++i) {
             // 40 is only an upper bound. What counts is the length given to commit(): 37 digits
             // with CR LF make 39 bytes, with LF alone 38. The line end is chosen by hand, since
             // bytes stored this way are not converted.
             unsigned char *p = s.room_for(40);
             std::memcpy(p, "0123456789012345678901234567890123456", 37);
             std::memcpy(p + 37, text ? "\r\n" : "\n", text ? 2 : 1);
             s.commit(text ? 39 : 38);
         }
     },
     repeat("0123456789012345678901234567890123456\r\n", 5000),
     repeat("0123456789012345678901234567890123456\n", 5000)},
    {"commit_after_fill",
     [](kit::output &s) {
         s.write(xs(buf - 3));
         // Three places are left in the buffer and four are asked for. The bytes are stored first,
         // then commit_after_fill() puts five dashes before them, so the file gets the dashes and
         // then data.
         std::memcpy(s.room_for(4), "data", 4);
         s.commit_after_fill('-', 5, 4);
         std::memcpy(s.room_for(4), "more", 4);
         s.commit_after_fill('+', 2, 4);
     },
     xs(buf - 3) + "-----data++more",
     xs(buf - 3) + "-----data++more"},
};

void PrintTo(const write_case &c, std::ostream *os) { *os << c.name; }

class write_test : public ::testing::TestWithParam<write_case> {};

std::string written_by(const write_case &c, stream_mode mode)
{
    temp_dir dir;
    kit::output s;
    s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC), mode);
    c.op(s);
    // The close must come before the file is read, as it writes out what is still buffered;
    // afterwards the stream has given up its descriptor.
    s.close();
    EXPECT_LT(s.fd(), 0);
    return dir.read("out");
}

TEST_P(write_test, text_mode_writes_crlf)
{
    EXPECT_TRUE(same_bytes(written_by(GetParam(), stream_mode::text), GetParam().text));
}

TEST_P(write_test, binary_mode_writes_unchanged)
{
    EXPECT_TRUE(same_bytes(written_by(GetParam(), stream_mode::binary), GetParam().binary));
}

INSTANTIATE_TEST_SUITE_P(ops, write_test, ::testing::ValuesIn(write_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A console's texts, always in text mode.
TEST(console_print, writes_the_parts_in_order_with_crlf)
{
    temp_dir dir;
    kit::console s;
    s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC));
    s.print({"x\n", "", "y", "\n"});
    s.print_ascii("\r\t\r0100");
    // The two prints before take 13 bytes as written, so this brings the total to buf - 6; the
    // following 8-byte text then runs across the buf mark.
    s.print({xs(buf - 3 - 16)});
    s.print_ascii("\r\t\r10000");
    s.print_ascii("\r\t\r10100");
    s.close();
    EXPECT_TRUE(same_bytes(dir.read("out"), "x\r\ny\r\n\r\t\r0100" + xs(buf - 3 - 16) + "\r\t\r10000\r\t\r10100"));
}

// A binary output writes whole buffers out, each when the first byte past
// it comes, however the bytes came: what reaches the file before a failure
// is a whole number of buffers.
TEST(stream_write, binary_outputs_write_out_whole_buffers)
{
    temp_dir dir;
    kit::output s;
    s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary);
    s.write(xs(buf - 16));
    std::memcpy(s.room_for(16), "0123456789ABCDEF", 16);
    s.commit(16);
    // Exactly buf bytes are in, and the file is still empty: a full buffer waits for the first
    // byte past it.
    EXPECT_EQ(dir.read("out"), "");
    s.write(xs(buf - 10));
    // The total is now 2 * buf - 10, and these 16 bytes bring it to 2 * buf + 6: two buffers are
    // in the file and 6 bytes are held. After the next 2 * buf there are again 6 held, until
    // close() writes them.
    std::memcpy(s.room_for(16), "0123456789ABCDEF", 16);
    s.commit(16);
    EXPECT_EQ(dir.read("out").size(), 2 * buf);
    s.write(xs(2 * buf));
    EXPECT_EQ(dir.read("out").size(), 4 * buf);
    s.close();
    EXPECT_EQ(dir.read("out").size(), 4 * buf + 6);
}

// Every way of writing meets the full disk: the data output ends the run
// where the write-out fails, and nothing after it is written.
struct write_fault_case {
    const char *name;
    std::function<void(kit::output &)> op;
};

void PrintTo(const write_fault_case &c, std::ostream *os) { *os << c.name; }

class write_fault_test : public ::testing::TestWithParam<write_fault_case> {};

TEST_P(write_fault_test, ends_the_run_with_write_error)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::output s;
        s.attach(kit::testing::open_failing_output(), stream_mode::text);
        // An operation that returned would let the next line write its text and the run end with
        // status 0, so the checks below also show that the run stopped inside it.
        GetParam().op(s);
        kit::std_err.print({"not reached\n"});
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "write error\r\n");
}

// A stream holds bytes back, so each case has to force a write-out itself, by close(), flush() or
// more than one buffer of data. Filling exactly buf bytes is not enough: the write of y after it
// is what fails.
const write_fault_case write_fault_cases[] = {
    {"close_of_a_buffered_line",
     [](kit::output &s) {
         s.write("abc\n");
         s.close();
     }},
    {"flush",
     [](kit::output &s) {
         s.put('x');
         s.flush();
     }},
    {"write_larger_than_the_buffer", [](kit::output &s) { s.write(noise); }},
    {"fill", [](kit::output &s) { s.fill(0, 2 * buf); }},
    {"write_on_a_full_buffer",
     [](kit::output &s) {
         s.fill('x', buf);
         s.write("y");
     }},
    {"commit_past_the_buffer_end",
     [](kit::output &s) {
         s.fill('x', buf - 1);
         std::memcpy(s.room_for(4), "abc\n", 4);
         s.commit(4);
     }},
};

INSTANTIATE_TEST_SUITE_P(ops, write_fault_test, ::testing::ValuesIn(write_fault_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A console's write faults are let go: the run goes on to its status.
TEST(stream_write, a_console_write_fault_does_not_end_the_run)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::console s;
        s.attach(kit::testing::open_failing_output());
        s.print({noise});
        s.close();
        kit::std_err.print({"went on\n"});
        // Status 0 stands for a fault that was noticed, 2 for one that was missed, so the parent
        // checks both that the run went on and that write_failed() still answers after close().
        kit::exit_process(s.write_failed() ? 0 : 2);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "went on\r\n");
}

// ---- ending the process ----

TEST(stream_exit, a_write_fault_ends_the_process_after_writing_out_the_rest)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::output kept;
        kept.attach(open_fd(dir / "kept", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::text);
        // Registered, this stream is written out when the process ends, although nothing here
        // flushes or closes it; the failing one is not registered.
        kit::write_out_at_exit(kept);
        kept.write("kept\n");
        kit::std_out.print({"out\n"});
        kit::output full;
        full.attach(kit::testing::open_failing_output(), stream_mode::binary);
        full.write("x");
        full.flush();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "write error\r\n");
    EXPECT_EQ(r.out, "out\r\n");
    EXPECT_EQ(dir.read("kept"), "kept\r\n");
}

TEST(stream_exit, a_read_fault_ends_the_process)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [] {
        kit::init_console();
        kit::input s;
        s.attach(kit::testing::open_failing_input(), stream_mode::binary);
        char c;
        s.read(&c, 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "read error\r\n");
}

TEST(stream_exit, rewind_of_a_pipe_ends_the_process)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [] {
        kit::init_console();
        kit::host::descriptor p[2];
        // Status 98 keeps a failed setup apart from the status 1 that the test expects.
        if (!kit::testing::make_pipe(p))
            kit::exit_process(98);
        kit::input s;
        s.attach(p[0], stream_mode::text);
        // A pipe has no start to go back to, and rewind() reports that as a read fault even though
        // no byte was read before.
        s.rewind();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "read error\r\n");
}

TEST(stream_exit, exit_with_writes_outputs_then_the_message)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::std_err.print({"first\n"});
        kit::std_out.print({"out\n"});
        kit::output file;
        file.attach(open_fd(dir / "file", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary);
        kit::write_out_at_exit(file);
        file.write("data\n");
        kit::exit_with({"NAME", kit::text::cannot_open_tail}, 1);
    });
    EXPECT_EQ(r.status, 1);
    //  "first\nNAME がｵｰﾌﾟﾝできない\n"
    EXPECT_EQ(r.err,
              "first\r\nNAME \x82\xAA\xB5\xB0\xCC\xDF\xDD\x82\xC5\x82\xAB\x82\xC8\x82\xA2\r\n");
    EXPECT_EQ(r.out, "out\r\n");
    EXPECT_EQ(dir.read("file"), "data\n");
}

TEST(stream_exit, exit_process_writes_out_every_stream)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::std_err.print({"summary\n"});
        kit::std_out.print({"out\n"});
        kit::output file;
        file.attach(open_fd(dir / "file", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::text);
        kit::write_out_at_exit(file);
        // Two LFs in a text stream go out as CR LF twice; nothing here closes the stream, so
        // exit_process() has to write them out.
        file.fill('\n', 2);
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "summary\r\n");
    EXPECT_EQ(r.out, "out\r\n");
    EXPECT_EQ(dir.read("file"), "\r\n\r\n");
}

}  // namespace
