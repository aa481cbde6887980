/*
 * Splits a command line into long options and DOS arguments, and turns option values into numbers.
 * take_long_options() compacts argv in place and notes original positions, by which
 * read_long_options_or_exit() finds the first refusal in command-line order. The value readers
 * answer nullopt for malformed text; a read callback reports that as false, and the run ends in
 * exit_bad_option_value(). The views in a long_option point into the argument strings, which must
 * outlive it.
 */
#include "run/long_options.hpp"

#include "text/hex_digits.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace kit {
namespace {

bool is_long_option(std::string_view arg)
{
    // The size test comes first, so arg[2] is always there to read: "--" fails on its size, "--20"
    // on its digit.
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' && arg[2] >= 'a' && arg[2] <= 'z';
}

long_option long_option_of(std::string_view arg, int position)
{
    const std::string_view body = arg.substr(2);
    const std::size_t eq = body.find('=');
    // Without "=" there is no value at all, while "--NAME=" has one of length zero, which counts
    // as given and is left to the value reader to refuse.
    if (eq == std::string_view::npos)
        return {arg, body, std::nullopt, position};
    return {arg, body.substr(0, eq), body.substr(eq + 1), position};
}

// "0x" or "0X" before the digits.
std::string_view without_hex_prefix(std::string_view text, bool &had_prefix)
{
    // A bare "0x" is not longer than 2, so it stays whole and then fails as digits on its "x".
    had_prefix = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return had_prefix ? text.substr(2) : text;
}

// Every character a hex digit, at least one, at most most_digits.
std::optional<std::uint64_t> hex_digits_value(std::string_view digits, std::size_t most_digits)
{
    // The limit keeps the shifts below from losing bits: the callers here ask for at most 12
    // digits, which is 48 bits.
    if (digits.empty() || digits.size() > most_digits)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!is_hex_digit(c))
            return std::nullopt;
        value = value << 4 | hex_digit_value[static_cast<unsigned char>(c)];
    }
    return value;
}

}  // namespace

split_arguments take_long_options(int &argc, char **&argv)
{
    split_arguments split;
    int kept = 1;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!ended && arg == "--") {
            ended = true;
        } else if (!ended && is_long_option(arg)) {
            split.long_options.push_back(long_option_of(arg, i));
        } else {
            split.dos_positions.push_back(i);
            // kept never passes i, so no argument is overwritten before it is read. From "tool
            // --size=4 a.bin" argv keeps tool and a.bin, and dos_positions holds 2, so entry k
            // belongs to argv[k + 1].
            argv[kept++] = argv[i];
        }
    }
    // Restores the null pointer that ends an argument list, now behind the last argument kept.
    argv[kept] = nullptr;
    argc = kept;
    return split;
}

void exit_unknown_option(std::string_view argument)
{
    exit_with({verbatim(argument), text::unknown_option_tail}, 1);
}

void exit_bad_option_value(std::string_view argument)
{
    exit_with({verbatim(argument), text::bad_option_value_tail}, 1);
}

void exit_exclusive_options(std::string_view first, std::string_view second)
{
    exit_with({verbatim(first), text::exclusive_options_between, verbatim(second), text::exclusive_options_tail}, 1);
}

std::uint64_t only_count_option_or_exit(const split_arguments &args, std::string_view name, std::uint64_t least,
                                        std::uint64_t most, std::uint64_t otherwise)
{
    const option_spec spec[] = {{.name = name, .takes_value = true}};
    std::uint64_t value = otherwise;
    // Position 0 says there is no DOS option to exclude. The 0 stored for a malformed count is
    // never returned, because the false that goes with it ends the run.
    read_long_options_or_exit(args, spec, {}, 0, [&](std::size_t, std::string_view text) {
        const auto count = count_value(text, least, most);
        value = count.value_or(0);
        return count.has_value();
    });
    return value;
}

std::optional<std::uint32_t> address_value(std::string_view text)
{
    bool prefixed;
    // Eight digits fill 32 bits exactly, so the cast below loses nothing. Leading zeros count
    // towards the eight here, unlike in count_value().
    const auto value = hex_digits_value(without_hex_prefix(text, prefixed), 8);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::uint8_t> byte_value(std::string_view text)
{
    bool prefixed;
    const auto value = hex_digits_value(without_hex_prefix(text, prefixed), 2);
    return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

std::optional<std::uint64_t> count_value(std::string_view text, std::uint64_t least, std::uint64_t most)
{
    std::uint64_t unit = 1;
    if (!text.empty() && (text.back() == 'K' || text.back() == 'k'))
        unit = 1024;
    else if (!text.empty() && (text.back() == 'M' || text.back() == 'm'))
        unit = 1024 * 1024;
    // Neither K nor M is a hex digit, so the suffix can go before the prefix is looked at: "0x10K"
    // is 16 times 1024, or 16384.
    if (unit != 1)
        text.remove_suffix(1);
    bool hex;
    std::string_view digits = without_hex_prefix(text, hex);
    // Leading zeros are no fault, however many: only the digits after them
    // count towards the limit that keeps the value from overflowing.
    while (digits.size() > 1 && digits[0] == '0')
        digits.remove_prefix(1);
    std::optional<std::uint64_t> value;
    if (hex) {
        value = hex_digits_value(digits, 12);
    } else if (!digits.empty() && digits.size() <= 15) {
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            *value = *value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    // Dividing most by unit first keeps the multiplication after it from overflowing. With most at
    // 65536, "64K" passes as 64 against 64, and "65K" is refused before it is multiplied.
    if (!value || *value > most / unit || *value * unit < least)
        return std::nullopt;
    return *value * unit;
}

}  // namespace kit
