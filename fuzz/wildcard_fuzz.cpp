// hushrm's matcher against a table-driven model ("?" one byte, "*" any run,
// a pattern ending in ".*" also matching a name without a dot), on any
// pattern and name and on names made from the pattern itself, which must
// match; and the split of a pattern into its directory and its last
// component, which must leave no separator in the last component.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hushrm/delete_matches.hpp"
#include "text/file_names.hpp"
#include "fuzz_support.hpp"
#include "hushrm/wildcard.hpp"

namespace {

// matches[j]: the first i bytes of the pattern match the first j bytes of
// the name, row by row over the pattern.
bool model_match_bytes(std::string_view pattern, std::string_view name)
{
    std::vector<char> row(name.size() + 1, 0);
    row[0] = 1;
    for (char p : pattern) {
        std::vector<char> next(name.size() + 1, 0);
        if (p == '*') {
            char any = 0;
            for (std::size_t j = 0; j <= name.size(); ++j) {
                any = any || row[j];
                next[j] = any;
            }
        } else {
            for (std::size_t j = 1; j <= name.size(); ++j)
                next[j] = row[j - 1] && (p == '?' || p == name[j - 1]);
        }
        row.swap(next);
    }
    return row[name.size()] != 0;
}

bool model_match(std::string_view pattern, std::string_view name)
{
    if (model_match_bytes(pattern, name))
        return true;
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos && model_match_bytes(pattern.substr(0, pattern.size() - 2), name);
}

// A name the pattern must match: each "?" becomes one byte, each "*" a run
// of bytes, the rest stays.
std::string name_for(std::string_view pattern, FuzzedDataProvider &in)
{
    std::string name;
    for (char p : pattern) {
        if (p == '?')
            name += in.ConsumeIntegral<char>();
        else if (p == '*')
            name += in.ConsumeRandomLengthString(8);
        else
            name += p;
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool made = in.ConsumeBool();
    const std::string pattern = in.ConsumeRandomLengthString(300);
    const std::string name = made ? name_for(pattern, in) : in.ConsumeRandomLengthString(300);

    const bool matched = hushrm::wildcard_match(pattern, name);
    FUZZ_CHECK(matched == model_match(pattern, name));
    if (made)
        FUZZ_CHECK(matched);

    // The directory prefix ends after the last separator, else after the
    // last ":"; what follows holds no separator.
    const std::size_t prefix = hushrm::directory_prefix_length(pattern);
    const std::size_t sep = kit::last_separator(pattern);
    const std::size_t colon = pattern.rfind(':');
    FUZZ_CHECK(prefix == (sep != std::string::npos     ? sep + 1
                          : colon != std::string::npos ? colon + 1
                                                       : 0));
    FUZZ_CHECK(prefix <= pattern.size());
    const std::string last = pattern.substr(prefix);
    FUZZ_CHECK(kit::last_separator(last) == std::string::npos);

    // A drive is a ":" with no separator; A:/ is a directory's name.
    FUZZ_CHECK(kit::names_drive(pattern) == (sep == std::string::npos && colon != std::string::npos));
    return 0;
}
