/*
 * Checks byte for byte what the progress display writes to standard error, while a settable clock
 * decides which counts are due. A count that comes too early is held, and a settle, another text
 * on the stream or the end of the process draws it. With the normal clock and a redirected stream
 * nothing is drawn.
 */
#include "io/progress.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run_tool.hpp"
#include "stream_helpers.hpp"
#include "io/console.hpp"
#include "run/process.hpp"
#include "io/progress_testing.hpp"

namespace {

using kit::show_progress;
using kit::testing::temp_dir;

std::int64_t fake_now = 0;
std::int64_t fake_clock() { return fake_now; }

// Standard error goes to a file for the test, throttled as on a terminal.
class progress_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        fd_ = kit::testing::open_fd(dir_ / "err", O_WRONLY | O_CREAT | O_TRUNC);
        kit::std_err.attach(fd_);
        // The hook makes print() draw a held count first; without it, done would come before 0005
        // in the first test.
        kit::std_err.set_before_print(kit::settle_progress);
        fake_now = 0;
        kit::set_progress_clock_for_test(fake_clock);
    }
    void TearDown() override
    {
        // Clock and console are process-wide, so both are set back before the descriptor they were
        // using is closed.
        kit::set_progress_clock_for_test(nullptr);
        kit::init_console();
        kit::host::close(fd_);
    }
    std::string err()
    {
        kit::std_err.flush();
        return dir_.read("err");
    }
    void show_at(std::int64_t ms, std::int32_t count)
    {
        fake_now = ms;
        show_progress(count);
    }

    temp_dir dir_;
    kit::host::descriptor fd_ = kit::host::no_descriptor;
};

TEST_F(progress_test, throttles_and_draws_the_latest_before_other_text)
{
    // Counts are drawn at 1000 and again at 1033, 33 ms later; 1010, 1032 and 1040 come too early.
    // The 2 and 3 are replaced by 4, while 5 is held until print() draws it, which leaves
    // settle_progress() nothing.
    show_at(1000, 1);
    show_at(1010, 2);
    show_at(1032, 3);
    show_at(1033, 4);
    show_at(1040, 5);
    kit::std_err.print({"done\n"});
    kit::settle_progress();
    EXPECT_EQ(err(), "\r\t\r0001\r\t\r0004\r\t\r0005done\r\n");
}

TEST_F(progress_test, settle_draws_a_held_value_once)
{
    show_at(0, 0x10);
    show_at(1, 0x20);
    EXPECT_EQ(err(), "\r\t\r0010");
    kit::settle_progress();
    kit::settle_progress();
    EXPECT_EQ(err(), "\r\t\r0010\r\t\r0020");
}

// Standard error is a file here: the normal choice draws no display, and
// the other texts are written as ever.
TEST_F(progress_test, redirected_draws_no_display)
{
    kit::set_progress_clock_for_test(nullptr);
    show_progress(0);
    show_progress(0x1000);
    kit::std_err.print({"\rdone\n"});
    show_progress(0x12345);
    kit::settle_progress();
    EXPECT_EQ(err(), "\rdone\r\n");
}

TEST(progress_exit, the_held_value_is_drawn_before_the_process_ends)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [] {
        kit::init_console();
        fake_now = 0;
        kit::set_progress_clock_for_test(fake_clock);
        show_progress(1);
        // Both counts come at time 0, so 2 is held and is drawn by exit_process().
        show_progress(2);
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "\r\t\r0001\r\t\r0002");
}

TEST(progress_exit, redirected_nothing_is_drawn_at_the_end)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [] {
        kit::init_console();
        show_progress(1);
        show_progress(2);
        kit::std_err.print({"\rend\n"});
        show_progress(3);
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "\rend\r\n");
}

}  // namespace
