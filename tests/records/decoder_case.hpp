// One line through a decoder, as a table row: what it returns, what it
// stores and what it leaves alone.
#ifndef KIT_TEST_DECODER_CASE_HPP
#define KIT_TEST_DECODER_CASE_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "records/hex_record.hpp"

namespace kit {

inline void PrintTo(record_fault fault, std::ostream *os)
{
    static const char *const names[] = {"none", "header", "checksum", "data"};
    *os << names[static_cast<int>(fault)];
}

inline constexpr unsigned char untouched_byte = 0xA5;
// What a line that holds no address gives.
inline constexpr std::int32_t no_address = 0;

struct decoder_case {
    const char *name;
    std::string line;
    int count;
    record_fault fault;
    std::string stored;  // the buffer's first bytes, the rest untouched; not checked on a fault
    std::int32_t address;
    bool entry = false;  // a start address record: address is the entry
};

// Named by the row, not dumped as bytes.
inline void PrintTo(const decoder_case &c, std::ostream *os)
{
    *os << c.name;
}

// The decoders' tables.
std::vector<decoder_case> srec_decoder_cases();
std::vector<decoder_case> ihex_decoder_cases();

// Sound extended address records first, then one line: what it gives, and
// the base it leaves.
struct address_case {
    std::vector<std::string> before;
    decoder_case last;
    std::uint32_t base;
};

inline void PrintTo(const address_case &c, std::ostream *os)
{
    *os << c.last.name;
}

std::vector<address_case> ihex_address_cases();

// A decoder over the input's buffered text, as data_records calls it.
using line_decoder = std::function<std::size_t(const char *, std::size_t, unsigned char *, decoded_line &)>;

// The row's line as the input's buffer may hold it: as written, with a CR
// LF for its LF, with the CR of a CR LF standing for its LF (a line the
// stream has put together), and with the next line behind it.  Each copy is
// exactly sized, so that a read past the text or a store past the buffer
// shows under the address sanitizer; each must take exactly its line.
inline void expect_decoded(const line_decoder &decode, const decoder_case &c,
                           const std::function<void()> &before_each = {})
{
    struct form {
        const char *name;
        std::string line;
        std::string after;
    };
    std::vector<form> forms = {{"as written", c.line, ""}};
    if (!c.line.empty() && c.line.back() == '\n') {
        const std::string body = c.line.substr(0, c.line.size() - 1);
        forms.push_back({"CR LF", body + "\r\n", ""});
        forms.push_back({"CR for LF", body + "\r", ""});
        forms.push_back({"next line behind", c.line, "S9030000FC\n"});
        forms.push_back({"CR LF, next line behind", body + "\r\n", ":00000001FF\r\n"});
    }
    for (const form &f : forms) {
        SCOPED_TRACE(f.name);
        if (before_each)
            before_each();
        const std::string text = f.line + f.after;
        auto copy = std::make_unique<char[]>(text.size());
        std::memcpy(copy.get(), text.data(), text.size());
        std::vector<unsigned char> record(record_buffer_size, untouched_byte);

        decoded_line decoded;
        const std::size_t taken = decode(copy.get(), text.size(), record.data(), decoded);

        EXPECT_EQ(taken, f.line.size());
        EXPECT_EQ(decoded.count, c.count);
        EXPECT_EQ(decoded.fault, c.fault);
        EXPECT_EQ(decoded.address, c.address);
        EXPECT_EQ(decoded.entry, c.entry);
        if (c.fault == record_fault::none) {
            std::string expected = c.stored;
            expected.resize(record_buffer_size, static_cast<char>(untouched_byte));
            EXPECT_EQ(std::string(record.begin(), record.end()), expected);
        }
    }
}

}  // namespace kit

#endif
