// The POSIX terminal's character set: the user's locale, asked as the
// C library knows it.  (A Windows console tells its code page instead; the
// console tests hold that.)
#include <stdlib.h>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_console.hpp"

namespace {

using env_value = std::optional<std::string>;

struct locale_case {
    const char *name;
    env_value lc_all, lc_ctype, lang;
    bool utf8;
};

void set_env(const char *name, const env_value &value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

env_value get_env(const char *name)
{
    const char *v = getenv(name);
    return v ? env_value(v) : std::nullopt;
}

void PrintTo(const locale_case &c, std::ostream *os) { *os << c.name; }

class locale_test : public ::testing::TestWithParam<locale_case> {
protected:
    void SetUp() override
    {
        for (const char *name : names)
            saved.push_back(get_env(name));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < std::size(names); ++i)
            set_env(names[i], saved[i]);
    }

    static constexpr const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<env_value> saved;
};

// C.UTF-8 is always there; xx_XX and xx_YY never are, and then the name
// the C library would have taken tells.
const locale_case locale_cases[] = {
    {"lc_all_utf8", "C.UTF-8", std::nullopt, std::nullopt, true},
    {"lc_all_c", "C", "C.UTF-8", "C.UTF-8", false},
    {"lc_all_before_lc_ctype", "C", "C.UTF-8", std::nullopt, false},
    {"lc_ctype_before_lang", std::nullopt, "C.UTF-8", "C", true},
    {"lang_alone", std::nullopt, std::nullopt, "C.UTF-8", true},
    {"lang_c", std::nullopt, std::nullopt, "C", false},
    {"nothing_set", std::nullopt, std::nullopt, std::nullopt, false},
    {"not_installed", "xx_XX.UTF-8", std::nullopt, std::nullopt, true},
    {"not_installed_lang", std::nullopt, std::nullopt, "xx_YY.UTF-8", true},
    {"not_installed_lower_case", "xx_YY.utf8", std::nullopt, std::nullopt, true},
    {"not_installed_any_case", std::nullopt, "xx_YY.uTf-8", "C", true},
    {"not_installed_with_modifier", "xx_YY.UTF-8@euro", std::nullopt, std::nullopt, true},
    {"not_installed_other_codeset", std::nullopt, std::nullopt, "xx_YY.ISO-8859-1", false},
    {"not_installed_no_codeset", "xx_YY", std::nullopt, "C.UTF-8", false},
    {"not_installed_codeset_not_whole", "xx_YY.UTF-8x", std::nullopt, std::nullopt, false},
    {"not_installed_utf16", "xx_YY.UTF-16", std::nullopt, std::nullopt, false},
    // An empty variable counts as unset, as it does for the C library.
    {"not_installed_after_empty_ones", "", "", "xx_YY.utf8", true},
    {"not_installed_lc_all_first", "xx_YY.ISO-8859-1", "xx_YY.UTF-8", "xx_YY.UTF-8", false},
    {"not_installed_lc_ctype_before_lang", std::nullopt, "xx_YY.ISO-8859-1", "C.UTF-8", false},
};

TEST_P(locale_test, asks_the_users_locale_and_keeps_the_process_locale)
{
    const locale_case &c = GetParam();
    set_env("LC_ALL", c.lc_all);
    set_env("LC_CTYPE", c.lc_ctype);
    set_env("LANG", c.lang);
    EXPECT_EQ(kit::locale_is_utf8(), c.utf8);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

INSTANTIATE_TEST_SUITE_P(settings, locale_test, ::testing::ValuesIn(locale_cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
