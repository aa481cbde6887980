#include "console_texts.hpp"

#include "number_text.hpp"
#include "sjis_text.hpp"

namespace kit {

void print_help(stream &console, std::initializer_list<print_part> sections)
{
    console.print(sections);
}

void print_size(std::string_view head, std::uint32_t count, int hex_digits)
{
    std_err.print({head, decimal(static_cast<std::int32_t>(count)), text::size_hex_open,
                   hex(count, hex_digits), text::size_tail});
}

}  // namespace kit
