// File names as typed: the separator rule ("/" always, "\" unless it is the
// second byte of a Shift-JIS character), the derived output name (the
// directory as typed, the last component up to its last ".", then the new
// extension) and the refusal of a derived name whose last component begins
// with ".", against a model that walks the name character by character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/arguments.hpp"
#include "text/file_names.hpp"
#include "fuzz_support.hpp"

namespace {

bool lead_byte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The positions of the separators: a lead byte and the byte after it are
// one character, unless that byte is "/", which always separates.
std::vector<std::size_t> separators(std::string_view name)
{
    std::vector<std::size_t> at;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool pair = lead_byte(c) && i + 1 < name.size() && name[i + 1] != '/';
        if (!pair && (c == '/' || c == '\\'))
            at.push_back(i);
        i += pair ? 2 : 1;
    }
    return at;
}

std::size_t model_last_separator(std::string_view name)
{
    const std::vector<std::size_t> at = separators(name);
    return at.empty() ? std::string_view::npos : at.back();
}

std::string_view last_component(std::string_view name)
{
    const std::size_t sep = model_last_separator(name);
    return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    static const char *const extensions[] = {".BIN", ".EVN", ".ODD", "", ".X.Y", "\x81\x41"};
    const std::string ext = extensions[in.ConsumeIntegralInRange(0, 5)];
    const std::string name = in.ConsumeRemainingBytesAsString();

    const std::size_t sep = model_last_separator(name);
    FUZZ_CHECK(kit::last_separator(name) == sep);

    const std::vector<std::size_t> at = separators(name);
    FUZZ_CHECK(kit::has_separator_after_first(name) == (!at.empty() && at.back() > 0));
    const bool option = !name.empty() && std::string_view("/-;").find(name[0]) != std::string_view::npos &&
                        !(name[0] == '/' && !at.empty() && at.back() > 0);
    FUZZ_CHECK(kit::is_option_argument(name, "/-;") == option);

    // The host path changes the separating "\" bytes and nothing else, and
    // reads with the same separators.
    const std::string host = kit::host_path(name);
    FUZZ_CHECK(host.size() == name.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool is_sep = next < at.size() && at[next] == i;
        next += is_sep ? 1 : 0;
        FUZZ_CHECK(host[i] == (is_sep ? '/' : name[i]));
    }
    FUZZ_CHECK(separators(host) == at);
    FUZZ_CHECK(kit::host_path(host) == host);

    // The derived name: the directory as typed, the base, the extension.
    const std::string derived = kit::derived_name(name, ext);
    const std::string_view last = last_component(name);
    const std::string_view base = last.substr(0, last.rfind('.'));
    const std::string dir = name.substr(0, name.size() - last.size());
    FUZZ_CHECK(derived == dir + std::string(base) + ext);
    FUZZ_CHECK(kit::last_separator(derived) == sep);
    const std::string_view derived_last = last_component(derived);
    FUZZ_CHECK(kit::derived_name_usable(derived) == (derived_last.empty() || derived_last[0] != '.'));
    FUZZ_CHECK(kit::derived_name_usable(name) == (last.empty() || last[0] != '.'));
    // An extension whose one "." is its first byte is replaced by itself
    // when the derived name is derived again.
    if (!ext.empty() && ext.rfind('.') == 0)
        FUZZ_CHECK(kit::derived_name(derived, ext) == derived);
    return 0;
}
