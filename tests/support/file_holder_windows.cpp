// Holds a file open as another program does that has it in use (an EPROM
// programmer, an emulator, a hex viewer), for the tests on Windows: read
// and write access, shared for reading and writing but not for deleting,
// so that no other file can take its name while it is held.
//
//   kit_file_holder PATH READY
//
// READY is made once PATH is held; PATH is let go when READY is gone
// again, or after a minute.  The status is 0, or 1 where PATH cannot be
// opened.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    for (int waited = 0; waited < 60000 && GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES; waited += 10)
        Sleep(10);
    CloseHandle(held);
    return 0;
}
