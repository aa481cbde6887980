// Expected texts for process tests, written readably: the Japanese in UTF-8,
// turned into the Shift-JIS bytes the tools must write, and the text-mode
// line ends the console streams must show.
#ifndef KIT_TEST_EXPECT_TEXT_HPP
#define KIT_TEST_EXPECT_TEXT_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kit::testing {

// UTF-8 to Shift-JIS (code page 932); throws on a character it lacks.
// The host's own tables: iconv on POSIX, the code page API on Windows.
std::string sjis(const std::string &utf8);

// Every LF as CR LF, as a text-mode stream writes it.
std::string crlf(const std::string &text);

// Both: what a tool writes to a console stream for this readable text.
inline std::string console(const std::string &utf8) { return crlf(sjis(utf8)); }

// The stream layer's faults, as every tool ends a run on them.
inline const std::string write_error = "write error\r\n";
inline const std::string read_error = "read error\r\n";

// A file that cannot be opened, named as typed, in the words of imgcast,
// lanefork and laneknit (recflat has its own).
std::string cannot_open(const std::string &name);

// The progress counter as drawn: "\r\t\r%04lX".
std::string progress_text(std::uint32_t count);

// from, from + step, ... up to last: the values a counter shows.
std::vector<std::uint64_t> steps(std::uint64_t from, std::uint64_t step, std::uint64_t last);

// What a terminal shows of the counter between head and tail: displays of
// values (every value the run showed, in order) as the throttle draws
// them, the first at once, any of the others, and the last always, right
// before tail.  Without values, nothing between the two.
::testing::AssertionResult counter_drawn(const std::string &shown, const std::string &head,
                                         const std::vector<std::uint64_t> &values, const std::string &tail);

// A size in a summary: "%ld (0x%04lX)", or with hex_digits other than 4
// that many at the least ("%ld (0x%lX)" for 1).
std::string size_text(std::uint32_t size, int hex_digits = 4);

// What a stream that shows UTF-8 gets for bytes from the user (a name, a
// line read): on POSIX the bytes themselves, the host's names being bytes;
// on Windows their reading in the ANSI code page (932 in the tests),
// given here as readable.
std::string user_shown(const std::string &bytes, const std::string &read_in_cp932);

}  // namespace kit::testing

#endif
