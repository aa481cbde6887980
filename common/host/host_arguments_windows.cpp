// The arguments on Windows: the C runtime's split of the wide command line,
// each argument in the ANSI code page without look-alikes.
#include "host/host_arguments.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "host/host_names_windows.hpp"

// The runtime's split of the wide command line, by the rules of its ANSI
// one; nothing is expanded.
extern "C" {
struct kit_startup_info {
    int new_mode;
};
int __cdecl __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***envp, int expand_wildcards,
                           kit_startup_info *info);
}

namespace kit {
namespace {

// The arguments as the tools read them, kept for the whole run.
std::vector<std::string> texts;
std::vector<char *> pointers;
std::vector<bool> lost;

}  // namespace

void take_host_arguments(int &argc, char **&argv)
{
    int count = 0;
    wchar_t **wide = nullptr;
    wchar_t **environment = nullptr;
    kit_startup_info info = {0};
    __wgetmainargs(&count, &wide, &environment, 0, &info);
    if (count <= 0 || wide == nullptr)
        return;
    const auto n = static_cast<std::size_t>(count);
    texts.resize(n);
    lost.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        bool whole = false;
        texts[i] = ansi_text(wide[i], whole);
        lost[i] = !whole;
    }
    pointers.resize(n + 1, nullptr);
    for (std::size_t i = 0; i < n; ++i)
        pointers[i] = texts[i].data();
    argc = count;
    argv = pointers.data();
}

bool names_no_file(const char *argument)
{
    for (std::size_t i = 0; i < lost.size(); ++i)
        if (lost[i] && argument == pointers[i])
            return true;
    return false;
}

}  // namespace kit
