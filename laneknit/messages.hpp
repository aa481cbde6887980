// LANEKNIT's texts, as Shift-JIS byte strings.  The comment above each holds
// the readable text.
#ifndef LANEKNIT_MESSAGES_HPP
#define LANEKNIT_MESSAGES_HPP

#include <string_view>

#include "text/sjis_text.hpp"

namespace laneknit::msg {

using namespace std::string_view_literals;

inline constexpr auto banner = "LANEKNIT Version 1.2\n"sv;

// The long options, named by --help after the help text.
inline constexpr auto help_options = "      --lanes=N\n"sv;

// The help text's own lines; the headings come from the shared texts.
//       偶数ﾌｧｲﾙと奇数ﾌｧｲﾙをひとつのﾌｧｲﾙにする
inline constexpr auto help_function =
    "      \x8B\xF4\x90\x94\xCC\xA7\xB2\xD9\x82\xC6\x8A\xEF\x90\x94\xCC\xA7\xB2\xD9\x82\xF0\x82\xD0\x82\xC6\x82\xC2\x82\xCC\xCC\xA7\xB2\xD9\x82\xC9\x82\xB7\x82\xE9\n"sv;
//       LANEKNIT 偶数ﾌｧｲﾙ 奇数ﾌｧｲﾙ [出力ﾌｧｲﾙ]↓
inline constexpr auto help_usage =
    "      LANEKNIT \x8B\xF4\x90\x94\xCC\xA7\xB2\xD9 \x8A\xEF\x90\x94\xCC\xA7\xB2\xD9 [\x8Fo\x97\xCD\xCC\xA7\xB2\xD9]\x81\xAB\n"sv;
//       出力ﾌｧｲﾙの指定を省略すると，偶数ﾌｧｲﾙの
inline constexpr auto help_description_1 =
    "      \x8Fo\x97\xCD\xCC\xA7\xB2\xD9\x82\xCC\x8Ew\x92\xE8\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9\x82\xC6\x81""C\x8B\xF4\x90\x94\xCC\xA7\xB2\xD9\x82\xCC\n"sv;
//       ﾌｧｲﾙ名に.BINの拡張子を付加して出力する
inline constexpr auto help_description_2 =
    "      \xCC\xA7\xB2\xD9\x96\xBC\x82\xC9.BIN\x82\xCC\x8Ag\x92\xA3\x8Eq\x82\xF0\x95t\x89\xC1\x82\xB5\x82\xC4\x8Fo\x97\xCD\x82\xB7\x82\xE9\n"sv;

// "\r出力ﾌｧｲﾙｻｲｽﾞ : %ld (0x%lX)\n": this head, then the numbers
// as kit::print_size() writes them.
inline constexpr auto size_head = "\r\x8Fo\x97\xCD\xCC\xA7\xB2\xD9\xBB\xB2\xBD\xDE : "sv;

}  // namespace laneknit::msg

#endif
