#include "io/progress.hpp"

#include <cstring>

#include "io/console.hpp"
#include "host/host_io.hpp"
#include "text/number_text.hpp"
#include "io/progress_testing.hpp"

namespace kit {
namespace {

constexpr std::int64_t min_interval_ms = 33;

// Chosen at the first display.  Undrawn (standard error redirected), a
// display costs one comparison and formats nothing.
enum class pacing { unknown, undrawn, throttled };

pacing mode = pacing::unknown;
std::int64_t (*clock_fn)() = host::monotonic_ms;
bool pending = false;
std::int32_t pending_count = 0;
bool drawn_once = false;
std::int64_t last_draw_ms = 0;

// "\r\t\r%04lX": ASCII, so the same bytes in either console character
// set.  A display drawn leaves none held back for the hook to draw.
void draw(std::int32_t count)
{
    pending = false;
    char text[3 + 8] = {'\r', '\t', '\r'};
    const number_text digits = hex(static_cast<std::uint32_t>(count), 4);
    const std::string_view d = digits;
    std::memcpy(text + 3, d.data(), d.size());
    std_err.print_ascii({text, 3 + d.size()});
}

// A held-back display is drawn before any other text on standard error,
// and on standard output where that is a terminal too, so that both on one
// terminal show in the order they were written.  Standard output
// redirected (a pipe, say) draws nothing early: the counter keeps its
// pace.  Records on standard output draw a held-back value themselves.
void hold_back_before_other_texts()
{
    std_out.set_before_print(host::is_terminal(std_out.fd()) ? settle_progress : nullptr);
    std_err.set_before_print(settle_progress);
}

}  // namespace

void show_progress(std::int32_t count)
{
    if (mode == pacing::unknown) {
        mode = host::is_terminal(std_err.fd()) ? pacing::throttled : pacing::undrawn;
        if (mode == pacing::throttled)
            hold_back_before_other_texts();
    }
    if (mode == pacing::undrawn)
        return;
    std::int64_t now = clock_fn();
    if (!drawn_once || now - last_draw_ms >= min_interval_ms) {
        drawn_once = true;
        last_draw_ms = now;
        draw(count);
    } else {
        pending = true;
        pending_count = count;
    }
}

void settle_progress()
{
    if (pending)
        draw(pending_count);
}

void set_progress_clock_for_test(std::int64_t (*now_ms)())
{
    pending = false;
    drawn_once = false;
    if (now_ms) {
        clock_fn = now_ms;
        mode = pacing::throttled;
        hold_back_before_other_texts();
    } else {
        clock_fn = host::monotonic_ms;
        mode = pacing::unknown;
    }
}

}  // namespace kit
