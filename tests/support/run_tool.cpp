/*
 * Makes repeatable test bytes and edits the environment list both hosts' runners give a tool.
 */
#include "run_tool.hpp"

#include <random>

namespace kit::testing {

std::string random_bytes(std::size_t n, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every host.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

void apply_environment_changes(std::vector<std::string> &env, const std::vector<std::string> &changes,
                               bool (*names)(std::string_view entry, std::string_view name))
{
    auto remove = [&](std::string_view name) {
        std::erase_if(env, [&](const std::string &entry) { return names(entry, name); });
    };
    remove("ROMKIT_CHARSET");
    for (const std::string &change : changes) {
        const std::size_t eq = change.find('=');
        // Removing first lets "A=1" then "A=2" leave only A=2; without '=', npos makes substr take
        // the whole name.
        remove(std::string_view(change).substr(0, eq));
        if (eq != std::string::npos)
            env.push_back(change);
    }
}

}  // namespace kit::testing
