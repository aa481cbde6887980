// LANEFORK's texts, as Shift-JIS byte strings.  The comment above each holds
// the readable text.
#ifndef LANEFORK_MESSAGES_HPP
#define LANEFORK_MESSAGES_HPP

#include <string_view>

#include "text/sjis_text.hpp"

namespace lanefork::msg {

using namespace std::string_view_literals;

inline constexpr auto banner = "LANEFORK Version 1.2\n"sv;

// The long options, named by --help after the help text.
inline constexpr auto help_options = "      --lanes=N\n"sv;

// The help text's own lines; the headings come from the shared texts.
//       ﾌｧｲﾙを偶数ﾌｧｲﾙと奇数ﾌｧｲﾙのふたつに分ける
inline constexpr auto help_function =
    "      \xCC\xA7\xB2\xD9\x82\xF0\x8B\xF4\x90\x94\xCC\xA7\xB2\xD9\x82\xC6\x8A\xEF\x90\x94\xCC\xA7\xB2\xD9\x82\xCC\x82\xD3\x82\xBD\x82\xC2\x82\xC9\x95\xAA\x82\xAF\x82\xE9\n"sv;
//       LANEFORK 入力ﾌｧｲﾙ [偶数ﾌｧｲﾙ 奇数ﾌｧｲﾙ]↓
inline constexpr auto help_usage =
    "      LANEFORK \x93\xFC\x97\xCD\xCC\xA7\xB2\xD9 [\x8B\xF4\x90\x94\xCC\xA7\xB2\xD9 \x8A\xEF\x90\x94\xCC\xA7\xB2\xD9]\x81\xAB\n"sv;
//       偶数ﾌｧｲﾙおよび奇数ﾌｧｲﾙの指定を省略すると，
inline constexpr auto help_description_1 =
    "      \x8B\xF4\x90\x94\xCC\xA7\xB2\xD9\x82\xA8\x82\xE6\x82\xD1\x8A\xEF\x90\x94\xCC\xA7\xB2\xD9\x82\xCC\x8Ew\x92\xE8\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9\x82\xC6\x81""C\n"sv;
//       入力ﾌｧｲﾙのﾌｧｲﾙ名に.EVNおよび.ODDの拡張子を
inline constexpr auto help_description_2 =
    "      \x93\xFC\x97\xCD\xCC\xA7\xB2\xD9\x82\xCC\xCC\xA7\xB2\xD9\x96\xBC\x82\xC9.EVN\x82\xA8\x82\xE6\x82\xD1.ODD\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xF0\n"sv;
//       付加して出力する
inline constexpr auto help_description_3 =
    "      \x95t\x89\xC1\x82\xB5\x82\xC4\x8Fo\x97\xCD\x82\xB7\x82\xE9\n"sv;

// "\r偶数ﾌｧｲﾙｻｲｽﾞ : %ld (0x%04lX)\n": this head, then the numbers
// as kit::print_size() writes them.
inline constexpr auto even_size_head = "\r\x8B\xF4\x90\x94\xCC\xA7\xB2\xD9\xBB\xB2\xBD\xDE : "sv;
// "\r奇数ﾌｧｲﾙｻｲｽﾞ : %ld (0x%04lX)\n": the same, for the odd lane.
inline constexpr auto odd_size_head = "\r\x8A\xEF\x90\x94\xCC\xA7\xB2\xD9\xBB\xB2\xBD\xDE : "sv;
// "\rﾚｰﾝ0ﾌｧｲﾙｻｲｽﾞ : %ld (0x%04lX)\n" ... "\rﾚｰﾝ7ﾌｧｲﾙｻｲｽﾞ : ...": the same for
// each lane of --lanes, its number between these two.
inline constexpr auto lane_size_head = "\r\xDA\xB0\xDD"sv;
inline constexpr auto lane_size_after_number = "\xCC\xA7\xB2\xD9\xBB\xB2\xBD\xDE : "sv;

}  // namespace lanefork::msg

#endif
