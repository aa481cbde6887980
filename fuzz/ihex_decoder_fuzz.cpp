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
#include "records/ihex_decoder.hpp"

namespace {

using kit::decoded_line;
using kit::record_fault;
using kit::fuzzing::hex_pair;
using kit::fuzzing::pair_at;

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
// 04 to its value times 65536.  A type above 05, or a 02 or 04 whose count
// is not 2, is a header error.  A start address record (03 or 05) of 4
// bytes gives the entry where it is sound (03: segment times 16 plus
// offset, 05: the 32-bit address), and is skipped otherwise.  Everything
// else is skipped.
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
    const bool address_record = type == 2 || type == 4;
    if (type > 5 || (address_record && count != 2)) {
        m.decoded.fault = record_fault::header;
        return m;
    }
    const bool start_record = (type == 3 || type == 5) && count == 4;
    if (start_record) {
        unsigned value[4];
        int sum = header[0] + header[1] + header[2] + header[3];
        for (int i = 0; i <= 4; ++i) {
            const int b = pair_at(line, 9 + 2 * static_cast<std::size_t>(i));
            if (b < 0)
                return m;
            sum += b;
            if (i < 4)
                value[i] = static_cast<unsigned>(b);
        }
        if ((sum & 0xFF) != 0)
            return m;
        const std::uint32_t high = value[0] << 8 | value[1];
        const std::uint32_t low = value[2] << 8 | value[3];
        m.decoded.address = static_cast<std::int32_t>(type == 3 ? (high << 4) + low : high << 16 | low);
        m.decoded.entry = true;
        return m;
    }
    if (!data && !address_record)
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

// The first line of text, decoded where it lies; it must take exactly
// that line.
decoded_line decode(const std::string &text, unsigned char *record, kit::ihex_state *state)
{
    decoded_line d;
    const std::size_t taken = kit::fuzzing::decode_in_place(
        text, [&](const char *at, std::size_t size) { return kit::decode_ihex(at, size, record, *state, d); });
    FUZZ_CHECK(taken == kit::fuzzing::first_line_length(text));
    return d;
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
    std::unique_ptr<unsigned char[]> record(new unsigned char[kit::record_buffer_size]);
    kit::ihex_state state;

    if (in.ConsumeBool()) {
        // Any lines, each decoded where it lies in the text, the lines after
        // it behind it.
        const std::string all = in.ConsumeRemainingBytesAsString();
        std::uint32_t base = 0;
        for (std::size_t at = 0; at < all.size();) {
            const std::string rest = all.substr(at);
            const std::size_t length = kit::fuzzing::first_line_length(rest);
            at += length;
            const model_result m = model(rest.substr(0, length), base);
            const decoded_line got = decode(rest, record.get(), &state);
            FUZZ_CHECK(got.fault == m.decoded.fault);
            FUZZ_CHECK(got.count == m.decoded.count);
            FUZZ_CHECK(got.address == m.decoded.address);
            FUZZ_CHECK(got.entry == m.decoded.entry);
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
