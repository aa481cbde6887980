// The arguments as the host delivers them.
//
// One header, one implementation file per host: arguments_posix.cpp and
// arguments_windows.cpp.
#ifndef KIT_HOST_ARGUMENTS_HPP
#define KIT_HOST_ARGUMENTS_HPP

namespace kit {

// Puts the host's arguments in place of main's, once, before anything reads
// them (open_run() does).  On POSIX they are main's own.  On Windows they
// are the C runtime's split of the wide command line, each argument turned
// into the ANSI code page character by character: the runtime's own ANSI
// arguments hold a look-alike where the code page lacks a character (E for
// É), and would name another file.
void take_host_arguments(int &argc, char **&argv);

// True when the argument, one of those take_host_arguments() put in
// place, held a character that the ANSI code page cannot hold (Windows;
// never on POSIX).  There it stands as the code page's
// default character "?", which no Windows file name holds, so that the
// argument names no file; for a wildcard delete that "?" is no wildcard either.
bool names_no_file(const char *argument);

}  // namespace kit

#endif
