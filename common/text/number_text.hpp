// Numbers as the kit prints them: "%ld" and "%0NlX".
#ifndef KIT_NUMBER_TEXT_HPP
#define KIT_NUMBER_TEXT_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// The digits of one number, held in place of a formatted-output buffer.
class number_text {
public:
    std::string_view view() const { return {buf_ + start_, sizeof buf_ - start_}; }
    operator std::string_view() const { return view(); }

private:
    friend number_text decimal(std::int64_t value);
    friend number_text hex(std::uint64_t value, int min_digits);

    char buf_[24];
    unsigned start_ = sizeof buf_;
};

// "%ld"
number_text decimal(std::int64_t value);
// "%0*lX": upper-case digits, at least min_digits of them.
number_text hex(std::uint64_t value, int min_digits);

}  // namespace kit

#endif
