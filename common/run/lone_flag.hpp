// --help and --version, understood only as the one argument of a run.
// Anywhere else, and in any other spelling, "-" and "/" keep the meaning
// each tool gives them: a converter's --help x still reads its option, a
// wildcard delete's --help x still deletes a file named --help.
#ifndef KIT_LONE_FLAG_HPP
#define KIT_LONE_FLAG_HPP

#include <string_view>

namespace kit {

enum class lone_flag { none, help, version };

lone_flag lone_flag_of(int argc, const char *const *argv);

// --help alone: the tool then writes what it writes without arguments, in
// the same order, all of it on standard output.
inline bool asks_for_help(int argc, const char *const *argv)
{
    return lone_flag_of(argc, argv) == lone_flag::help;
}

// Ends a run that wrote what --help or --version asked for on standard
// output: status 0, or "write error" and 1 where the texts could not be
// written (a full disk), as for any output asked for.
[[noreturn]] void exit_with_asked_texts();

// Ends a run whose answer is a list on standard output, which other
// programs read (a pipe into xargs): status 0, or "write error" and 1
// where any of it could not be written, a reader that has gone included,
// since a list cut short would pass for the whole answer.
[[noreturn]] void exit_with_listed_answer();

// --version alone: writes the banner line to standard output, and nothing
// else, and ends the run with status 0.  Otherwise it returns.
void answer_version(int argc, const char *const *argv, std::string_view banner);

}  // namespace kit

#endif
