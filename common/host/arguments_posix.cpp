// The arguments on POSIX: main's own, bytes as the shell gave them.
#include "arguments.hpp"

namespace kit {

void take_host_arguments(int &, char **&) {}

bool names_no_file(int)
{
    return false;
}

}  // namespace kit
