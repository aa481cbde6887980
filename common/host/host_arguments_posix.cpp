// The arguments on POSIX: main's own, bytes as the shell gave them.
#include "host/host_arguments.hpp"

namespace kit {

void take_host_arguments(int &, char **&) {}

bool names_no_file(const char *)
{
    return false;
}

}  // namespace kit
