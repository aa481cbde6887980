/*
 * Recognises a run whose single argument is --help or --version, and ends runs whose standard
 * output is the answer. Both exits flush std_out before they test it, since a failed write of
 * buffered text shows only once that text goes out.
 */
#include "run/lone_flag.hpp"

#include "text/sjis_text.hpp"
#include "run/process.hpp"

namespace kit {

void exit_with_asked_texts()
{
    std_out.flush();
    // A reader that has gone only drops them, as it drops any text.
    if (std_out.write_failed())
        exit_with(text::write_error, 1);
    exit_process(0);
}

void exit_with_listed_answer()
{
    std_out.flush();
    if (std_out.write_failed() || std_out.reader_gone())
        exit_with(text::write_error, 1);
    exit_process(0);
}

lone_flag lone_flag_of(int argc, const char *const *argv)
{
    // The count includes the program name, so --help alone gives 2, and --help x gives 3 and is
    // none.
    if (argc != 2)
        return lone_flag::none;
    std::string_view arg = argv[1];
    if (arg == "--help")
        return lone_flag::help;
    if (arg == "--version")
        return lone_flag::version;
    return lone_flag::none;
}

void answer_version(int argc, const char *const *argv, std::string_view banner)
{
    if (lone_flag_of(argc, argv) != lone_flag::version)
        return;
    std_out.print({banner});
    exit_with_asked_texts();
}

}  // namespace kit
