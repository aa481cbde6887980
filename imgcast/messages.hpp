// IMGCAST's texts, as Shift-JIS byte strings.  The comment above each holds
// the readable text.
#ifndef IMGCAST_MESSAGES_HPP
#define IMGCAST_MESSAGES_HPP

#include <string_view>

#include "text/sjis_text.hpp"

namespace imgcast::msg {

using namespace std::string_view_literals;

inline constexpr auto banner = "IMGCAST Version 1.2\n"sv;

// The long options, named by --help after the help text.
inline constexpr auto help_options = "      --record-size=N --srec --entry=ADDR\n"sv;

// The help text, after its headings from the shared texts.
//       ﾊﾞｲﾅﾘﾌｧｲﾙをｱﾄﾞﾚｽから始まるｲﾝﾃﾙHEXﾌｫｰﾏｯﾄﾌｧｲﾙ
//       に変換する
inline constexpr auto help_function =
    "      \xCA\xDE\xB2\xC5\xD8\xCC\xA7\xB2\xD9\x82\xF0\xB1\xC4\xDE\xDA\xBD\x82\xA9\x82\xE7\x8En\x82\xDC\x82\xE9\xB2\xDD\xC3\xD9HEX\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9\n"
    "      \x82\xC9\x95\xCF\x8A\xB7\x82\xB7\x82\xE9\n"sv;
//       IMGCAST ﾊﾞｲﾅﾘﾌｧｲﾙ [HEXﾌｫｰﾏｯﾄﾌｧｲﾙ] [/ｱﾄﾞﾚｽ]↓
inline constexpr auto help_usage =
    "      IMGCAST \xCA\xDE\xB2\xC5\xD8\xCC\xA7\xB2\xD9 [HEX\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9] [/\xB1\xC4\xDE\xDA\xBD]\x81\xAB\n"sv;
//       HEXﾌｫｰﾏｯﾄﾌｧｲﾙの指定を省略すると，標準出力に
//       出力する
//       ｱﾄﾞﾚｽ指定を省略するとｾﾞﾛ番地から作る
inline constexpr auto help_description =
    "      HEX\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9\x82\xCC\x8Ew\x92\xE8\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9\x82\xC6\x81""C\x95W\x8F\x80\x8Fo\x97\xCD\x82\xC9\n"
    "      \x8Fo\x97\xCD\x82\xB7\x82\xE9\n"
    "      \xB1\xC4\xDE\xDA\xBD\x8Ew\x92\xE8\x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9\x82\xC6\xBE\xDE\xDB\x94\xD4\x92n\x82\xA9\x82\xE7\x8D\xEC\x82\xE9\n"sv;

// ｱﾄﾞﾚｽの指定がおかしい
inline constexpr auto bad_address = "\xB1\xC4\xDE\xDA\xBD\x82\xCC\x8Ew\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82\xA2\n"sv;
// 入力ﾌｧｲﾙが指定してない
// (no line feed: scripts that capture standard error compare these bytes)
inline constexpr auto no_input = "\x93\xFC\x97\xCD\xCC\xA7\xB2\xD9\x82\xAA\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xC8\x82\xA2"sv;

// "\r入力ﾌｧｲﾙｻｲｽﾞ : %ld (0x%04lX)\n": this head, then the numbers
// as kit::print_size() writes them.
inline constexpr auto size_head = "\r\x93\xFC\x97\xCD\xCC\xA7\xB2\xD9\xBB\xB2\xBD\xDE : "sv;
// "\r出力ｱﾄﾞﾚｽ    : %04lX~%04lX\n": this head, the numbers between the pieces
// below.
inline constexpr auto range_head = "\r\x8Fo\x97\xCD\xB1\xC4\xDE\xDA\xBD    : "sv;
inline constexpr auto range_between = "~"sv;
inline constexpr auto range_tail = "\n"sv;

}  // namespace imgcast::msg

#endif
