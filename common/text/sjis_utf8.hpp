// The kit's own Shift-JIS texts in UTF-8, as code page 932 reads them:
// ASCII as it is ("\" and "~" too), half-width katakana 0xA1-0xDF as
// U+FF61-U+FF9F, and the double-byte characters by the table made from the
// kit's texts.  A byte or pair that none of these covers becomes U+FFFD.
//
// Only for the kit's texts: bytes that came from the user are never passed
// here.
#ifndef KIT_SJIS_UTF8_HPP
#define KIT_SJIS_UTF8_HPP

#include <cstddef>
#include <string_view>

namespace kit {

// The most UTF-8 bytes that one Shift-JIS character becomes.
inline constexpr std::size_t max_utf8_per_char = 3;

// Converts characters from the front of sjis into out while each fits in
// room, drops them from sjis, and returns the bytes stored.  A room of at
// least max_utf8_per_char always makes progress.
std::size_t sjis_to_utf8(std::string_view &sjis, char *out, std::size_t room);

}  // namespace kit

#endif
