// The writer and reader threads: a named output's full buffers written
// out behind the run, a regular input's fills read ahead of it.  Neither
// may change a byte, an order or a message: a write that fails behind the
// run ends it at the next write, display or exit, with "write error", and
// nothing after it.
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "run_tool.hpp"
#include "stream_helpers.hpp"

namespace {

using kit::stream_mode;
using kit::testing::open_fd;
using kit::testing::read_rest;
using kit::testing::same_bytes;
using kit::testing::temp_dir;

constexpr std::size_t buf = kit::output::buffer_size;
// Full buffers before these go out on the run's own thread, fills before
// these are read there.
constexpr std::size_t behind = kit::output::behind_past / buf;
constexpr std::size_t ahead = kit::input::read_ahead_past / buf;

std::string piece(std::size_t n, char c) { return std::string(n, c); }

// ---- writes behind the run ----

// Two outputs written in turn, many buffers each, in every way a tool
// writes: each file gets its bytes whole and in order, and a flush leaves
// every byte so far in the file.
TEST(write_behind, keeps_every_byte_of_two_outputs_in_order)
{
    temp_dir dir;
    const std::string a = kit::testing::random_bytes((behind + 9) * buf + 123, 31);
    const std::string b = kit::testing::random_bytes((behind + 7) * buf + 45, 32);
    kit::output out_a;
    kit::output out_b;
    out_a.attach(open_fd(dir / "a", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary);
    out_b.attach(open_fd(dir / "b", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary);
    out_a.write_behind();
    out_b.write_behind();
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    bool flushed = false;
    for (int step = 0; at_a < a.size() || at_b < b.size(); ++step) {
        // a by write() and by room_for() and commit() in turn, b by write()
        const std::size_t k = std::min<std::size_t>(step % 2 == 0 ? 9000 : 4096, a.size() - at_a);
        if (step % 2 == 0) {
            out_a.write(a.data() + at_a, k);
        } else {
            std::memcpy(out_a.room_for(k), a.data() + at_a, k);
            out_a.commit(k);
        }
        at_a += k;
        const std::size_t m = std::min<std::size_t>(5000, b.size() - at_b);
        out_b.write(b.data() + at_b, m);
        at_b += m;
        if (!flushed && at_b > (behind + 2) * buf) {  // some of b went behind the run
            flushed = true;
            out_b.flush();
            EXPECT_TRUE(same_bytes(dir.read("b"), b.substr(0, at_b))) << "a flush writes out everything before it";
        }
    }
    EXPECT_TRUE(flushed);
    out_a.close();
    out_b.close();
    EXPECT_TRUE(same_bytes(dir.read("a"), a));
    EXPECT_TRUE(same_bytes(dir.read("b"), b));
}

// The first buffer to go behind fails after 10 bytes (a file-size
// limit): what the run does next meets the failure.
struct failure_case {
    const char *name;
    std::function<void(kit::output &)> next;
};

void PrintTo(const failure_case &c, std::ostream *os) { *os << c.name; }

class write_behind_failure : public ::testing::TestWithParam<failure_case> {};

TEST_P(write_behind_failure, ends_the_run_at_what_comes_next)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX: a file-size limit fails the write behind the run";
#else
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        const rlimit limit = {behind * buf + 10, behind * buf + 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        kit::output s;
        s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary);
        s.write_behind();
        s.fill('x', behind * buf);
        s.fill('y', buf);
        s.put('z');  // the full 'y' buffer goes behind
        GetParam().next(s);
        kit::std_err.print({"not reached\n"});
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "write error\r\n");
    EXPECT_TRUE(same_bytes(dir.read("out"), piece(behind * buf, 'x') + piece(10, 'y')));
#endif
}

const failure_case failure_cases[] = {
    {"next_buffer", [](kit::output &s) { s.fill('w', 6 * buf); }},
    {"close", [](kit::output &s) { s.close(); }},
    {"text_on_standard_output", [](kit::output &) { kit::std_out.print({"a text\n"}); }},
    {"exit_for_another_reason", [](kit::output &) { kit::exit_with("bad record\n", 1); }},
    {"exit_as_done", [](kit::output &) { kit::exit_process(0); }},
};

INSTANTIATE_TEST_SUITE_P(next, write_behind_failure, ::testing::ValuesIn(failure_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- reads ahead of the run ----

// A regular file of many fills read in place, after a rewind in the middle
// of the reads ahead, and beside a second one read in turn (as the lanes
// are): the same bytes every time.
TEST(read_ahead, gives_the_bytes_in_place_after_a_rewind_and_beside_another_input)
{
    temp_dir dir;
    const std::string a = kit::testing::random_bytes((ahead + 11) * buf + 17, 33);
    const std::string b = kit::testing::random_bytes((ahead + 6) * buf + 5, 34);
    dir.write("a", a);
    dir.write("b", b);
    kit::input in_a;
    kit::input in_b;
    in_a.attach(open_fd(dir / "a", O_RDONLY), stream_mode::binary);
    in_b.attach(open_fd(dir / "b", O_RDONLY), stream_mode::binary);

    std::string half(3 * buf + 99, '\0');  // three fills ahead of it in flight
    ASSERT_EQ(in_a.read(half.data(), half.size()), half.size());
    EXPECT_TRUE(same_bytes(half, a.substr(0, half.size())));
    in_a.rewind();

    std::string got_a;
    std::string got_b;
    const unsigned char *p = nullptr;
    for (bool more = true; more;) {
        more = false;
        if (std::size_t n = in_a.available(p)) {
            n = std::min<std::size_t>(n, 5000);
            got_a.append(reinterpret_cast<const char *>(p), n);
            in_a.skip(n);
            more = true;
        }
        char c[3000];
        if (std::size_t n = in_b.read(c, sizeof c)) {
            got_b.append(c, n);
            more = true;
        }
    }
    EXPECT_TRUE(same_bytes(got_a, a));
    EXPECT_TRUE(same_bytes(got_b, b));
}

// Lines of text over many fills, a CR LF across every fill's end.
TEST(read_ahead, gives_text_lines_whole_across_the_fills)
{
    temp_dir dir;
    std::string text;
    std::string want;
    for (std::size_t line = 0; text.size() < (ahead + 6) * buf; ++line) {
        const std::string body = piece(line % 2 == 0 ? buf - 1 : 40 + line % 7, static_cast<char>('a' + line % 26));
        text += body + "\r\n";
        want += body + "\n";
    }
    dir.write("in", text);
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    EXPECT_TRUE(same_bytes(read_rest(s), want));
}

}  // namespace
