#include "wildcard.hpp"

namespace hushrm {
namespace {

// Greedy with a return to the last "*": linear memory and no recursion,
// however long the pattern.
bool match_bytes(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    if (match_bytes(pattern, name))
        return true;
    // The DOS reading of "NAME.*": the extension may be absent altogether.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           match_bytes(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace hushrm
