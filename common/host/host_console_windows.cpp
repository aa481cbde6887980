// A Windows console reads the kit's texts in its output code page: 932 reads
// the Shift-JIS bytes as they are, any other is written in UTF-16.
#include "host/host_console.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kit {

bool terminal_wants_conversion(host::descriptor d)
{
    return host::is_terminal(d) && GetConsoleOutputCP() != 932;
}

}  // namespace kit
