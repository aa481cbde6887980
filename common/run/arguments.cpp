#include "run/arguments.hpp"

#include "run/option_reader.hpp"
#include "host/host_paths.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace kit {

bool is_option_argument(std::string_view arg, std::string_view prefixes)
{
    if (arg.empty() || prefixes.find(arg[0]) == std::string_view::npos)
        return false;
    return !(arg[0] == '/' && has_separator_after_first(arg));
}

void need_file_names_or_exit(int argc, int names)
{
    if (argc - 1 < names)
        exit_with(text::too_few_names, 1);
}

const char *file_argument(int argc, char **argv, int n, std::string_view prefixes)
{
    // n drops only at a file name: for n = 1, "-8 a b" passes a and returns b.
    for (int i = 1; i < argc; ++i)
        if (!is_option_argument(argv[i], prefixes) && n-- == 0)
            return argv[i];
    return nullptr;
}

int option_argument_index(int argc, char **argv, std::string_view prefixes)
{
    for (int i = 1; i < argc; ++i)
        if (is_option_argument(argv[i], prefixes))
            return i;
    return 0;
}

std::int32_t option_value_or_exit(int argc, char **argv, std::string_view prefixes, std::string_view bad_value)
{
    const int i = option_argument_index(argc, argv, prefixes);
    if (i == 0)
        return 0;
    std::int32_t value = 0;
    if (!read_hex_field(std::string_view(argv[i]).substr(1), value))
        exit_with(bad_value, 1);
    return value;
}

}  // namespace kit
