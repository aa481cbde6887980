// ASCII letters, the only ones whose case the kit ever ignores.
#ifndef KIT_ASCII_HPP
#define KIT_ASCII_HPP

namespace kit {

constexpr char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace kit

#endif
