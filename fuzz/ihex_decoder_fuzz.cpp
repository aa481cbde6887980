// The Intel HEX decoder against a model written from the kit's rules, line
// after line with one extended address base carried between them (types 02
// and 04 included); and on records the fuzzer builds itself, which must
// decode back to their bytes and to the base plus their address.  Each line
// and the record buffer are exactly as large as they must be.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "ihex_decoder.hpp"

namespace {

using recflat::decoded_line;
using recflat::record_fault;

int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int pair_at(const std::string &text, std::size_t i)
{
    if (i + 1 >= text.size())
        return -1;
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

struct model_result {
    decoded_line decoded;
    std::string stored;  // data bytes then the checksum byte
};

// The rules: a line that begins with ":" must hold two hex digits in each of
// columns 1-8 (count, address, type), else header error.  A data record
// (00) and an address record (02 or 04 with a count of 2) need every data
// pair and the checksum pair, each two hex digits (else data error), and a
// sum of all bytes of 0 (else checksum error).  A data record's address is
// the base plus its own 16 bits; a 02 sets the base to its value times 16, a
// 04 to its value times 65536.  Everything else is skipped.
model_result model(const std::string &line, std::uint32_t &base)
{
    model_result m;
    if (line.empty() || line[0] != ':')
        return m;
    int header[4];
    for (int i = 0; i < 4; ++i) {
        header[i] = pair_at(line, 1 + 2 * static_cast<std::size_t>(i));
        if (header[i] < 0) {
            m.decoded.fault = record_fault::header;
            return m;
        }
    }
    const int count = header[0];
    const int type = header[3];
    const bool data = type == 0;
    if (!data && !((type == 2 || type == 4) && count == 2))
        return m;
    const auto address = static_cast<std::int32_t>(base + static_cast<std::uint32_t>(header[1] * 256 + header[2]));
    if (data)
        m.decoded.address = address;
    int sum = header[0] + header[1] + header[2] + header[3];
    for (int i = 0; i <= count; ++i) {
        const int b = pair_at(line, 9 + 2 * static_cast<std::size_t>(i));
        if (b < 0) {
            m.decoded.fault = record_fault::data;
            return m;
        }
        sum += b;
        m.stored += static_cast<char>(b);
    }
    if ((sum & 0xFF) != 0) {
        m.decoded.fault = record_fault::checksum;
        return m;
    }
    if (data) {
        m.decoded.count = static_cast<std::int16_t>(count);
        return m;
    }
    const auto value = static_cast<std::uint32_t>(static_cast<unsigned char>(m.stored[0]) * 256 +
                                                  static_cast<unsigned char>(m.stored[1]));
    base = type == 2 ? value * 16 : value * 65536;
    m.stored.clear();
    return m;
}

decoded_line decode(const std::string &line, unsigned char *record, recflat::ihex_state *state)
{
    std::unique_ptr<char[]> copy(new char[line.size() + 1]);
    std::memcpy(copy.get(), line.c_str(), line.size() + 1);
    return recflat::decode_ihex_or_fault(copy.get(), record, state);
}

std::string hex_pair(unsigned byte, bool lower)
{
    const char *digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

std::string record_line(unsigned type, unsigned address, const std::string &bytes, bool lower)
{
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string line = ":" + hex_pair(static_cast<unsigned>(bytes.size()), lower) + hex_pair(address >> 8, lower) +
                       hex_pair(address & 0xFF, lower) + hex_pair(type, lower);
    for (unsigned char b : bytes) {
        sum += b;
        line += hex_pair(b, lower);
    }
    return line + hex_pair(0x100 - (sum & 0xFF), lower) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::unique_ptr<unsigned char[]> record(new unsigned char[recflat::record_buffer_size]);
    recflat::ihex_state state;

    if (in.ConsumeBool()) {
        // Any lines, each with its LF as read_line() leaves it, each seen up
        // to its first NUL.
        const std::string all = in.ConsumeRemainingBytesAsString();
        std::uint32_t base = 0;
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t lf = all.find('\n', at);
            const std::size_t end = lf == std::string::npos ? all.size() : lf + 1;
            std::string line = all.substr(at, end - at);
            at = end;
            line = line.substr(0, line.find('\0'));
            const model_result m = model(line, base);
            const decoded_line got = decode(line, record.get(), &state);
            FUZZ_CHECK(got.fault == m.decoded.fault);
            FUZZ_CHECK(got.count == m.decoded.count);
            FUZZ_CHECK(got.address == m.decoded.address);
            FUZZ_CHECK(state.base == base);
            if (got.fault == record_fault::none && got.count > 0)
                FUZZ_CHECK(std::memcmp(record.get(), m.stored.data(), m.stored.size()) == 0);
        }
        return 0;
    }

    // An extended address record, then data records built here.
    const bool lower = in.ConsumeBool();
    const unsigned base_type = in.ConsumeBool() ? 2 : 4;
    const auto base_value = in.ConsumeIntegral<std::uint16_t>();
    const std::uint32_t base = base_type == 2 ? std::uint32_t{base_value} << 4 : std::uint32_t{base_value} << 16;
    FUZZ_CHECK(decode(record_line(base_type, in.ConsumeIntegral<std::uint16_t>(),
                                  {static_cast<char>(base_value >> 8), static_cast<char>(base_value & 0xFF)}, lower),
                      record.get(), &state)
                   .count == 0);
    FUZZ_CHECK(state.base == base);
    while (in.remaining_bytes() > 0) {
        const auto address = in.ConsumeIntegral<std::uint16_t>();
        const std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 255));
        const decoded_line got = decode(record_line(0, address, bytes, lower), record.get(), &state);
        FUZZ_CHECK(got.fault == record_fault::none);
        FUZZ_CHECK(got.count == static_cast<std::int16_t>(bytes.size()));
        FUZZ_CHECK(static_cast<std::uint32_t>(got.address) == base + address);
        FUZZ_CHECK(std::memcmp(record.get(), bytes.data(), bytes.size()) == 0);
        FUZZ_CHECK(state.base == base);
    }
    return 0;
}
