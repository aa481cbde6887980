// The one fact of Shift-JIS that names and matching need: which bytes
// begin a double-byte character.
#ifndef KIT_SJIS_LEAD_HPP
#define KIT_SJIS_LEAD_HPP

namespace kit {

// A Shift-JIS lead byte; it and the byte after it are one character.
constexpr bool is_sjis_lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace kit

#endif
