// The S-record decoder against a model written from the kit's rules, on
// any text, of which it must take exactly the first line; and on records the fuzzer builds itself (types 1-3 and 7-9, any
// count, either case, any line end), which must decode back to the bytes
// and address they were built from.  The line and the record buffer are
// exactly as large as they must be, so that a read or store past either
// shows under AddressSanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "records/srec_decoder.hpp"

namespace {

using kit::decoded_line;
using kit::record_fault;
using kit::fuzzing::hex_pair;
using kit::fuzzing::pair_at;

struct model_result {
    decoded_line decoded;
    std::string stored;  // data bytes then the checksum byte
};

// The rules: "S" and a type digit 1/9 (2 address bytes), 2/8 (3), 3/7 (4);
// an S4 is a header error; anything else is skipped untested.  A count or
// address that is not hex, or a count below the address length: header
// error.  A data or checksum pair that is
// missing or not hex, or a sum of count, address, data and checksum that is
// not 0xFF: checksum error, with the address.  The count minus the address
// length minus one is the number of data bytes (none when the count
// equals the address length).
model_result model(const std::string &line)
{
    model_result m;
    if (line.size() < 2 || line[0] != 'S')
        return m;
    if (line[1] == '4') {
        m.decoded.fault = record_fault::header;
        return m;
    }
    const int length = line[1] == '1' || line[1] == '9'   ? 2
                       : line[1] == '2' || line[1] == '8' ? 3
                       : line[1] == '3' || line[1] == '7' ? 4
                                                          : 0;
    if (length == 0)
        return m;
    const int count = pair_at(line, 2);
    std::uint32_t address = 0;
    int sum = count;
    bool strict = count >= 0;
    for (int i = 0; i < length; ++i) {
        const int b = pair_at(line, 4 + 2 * static_cast<std::size_t>(i));
        strict = strict && b >= 0;
        address = address << 8 | static_cast<std::uint32_t>(b & 0xFF);
        sum += b;
    }
    if (!strict || count < length) {
        m.decoded.fault = record_fault::header;
        return m;
    }
    m.decoded.address = static_cast<std::int32_t>(address);
    const std::size_t data_at = 4 + 2 * static_cast<std::size_t>(length);
    for (int i = 0; i < count - length; ++i) {
        const int b = pair_at(line, data_at + 2 * static_cast<std::size_t>(i));
        if (b < 0) {
            m.decoded.fault = record_fault::checksum;
            return m;
        }
        sum += b;
        m.stored += static_cast<char>(b);
    }
    if ((sum & 0xFF) != 0xFF) {
        m.decoded.fault = record_fault::checksum;
        return m;
    }
    m.decoded.count = static_cast<std::int16_t>(count == length ? 0 : count - length - 1);
    // S7, S8 and S9 carry the entry, an address of 0 none.
    m.decoded.entry = line[1] >= '7' && line[1] <= '9' && address != 0;
    return m;
}

// The first line of text, decoded where it lies; it must take exactly
// that line.
decoded_line decode(const std::string &text, unsigned char *record)
{
    decoded_line d;
    const std::size_t taken = kit::fuzzing::decode_in_place(
        text, [&](const char *at, std::size_t size) { return kit::decode_srec(at, size, record, d); });
    FUZZ_CHECK(taken == kit::fuzzing::first_line_length(text));
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::unique_ptr<unsigned char[]> record(new unsigned char[kit::record_buffer_size]);

    if (in.ConsumeBool()) {
        // Any text: the decoder takes its first line, which the model sees
        // up to that line's end (no hex digit, as a NUL is none).
        const std::string text = in.ConsumeRemainingBytesAsString();
        const model_result m = model(text.substr(0, kit::fuzzing::first_line_length(text)));
        const decoded_line got = decode(text, record.get());
        FUZZ_CHECK(got.fault == m.decoded.fault);
        FUZZ_CHECK(got.count == m.decoded.count);
        FUZZ_CHECK(got.address == m.decoded.address);
        FUZZ_CHECK(got.entry == m.decoded.entry);
        if (got.fault == record_fault::none && got.count >= 0)
            FUZZ_CHECK(std::memcmp(record.get(), m.stored.data(), m.stored.size()) == 0);
        return 0;
    }

    // A record built here from an address and data bytes.
    static const char types[] = {'1', '2', '3', '7', '8', '9'};
    const char type = types[in.ConsumeIntegralInRange(0, 5)];
    const int length = type == '1' || type == '9' ? 2 : type == '2' || type == '8' ? 3 : 4;
    const bool lower = in.ConsumeBool();
    const int ending = in.ConsumeIntegralInRange(0, 3);
    const auto address = in.ConsumeIntegral<std::uint32_t>() & (length == 4 ? 0xFFFFFFFFu : (1u << (8 * length)) - 1);
    const std::string bytes = in.ConsumeBytesAsString(static_cast<std::size_t>(0xFF - length - 1));
    const auto count = static_cast<unsigned>(length + bytes.size() + 1);
    std::string line = "S";
    line += type;
    line += hex_pair(count, lower);
    unsigned sum = count;
    for (int i = length - 1; i >= 0; --i) {
        const unsigned b = (address >> (8 * i)) & 0xFF;
        sum += b;
        line += hex_pair(b, lower);
    }
    for (unsigned char b : bytes) {
        sum += b;
        line += hex_pair(b, lower);
    }
    line += hex_pair(~sum & 0xFF, lower);
    line += ending == 0 ? "" : ending == 1 ? "\n" : ending == 2 ? "\r\n" : "junk after the checksum\n";
    // A line behind it must not be taken with it.
    if (ending != 0 && in.ConsumeBool())
        line += "S9030000FC\n";

    const decoded_line got = decode(line, record.get());
    FUZZ_CHECK(got.fault == record_fault::none);
    FUZZ_CHECK(got.count == static_cast<std::int16_t>(bytes.size()));
    FUZZ_CHECK(static_cast<std::uint32_t>(got.address) == address);
    FUZZ_CHECK(std::memcmp(record.get(), bytes.data(), bytes.size()) == 0);

    // One pair changed: a different digit in the checksum must not pass.
    if (in.ConsumeBool()) {
        const std::size_t at = 4 + 2 * static_cast<std::size_t>(length) + 2 * bytes.size();
        line[at] = line[at] == '0' ? '1' : '0';
        FUZZ_CHECK(decode(line, record.get()).fault == record_fault::checksum);
    }
    return 0;
}
