#include "hushrm/wildcard.hpp"

#include <vector>

#include "text/file_names.hpp"
#include "text/ascii.hpp"
#include "host/sjis_lead.hpp"

namespace hushrm {
namespace {

// Which bytes are the second byte of a double-byte character: a letter
// there is part of that character, not a letter of its own.
std::vector<bool> trail_bytes(std::string_view s)
{
    std::vector<bool> trail(s.size(), false);
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (kit::is_sjis_lead(static_cast<unsigned char>(s[i])))
            trail[++i] = true;
    return trail;
}

class byte_matcher {
public:
    byte_matcher(std::string_view pattern, std::string_view name, bool ignore_case)
        : pattern_(pattern), name_(name), ignore_case_(ignore_case)
    {
        if (ignore_case_) {
            pattern_trail_ = trail_bytes(pattern);
            name_trail_ = trail_bytes(name);
        }
    }

    // Greedy with a return to the last "*": linear memory and no recursion,
    // however long the pattern.
    bool match() const
    {
        std::size_t p = 0, n = 0;
        std::size_t star = std::string_view::npos, star_name = 0;
        while (n < name_.size()) {
            if (p < pattern_.size() && pattern_[p] == '*') {
                star = p++;
                star_name = n;
            } else if (p < pattern_.size() && (pattern_[p] == '?' || same_byte(p, n))) {
                ++p;
                ++n;
            } else if (star != std::string_view::npos) {
                p = star + 1;
                n = ++star_name;
            } else {
                return false;
            }
        }
        while (p < pattern_.size() && pattern_[p] == '*')
            ++p;
        return p == pattern_.size();
    }

private:
    bool same_byte(std::size_t p, std::size_t n) const
    {
        if (pattern_[p] == name_[n])
            return true;
        return ignore_case_ && !pattern_trail_[p] && !name_trail_[n] &&
               kit::lower_ascii(pattern_[p]) == kit::lower_ascii(name_[n]);
    }

    std::string_view pattern_;
    std::string_view name_;
    bool ignore_case_;
    std::vector<bool> pattern_trail_;
    std::vector<bool> name_trail_;
};

bool match_bytes(std::string_view pattern, std::string_view name, bool ignore_case)
{
    return byte_matcher(pattern, name, ignore_case).match();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name, bool ignore_ascii_case)
{
    if (match_bytes(pattern, name, ignore_ascii_case))
        return true;
    // The DOS reading of "NAME.*": the extension may be absent altogether.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           match_bytes(pattern.substr(0, pattern.size() - 2), name, ignore_ascii_case);
}

}  // namespace hushrm
