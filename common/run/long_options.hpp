// Long options beyond the DOS switches: --NAME or --NAME=VALUE, wherever
// they stand.
//
// An argument that begins with "--" and a lower-case letter is a long
// option; "--" alone ends them, and every argument after it is a DOS
// argument ("--20" stays a bias: a digit follows the dashes).  A tool
// knows its names and no other.  An unknown name, a name given twice, a
// value where none is taken, a missing or malformed value, and two options
// that exclude each other end the run before any file is opened, with the
// first refusal in command-line order, status 1.
#ifndef KIT_LONG_OPTIONS_HPP
#define KIT_LONG_OPTIONS_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kit {

struct long_option {
    std::string_view argument;  // the whole argument, as refusals quote it
    std::string_view name;      // after the dashes, up to any "="
    std::optional<std::string_view> value;
    int position;  // among the original arguments, 1 the first
};

// The arguments of a run, its long options taken out.
struct split_arguments {
    std::vector<long_option> long_options;
    // Original positions of the DOS arguments left in argv, in order.
    std::vector<int> dos_positions;
};

// Takes the long options and a "--" out of argv, which then holds the DOS
// arguments alone, in their order.
split_arguments take_long_options(int &argc, char **&argv);

// What a tool knows of one of its options.
struct option_spec {
    std::string_view name;
    bool takes_value;
    // Refused together with a DOS option argument.
    bool excludes_dos_option = false;
    // May be given more than once, each value read in turn.
    bool repeatable = false;
};

// Reads the long options against the tool's specs, in command-line order:
// read(index of the spec, value) stores a value and returns false when it
// is malformed.  dos_option is the first DOS option argument, at
// dos_option_position among the original arguments (0: none), for the
// options that exclude it.  Every refusal ends the run.
template <class Read>
void read_long_options_or_exit(const split_arguments &args, std::span<const option_spec> specs,
                               std::string_view dos_option, int dos_option_position, Read read);

// The refusals, each ending the run with its message and status 1.
[[noreturn]] void exit_unknown_option(std::string_view argument);
[[noreturn]] void exit_bad_option_value(std::string_view argument);
[[noreturn]] void exit_exclusive_options(std::string_view first, std::string_view second);

// Values as the options take them.  An address: the hex digits of the DOS
// fields (either case, an optional 0x, at most 8 digits, nothing after
// them).  A byte: one or two hex digits, an optional 0x.  A count or size:
// decimal digits, or 0x and hex digits, with an optional K (times 1024) or
// M (times 1048576) in either case, from least to most; leading zeros, as
// many as are written, are no fault.
std::optional<std::uint32_t> address_value(std::string_view text);
std::optional<std::uint8_t> byte_value(std::string_view text);
std::optional<std::uint64_t> count_value(std::string_view text, std::uint64_t least, std::uint64_t most);

// For a tool whose one long option is a count (--NAME=COUNT): its value,
// least to most, or otherwise where it is not given; every refusal ends
// the run.
std::uint64_t only_count_option_or_exit(const split_arguments &args, std::string_view name, std::uint64_t least,
                                        std::uint64_t most, std::uint64_t otherwise);

// ---- template definitions ----

template <class Read>
void read_long_options_or_exit(const split_arguments &args, std::span<const option_spec> specs,
                               std::string_view dos_option, int dos_option_position, Read read)
{
    std::vector<bool> seen(specs.size(), false);
    const long_option *excluding = nullptr;  // an option seen that excludes the DOS one
    bool dos_option_passed = false;
    const auto meet_dos_option_before = [&](int position) {
        if (dos_option_position == 0 || dos_option_passed || dos_option_position > position)
            return;
        dos_option_passed = true;
        if (excluding)
            exit_exclusive_options(excluding->argument, dos_option);
    };
    for (const long_option &opt : args.long_options) {
        meet_dos_option_before(opt.position);
        std::size_t i = 0;
        while (i < specs.size() && specs[i].name != opt.name)
            ++i;
        if (i == specs.size())
            exit_unknown_option(opt.argument);
        const option_spec &spec = specs[i];
        if ((seen[i] && !spec.repeatable) || spec.takes_value != opt.value.has_value() || !read(i, opt.value.value_or("")))
            exit_bad_option_value(opt.argument);
        seen[i] = true;
        if (spec.excludes_dos_option) {
            if (dos_option_passed)
                exit_exclusive_options(dos_option, opt.argument);
            excluding = &opt;
        }
    }
    meet_dos_option_before(dos_option_position);
}

}  // namespace kit

#endif
