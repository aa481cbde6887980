// HUSHRM's texts, as Shift-JIS byte strings.  The comment above each holds
// the readable text.
#ifndef HUSHRM_MESSAGES_HPP
#define HUSHRM_MESSAGES_HPP

#include <string_view>

#include "text/sjis_text.hpp"

namespace hushrm::msg {

using namespace std::string_view_literals;

// The first line of the help text; the tool has no other banner.
inline constexpr auto banner = "HUSHRM Version 1.0\n"sv;

// The long options, named by --help after the help text.
inline constexpr auto help_options = "      --dry-run\n"sv;

// The help text, after its headings from the shared texts.
//     まったくメッセージを出さずにファイルを消す．
inline constexpr auto help_function =
    "    \x82\xDC\x82\xC1\x82\xBD\x82\xAD\x83\x81\x83""b\x83Z\x81[\x83W\x82\xF0\x8Fo\x82\xB3\x82\xB8\x82\xC9\x83t\x83@\x83""C\x83\x8B\x82\xF0\x8F\xC1\x82\xB7\x81""D\n"sv;
//     HUSHRM ファイル名 ファイル名 ....↓
inline constexpr auto help_usage =
    "    HUSHRM \x83t\x83@\x83""C\x83\x8B\x96\xBC \x83t\x83@\x83""C\x83\x8B\x96\xBC ....\x81\xAB\n"sv;
//     指定したファイルを消す．
//     ワイルドカード指定ができる．
inline constexpr auto help_description =
    "    \x8Ew\x92\xE8\x82\xB5\x82\xBD\x83t\x83@\x83""C\x83\x8B\x82\xF0\x8F\xC1\x82\xB7\x81""D\n"
    "    \x83\x8F\x83""C\x83\x8B\x83h\x83J\x81[\x83h\x8Ew\x92\xE8\x82\xAA\x82\xC5\x82\xAB\x82\xE9\x81""D\n"sv;
//     不用意に使うとファイルがみんな消える．
inline constexpr auto help_caution =
    "    \x95s\x97p\x88\xD3\x82\xC9\x8Eg\x82\xA4\x82\xC6\x83t\x83@\x83""C\x83\x8B\x82\xAA\x82\xDD\x82\xF1\x82\xC8\x8F\xC1\x82\xA6\x82\xE9\x81""D\n"sv;

}  // namespace hushrm::msg

#endif
