/*
 * Builds the texts the process tests expect and checks what a terminal shows of the throttled
 * counter. Readable text goes through sjis and then crlf. progress_text is the one form of a
 * display, and counter_drawn cuts the shown text into displays and looks for each among the values
 * in that form.
 */
#include "expect_text.hpp"

#include "record_lines.hpp"

namespace kit::testing {

std::string crlf(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // A CR already there is not looked at: "\r\n" comes out as "\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string cannot_open(const std::string &name)
{
    return name + console(" がｵｰﾌﾟﾝできない\n");
}

std::string progress_text(std::uint32_t count)
{
    return "\r\t\r" + hex_text(count, 4);
}

std::vector<std::uint64_t> steps(std::uint64_t from, std::uint64_t step, std::uint64_t last)
{
    std::vector<std::uint64_t> v;
    // steps(0, 256, 600) gives 0, 256, 512. The step must not be 0, or x would never pass last.
    for (std::uint64_t x = from; x <= last; x += step)
        v.push_back(x);
    return v;
}

::testing::AssertionResult counter_drawn(const std::string &shown, const std::string &head,
                                         const std::vector<std::uint64_t> &values, const std::string &tail)
{
    // The lengths are compared first, so head and tail cannot share bytes and the subtractions
    // below cannot wrap.
    if (shown.size() < head.size() + tail.size() || shown.compare(0, head.size(), head) != 0 ||
        shown.compare(shown.size() - tail.size(), tail.size(), tail) != 0)
        return ::testing::AssertionFailure() << "not " << ::testing::PrintToString(head) << ", displays, "
                                             << ::testing::PrintToString(tail) << ": "
                                             << ::testing::PrintToString(shown.substr(0, 200));
    const std::string displays = shown.substr(head.size(), shown.size() - head.size() - tail.size());
    std::string expected_ends;
    if (!values.empty()) {
        expected_ends = progress_text(static_cast<std::uint32_t>(values.front()));
        if (values.size() > 1)
            expected_ends += " ... " + progress_text(static_cast<std::uint32_t>(values.back()));
    }
    auto failure = [&](const char *what) {
        return ::testing::AssertionFailure() << what << ": want " << ::testing::PrintToString(expected_ends)
                                             << ", shown " << ::testing::PrintToString(displays.substr(0, 200));
    };
    // Each display is a later value than the one before it.
    std::size_t next = 0;
    std::size_t drawn = 0;
    for (std::size_t at = 0; at < displays.size();) {
        std::size_t end = displays.find("\r\t\r", at + 1);
        end = end == std::string::npos ? displays.size() : end;
        const std::string display = displays.substr(at, end - at);
        // Values the throttle left out are passed over: with 0, 256, 512 and displays of 0 and
        // 512, next goes to 1, then over 256 to 2, and ends at 3.
        while (next < values.size() && progress_text(static_cast<std::uint32_t>(values[next])) != display)
            ++next;
        if (next == values.size())
            return failure("a display out of order or of no value shown");
        if (drawn++ == 0 && next != 0)
            return failure("the first value is not drawn first");
        ++next;
        at = end;
    }
    // next equals the size here only when the final display matched the final value, or when there
    // are neither values nor displays.
    if (next != values.size())
        return failure(drawn == 0 && !values.empty() ? "nothing drawn" : "the last value is not drawn last");
    return ::testing::AssertionSuccess();
}

std::string size_text(std::uint32_t size, int hex_digits)
{
    // The decimal is signed: 0xFFFFFFFF shows as -1.
    return std::to_string(static_cast<std::int32_t>(size)) + " (0x" + hex_text(size, hex_digits) + ")";
}

}  // namespace kit::testing
