// A run's texts as a tool writes them, in order, each on its stream,
// readably (UTF-8, LF).  From the one list come what each stream holds
// redirected, what a terminal shows of standard error alone, what one
// terminal shows of both, and what one file or pipe gets of both ("2>&1").
#ifndef KIT_TEST_TEXTS_IN_ORDER_HPP
#define KIT_TEST_TEXTS_IN_ORDER_HPP

#include <string>
#include <utility>
#include <vector>

namespace console_testing {

// The progress counter is written on standard error, and drawn only where
// that is a terminal.
enum class written_on { output, error, counter };

struct text_piece {
    written_on on;
    std::string text;
};

using texts = std::vector<text_piece>;

inline text_piece on_output(std::string text) { return {written_on::output, std::move(text)}; }
inline text_piece on_error(std::string text) { return {written_on::error, std::move(text)}; }
inline text_piece on_counter(std::string displays) { return {written_on::counter, std::move(displays)}; }

// The pieces written on any of these, in order.
inline std::string joined(const texts &all, std::vector<written_on> kept)
{
    std::string s;
    for (const text_piece &piece : all)
        for (written_on on : kept)
            if (piece.on == on)
                s += piece.text;
    return s;
}

inline std::string standard_output(const texts &all) { return joined(all, {written_on::output}); }

inline std::string standard_error(const texts &all, bool on_terminal)
{
    if (on_terminal)
        return joined(all, {written_on::error, written_on::counter});
    return joined(all, {written_on::error});
}

// Both streams on one terminal, with the counter drawn, or into one file
// or pipe, without it.
inline std::string both_streams(const texts &all, bool on_terminal)
{
    if (on_terminal)
        return joined(all, {written_on::output, written_on::error, written_on::counter});
    return joined(all, {written_on::output, written_on::error});
}

}  // namespace console_testing

#endif
