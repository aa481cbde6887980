// What each tool writes when it runs without arguments, readably: UTF-8
// with LF, before a console stream makes it Shift-JIS or keeps it UTF-8,
// and turns each LF into CR LF.  --help alone writes the same texts in the
// same order, all on standard output.
#ifndef KIT_TEST_TOOL_HELP_HPP
#define KIT_TEST_TOOL_HELP_HPP

#include <ostream>
#include <string>
#include <vector>

#include "texts_in_order.hpp"

namespace console_testing {

struct tool_help {
    const char *name;
    std::string exe;
    std::string banner;  // the banner line, LF included
    std::string out;     // standard output of a run without arguments
    std::string err;     // its standard error
    // Every text in the order written: recflat, the one tool that writes
    // to both, writes its banner on standard error before the help.
    std::string in_order() const { return err + out; }
    texts without_arguments() const { return {on_error(err), on_output(out)}; }
    texts asked_for_help() const { return {on_output(in_order())}; }
};

inline void PrintTo(const tool_help &t, std::ostream *os) { *os << t.name; }

inline const std::string recflat_help =
    "  【機能】\n"
    "      ヘキサフォーマットファイル（モトローラＳフォーマット，またはインテル\n"
    "　　　ＨＥＸフォーマット）をバイナリファイルに変換する．\n"
    "      先頭からバイアスで指定したバイト数だけ FF の下駄を履かせる．\n"
    "  【使い方】\n"
    "      RECPLAT ヘキサフォーマットファイル [バイナリファイル] [/バイアス]↓\n"
    "  【説明】\n"
    "      どちらのフォーマットかは自動的に調べる．\n"
    "      バイナリファイルの指定を省略すると，ヘキサフォーマットファイル名の\n"
    "      拡張子を \".BIN\" に変えたファイル名にする．\n"
    "      バイアスの指定を省略するとゼロと見なす．\n";

inline const std::string imgcast_help =
    "  【機能】\n"
    "      ﾊﾞｲﾅﾘﾌｧｲﾙをｱﾄﾞﾚｽから始まるｲﾝﾃﾙHEXﾌｫｰﾏｯﾄﾌｧｲﾙ\n"
    "      に変換する\n"
    "  【使い方】\n"
    "      IMGCAST ﾊﾞｲﾅﾘﾌｧｲﾙ [HEXﾌｫｰﾏｯﾄﾌｧｲﾙ] [/ｱﾄﾞﾚｽ]↓\n"
    "  【説明】\n"
    "      HEXﾌｫｰﾏｯﾄﾌｧｲﾙの指定を省略すると，標準出力に\n"
    "      出力する\n"
    "      ｱﾄﾞﾚｽ指定を省略するとｾﾞﾛ番地から作る\n";

inline const std::string lanefork_help =
    "  【機能】\n"
    "      ﾌｧｲﾙを偶数ﾌｧｲﾙと奇数ﾌｧｲﾙのふたつに分ける\n"
    "  【使い方】\n"
    "      LANEFORK 入力ﾌｧｲﾙ [偶数ﾌｧｲﾙ 奇数ﾌｧｲﾙ]↓\n"
    "  【説明】\n"
    "      偶数ﾌｧｲﾙおよび奇数ﾌｧｲﾙの指定を省略すると，\n"
    "      入力ﾌｧｲﾙのﾌｧｲﾙ名に.EVNおよび.ODDの拡張子を\n"
    "      付加して出力する\n";

inline const std::string laneknit_help =
    "  【機能】\n"
    "      偶数ﾌｧｲﾙと奇数ﾌｧｲﾙをひとつのﾌｧｲﾙにする\n"
    "  【使い方】\n"
    "      LANEKNIT 偶数ﾌｧｲﾙ 奇数ﾌｧｲﾙ [出力ﾌｧｲﾙ]↓\n"
    "  【説明】\n"
    "      出力ﾌｧｲﾙの指定を省略すると，偶数ﾌｧｲﾙの\n"
    "      ﾌｧｲﾙ名に.BINの拡張子を付加して出力する\n";

inline const std::string hushrm_help =
    "  【機能】\n"
    "    まったくメッセージを出さずにファイルを消す．\n"
    "  【使い方】\n"
    "    HUSHRM ファイル名 ファイル名 ....↓\n"
    "  【説明】\n"
    "    指定したファイルを消す．\n"
    "    ワイルドカード指定ができる．\n"
    "  【注意】\n"
    "    不用意に使うとファイルがみんな消える．\n";

inline const std::vector<tool_help> &every_tool()
{
    static const std::vector<tool_help> tools = {
        {"recflat", RECFLAT_PATH, "RECFLAT Version 1.4\n", "\n" + recflat_help, "RECFLAT Version 1.4\n"},
        {"imgcast", IMGCAST_PATH, "IMGCAST Version 1.2\n", "", "IMGCAST Version 1.2\n" + imgcast_help},
        {"lanefork", LANEFORK_PATH, "LANEFORK Version 1.2\n", "", "LANEFORK Version 1.2\n" + lanefork_help},
        {"laneknit", LANEKNIT_PATH, "LANEKNIT Version 1.2\n", "", "LANEKNIT Version 1.2\n" + laneknit_help},
        {"hushrm", HUSHRM_PATH, "HUSHRM Version 1.0\n", "HUSHRM Version 1.0\n" + hushrm_help, ""},
    };
    return tools;
}

}  // namespace console_testing

#endif
