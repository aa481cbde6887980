// RECMERGE's texts, as Shift-JIS byte strings.  The comment above each holds
// the readable text.
#ifndef RECMERGE_MESSAGES_HPP
#define RECMERGE_MESSAGES_HPP

#include <string_view>

namespace recmerge::msg {

using namespace std::string_view_literals;

inline constexpr auto banner = "RECMERGE Version 1.0\n"sv;

// The help text, after its headings from the shared texts.
//       ﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙ(ﾓﾄﾛｰﾗSﾌｫｰﾏｯﾄ，ｲﾝﾃﾙHEXﾌｫｰﾏｯﾄ)を
//       ｱﾄﾞﾚｽ順に一つにまとめる
inline constexpr auto help_function =
    "      \xCD\xB7\xBB\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9(\xD3\xC4\xDB\xB0\xD7S\xCC\xAB\xB0\xCF\xAF\xC4\x81""C\xB2\xDD\xC3\xD9HEX\xCC\xAB\xB0\xCF\xAF\xC4)\x82\xF0\n"
    "      \xB1\xC4\xDE\xDA\xBD\x8F\x87\x82\xC9\x88\xEA\x82\xC2\x82\xC9\x82\xDC\x82\xC6\x82\xDF\x82\xE9\n"sv;
//       RECMERGE ﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙ... [--output=ﾌｧｲﾙ] [ｵﾌﾟｼｮﾝ]↓
inline constexpr auto help_usage =
    "      RECMERGE \xCD\xB7\xBB\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9... [--output=\xCC\xA7\xB2\xD9] [\xB5\xCC\xDF\xBC\xAE\xDD]\x81\xAB\n"sv;
//       --output を省略すると，標準出力に出力する
//       --srec --record-size=N --entry=ADDR --overlap=error|last
//       --crop=ADDR+N --exclude=ADDR+N --offset=[-]ADDR
//       --crc32=ADDR --fill=XX --map
inline constexpr auto help_description =
    "      --output \x82\xF0\x8F\xC8\x97\xAA\x82\xB7\x82\xE9\x82\xC6\x81""C\x95W\x8F\x80\x8Fo\x97\xCD\x82\xC9\x8Fo\x97\xCD\x82\xB7\x82\xE9\n"
    "      --srec --record-size=N --entry=ADDR --overlap=error|last\n"
    "      --crop=ADDR+N --exclude=ADDR+N --offset=[-]ADDR\n"
    "      --crc32=ADDR --fill=XX --map\n"sv;

// 入力ﾌｧｲﾙが指定してない
inline constexpr auto no_input = "\x93\xFC\x97\xCD\xCC\xA7\xB2\xD9\x82\xAA\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xC8\x82\xA2\n"sv;
// "%s はﾍｷｻﾌｫｰﾏｯﾄﾌｧｲﾙではない\n": the name, then this tail.
inline constexpr auto not_hex_tail =
    " \x82\xCD\xCD\xB7\xBB\xCC\xAB\xB0\xCF\xAF\xC4\xCC\xA7\xB2\xD9\x82\xC5\x82\xCD\x82\xC8\x82\xA2\n"sv;
// "%s: " before the decoder's message for a bad record of that input.
inline constexpr auto bad_record_between = ": "sv;

// "\rｱﾄﾞﾚｽ %08lX に違うﾃﾞｰﾀが重なる\n" and "\rｱﾄﾞﾚｽ %08lX のﾃﾞｰﾀを動かせない\n":
// this head, the address, then the tail.
//   ｱﾄﾞﾚｽ
inline constexpr auto address_head = "\r\xB1\xC4\xDE\xDA\xBD "sv;
//    に違うﾃﾞｰﾀが重なる
inline constexpr auto overlap_tail = " \x82\xC9\x88\xE1\x82\xA4\xC3\xDE\xB0\xC0\x82\xAA\x8F""d\x82\xC8\x82\xE9\n"sv;
//    のﾃﾞｰﾀを動かせない
inline constexpr auto cannot_move_tail = " \x82\xCC\xC3\xDE\xB0\xC0\x82\xF0\x93\xAE\x82\xA9\x82\xB9\x82\xC8\x82\xA2\n"sv;

// "\rﾃﾞｰﾀｻｲｽﾞ : %lu (0x%04lX)\n": this head, then the numbers.
inline constexpr auto size_head = "\r\xC3\xDE\xB0\xC0\xBB\xB2\xBD\xDE : "sv;

// --map: "%08lX-%08lX %lu" a run, then "entry %08lX", each with the
// host's own line end.
inline constexpr auto map_between = "-"sv;
inline constexpr auto map_size_between = " "sv;
inline constexpr auto map_entry_head = "entry "sv;

}  // namespace recmerge::msg

#endif
