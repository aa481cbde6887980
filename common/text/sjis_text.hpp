// Texts shared by several tools, as Shift-JIS byte strings.  Each tool's own
// texts stand in its messages.hpp.  The comment above each holds the
// readable text.
#ifndef KIT_SJIS_TEXT_HPP
#define KIT_SJIS_TEXT_HPP

#include <string_view>

namespace kit::text {

using namespace std::string_view_literals;

// Help text section headings.
//   【機能】
inline constexpr auto heading_function = "  \x81y\x8B@\x94\\\x81z\n"sv;
//   【使い方】
inline constexpr auto heading_usage = "  \x81y\x8Eg\x82\xA2\x95\xFB\x81z\n"sv;
//   【説明】
inline constexpr auto heading_description = "  \x81y\x90\xE0\x96\xBE\x81z\n"sv;
//   【注意】
inline constexpr auto heading_caution = "  \x81y\x92\x8D\x88\xD3\x81z\n"sv;

// The option lines that --help writes after the help: this heading, the
// tool's line, then "      詳しくは man %s\n" with the tool's command name.
//   【ｵﾌﾟｼｮﾝ】
inline constexpr auto heading_options = "  \x81y\xB5\xCC\xDF\xBC\xAE\xDD\x81z\n"sv;
//       詳しくは man
inline constexpr auto see_man_head = "      \x8F\xDA\x82\xB5\x82\xAD\x82\xCD man "sv;

// "%s がｵｰﾌﾟﾝできない\n", the tools' common "cannot open": the name, then
// this tail.
inline constexpr auto cannot_open_tail =
    " \x82\xAA\xB5\xB0\xCC\xDF\xDD\x82\xC5\x82\xAB\x82\xC8\x82\xA2\n"sv;

// The size summaries: "%ld (0x%04lX)\n" behind each tool's head.
inline constexpr auto size_hex_open = " (0x"sv;
inline constexpr auto size_tail = ")\n"sv;

// Long options refused: "%s というｵﾌﾟｼｮﾝはない\n" (an unknown name), "%s の
// 値がおかしい\n" (a value that is missing, malformed, not taken, or given
// twice), "%s と %s は一緒に指定できない\n" (two that exclude each other):
// the whole arguments, then these.
//  というｵﾌﾟｼｮﾝはない
inline constexpr auto unknown_option_tail =
    " \x82\xC6\x82\xA2\x82\xA4\xB5\xCC\xDF\xBC\xAE\xDD\x82\xCD\x82\xC8\x82\xA2\n"sv;
//  の値がおかしい
inline constexpr auto bad_option_value_tail = " \x82\xCC\x92l\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82\xA2\n"sv;
//  と
inline constexpr auto exclusive_options_between = " \x82\xC6 "sv;
//  は一緒に指定できない
inline constexpr auto exclusive_options_tail =
    " \x82\xCD\x88\xEA\x8F\x8F\x82\xC9\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xC8\x82\xA2\n"sv;
// ﾌｧｲﾙ名が足りない: fewer file names than a count of lanes needs.
inline constexpr auto too_few_names = "\xCC\xA7\xB2\xD9\x96\xBC\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2\n"sv;

// The converters' faults on their data files.
inline constexpr auto write_error = "write error\n"sv;
inline constexpr auto read_error = "read error\n"sv;

}  // namespace kit::text

#endif
