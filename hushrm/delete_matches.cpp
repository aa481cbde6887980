/*
 * Splits each wildcard pattern into a directory part and a last component, lists the directory's
 * ordinary files that match, then deletes or prints them. The listing is held complete in
 * listed_files, so matching is over before that pattern's first delete. delete_all() takes the
 * patterns gathered by read_config_or_exit() one by one, then ends the process.
 */
#include "hushrm/delete_matches.hpp"

#include <string>

#include "host/host_arguments.hpp"
#include "run/lone_flag.hpp"
#include "text/file_names.hpp"
#include "run/process.hpp"
#include "hushrm/wildcard.hpp"

namespace hushrm {

std::size_t directory_prefix_length(std::string_view pattern)
{
    // For "C:\TMP\*.BAK" the last separator is at 6, so the prefix is 7 bytes; "A:*.BAK" has no
    // separator, and its colon at 1 gives 2.
    std::size_t sep = kit::last_separator(pattern);
    if (sep != std::string_view::npos)
        return sep + 1;
    std::size_t colon = pattern.rfind(':');
    return colon == std::string_view::npos ? 0 : colon + 1;
}

listed_files list_matches(std::string_view pattern)
{
    const std::size_t prefix = directory_prefix_length(pattern);
    const std::string_view last = pattern.substr(prefix);
    listed_files listed(kit::directory_listing(pattern.substr(0, prefix)));
    // No file has an empty name.
    if (last.empty() || !listed.dir_.is_open())
        return listed;
    const bool ignore_case = kit::names_ignore_ascii_case();
    listed.files_ =
        listed.dir_.ordinary_files([&](std::string_view name) { return wildcard_match(last, name, ignore_case); });
    return listed;
}

void delete_listed(const listed_files &listed)
{
    for (const kit::directory_listing::entry &f : listed.files_)
        listed.dir_.delete_if_unchanged(f);
}

void delete_matches(std::string_view pattern)
{
    delete_listed(list_matches(pattern));
}

void print_listed(const listed_files &listed, std::string_view pattern)
{
    // The pattern must be the one the listing was made from, since listed_files does not keep it.
    const std::string_view directory = pattern.substr(0, directory_prefix_length(pattern));
    for (const kit::directory_listing::entry &f : listed.files_)
        if (listed.dir_.would_delete(f))
            kit::std_out.print({kit::verbatim(directory), kit::verbatim(f.name), kit::host_line_end()});
}

namespace {

constexpr kit::option_spec options[] = {{.name = "dry-run", .takes_value = false}};

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args, const kit::run_opening &opening)
{
    config c;
    kit::read_long_options_or_exit(args, options, {}, 0, [&](std::size_t, std::string_view) {
        c.dry_run = true;
        return true;
    });
    if (argc < opening.least_arguments)
        kit::exit_with_help(opening);
    // This filter runs after the argument count was checked, so patterns may still end up empty;
    // delete_all() then has nothing to list.
    for (int i = 1; i < argc; ++i)
        if (!kit::names_no_file(argv[i]))
            c.patterns.push_back(argv[i]);
    return c;
}

void delete_all(const config &c)
{
    // Each pattern is finished before the next is listed; a dry run removes nothing in between, so
    // it prints a file matched by two patterns twice.
    for (std::string_view pattern : c.patterns) {
        if (c.dry_run)
            print_listed(list_matches(pattern), pattern);
        else
            delete_matches(pattern);
    }
    if (c.dry_run)
        kit::exit_with_listed_answer();
    kit::exit_process(0);
}

}  // namespace hushrm
