// Large buffers: a temporary file's bytes written out 1 MiB at a time, a
// regular input read 1 MiB at a time.  Neither may change a byte, an order
// or a message: a write-out that fails ends the run there, with "write
// error", and nothing after it.
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

constexpr std::size_t unseen = kit::output::unseen_buffer_size;
constexpr std::size_t fill = kit::input::buffer_size;

std::string piece(std::size_t n, char c) { return std::string(n, c); }

// ---- outputs written out 1 MiB at a time ----

// Two outputs written in turn, many buffers each, in every way a tool
// writes: each file gets its bytes whole and in order, and a flush leaves
// every byte so far in the file.
TEST(unseen_output, keeps_every_byte_of_two_outputs_in_order)
{
    temp_dir dir;
    const std::string a = kit::testing::random_bytes(3 * unseen + 123, 31);
    const std::string b = kit::testing::random_bytes(2 * unseen + 45, 32);
    kit::output out_a;
    kit::output out_b;
    out_a.attach(open_fd(dir / "a", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary, true);
    out_b.attach(open_fd(dir / "b", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary, true);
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
        if (!flushed && at_b > unseen + 5000) {  // one buffer of b written out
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

// A write-out that fails after 10 bytes (a file-size limit) ends the run
// at the call that makes it.
TEST(unseen_output, a_failed_write_out_ends_the_run_there)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX: a file-size limit fails the write";
#else
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        const rlimit limit = {unseen + 10, unseen + 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        kit::output s;
        s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC), stream_mode::binary, true);
        s.fill('x', unseen);
        s.fill('y', unseen);
        s.put('z');  // the full 'y' buffer is written out
        kit::std_err.print({"not reached\n"});
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "write error\r\n");
    EXPECT_TRUE(same_bytes(dir.read("out"), piece(unseen, 'x') + piece(10, 'y')));
#endif
}

// ---- inputs read 1 MiB at a time ----

// A regular file of many fills read in place, after a rewind in the middle
// of a fill, and beside a second one read in turn (as the lanes are): the
// same bytes every time.
TEST(large_fills, give_the_bytes_in_place_after_a_rewind_and_beside_another_input)
{
    temp_dir dir;
    const std::string a = kit::testing::random_bytes(5 * fill + 17, 33);
    const std::string b = kit::testing::random_bytes(3 * fill + 5, 34);
    dir.write("a", a);
    dir.write("b", b);
    kit::input in_a;
    kit::input in_b;
    in_a.attach(open_fd(dir / "a", O_RDONLY), stream_mode::binary);
    in_b.attach(open_fd(dir / "b", O_RDONLY), stream_mode::binary);

    std::string half(2 * fill + 99, '\0');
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
TEST(large_fills, give_text_lines_whole_across_the_fills)
{
    temp_dir dir;
    std::string text;
    std::string want;
    for (std::size_t line = 0; text.size() < 4 * fill; ++line) {
        const std::string body = piece(line % 2 == 0 ? 65535 : 40 + line % 7, static_cast<char>('a' + line % 26));
        text += body + "\r\n";
        want += body + "\n";
    }
    dir.write("in", text);
    kit::input s;
    s.attach(open_fd(dir / "in", O_RDONLY), stream_mode::text);
    EXPECT_TRUE(same_bytes(read_rest(s), want));
}

}  // namespace
