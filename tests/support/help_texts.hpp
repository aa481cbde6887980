// Each tool's banner and help, readably: UTF-8 with LF, before a console
// stream makes them Shift-JIS or keeps them UTF-8 and turns each LF into
// CR LF.  The tests hold these texts here only, apart from the tools'
// own bytes, so that a test of them can fail.
#ifndef KIT_TEST_HELP_TEXTS_HPP
#define KIT_TEST_HELP_TEXTS_HPP

#include <string>

namespace kit::testing {

inline const std::string recflat_banner = "RECFLAT Version 1.4\n";
inline const std::string imgcast_banner = "IMGCAST Version 1.2\n";
inline const std::string lanefork_banner = "LANEFORK Version 1.2\n";
inline const std::string laneknit_banner = "LANEKNIT Version 1.2\n";
inline const std::string hushrm_banner = "HUSHRM Version 1.0\n";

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

// The option lines that --help alone writes after the help.
inline std::string options_help(const std::string &options_line, const std::string &command)
{
    return "  【ｵﾌﾟｼｮﾝ】\n" + options_line + "      詳しくは man " + command + "\n";
}

inline const std::string recflat_options =
    options_help("      --fill=XX --size=N --start=ADDR --overlap=error|last --crc32=ADDR\n", "recflat");
inline const std::string imgcast_options = options_help("      --record-size=N --srec --entry=ADDR\n", "imgcast");
inline const std::string lanefork_options = options_help("      --lanes=N\n", "lanefork");
inline const std::string laneknit_options = options_help("      --lanes=N\n", "laneknit");
inline const std::string hushrm_options = options_help("      --dry-run\n", "hushrm");

}  // namespace kit::testing

#endif
