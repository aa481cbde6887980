// Numbers as the kit prints them: "%ld" and "%0NlX" of a 32-bit value.
#ifndef KIT_NUMBER_TEXT_HPP
#define KIT_NUMBER_TEXT_HPP

#include <cstdint>
#include <string_view>

namespace kit {

class number_text {
public:
    std::string_view view() const { return {buf_ + start_, sizeof buf_ - start_}; }
    operator std::string_view() const { return view(); }

    // "%ld"
    static number_text decimal(std::int32_t value);
    // "%0*lX": upper-case digits, at least min_digits of them.
    static number_text hex(std::uint32_t value, int min_digits);

private:
    char buf_[12];
    unsigned start_ = sizeof buf_;
};

inline number_text dec(std::int32_t v) { return number_text::decimal(v); }
// "%04lX"
inline number_text hex4(std::uint32_t v) { return number_text::hex(v, 4); }
// "%lX"
inline number_text hex1(std::uint32_t v) { return number_text::hex(v, 1); }

}  // namespace kit

#endif
