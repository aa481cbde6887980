// Every record imgcast writes must read back through recflat's Intel HEX
// decoder as the same bytes at the same address.  Single records from
// format_data_record() (1 to 16 bytes, any address) and
// format_linear_address_record(), and whole images through write_records()
// and a text-mode stream: CR LF line ends, blocks of 16 bytes from the start
// but the last, a block that meets a 64 KiB boundary cut there in two,
// an extended linear address record before each record whose upper 16 bits
// differ from the record's before it (from 0), 32-bit addresses from the
// start on, wrapping, and the end record last.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "records/hex_record_writer.hpp"
#include "records/ihex_decoder.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace {

using kit::fuzzing::file_contents;
using kit::fuzzing::memory_file;
using kit::decoded_line;
using kit::record_fault;

bool upper_hex_digits(const char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'A' && p[i] <= 'F')))
            return false;
    return true;
}

// A line (its LF on it) through the decoder, from the base state holds.
decoded_line read_back(const std::string &line, unsigned char *record, kit::ihex_state &state)
{
    decoded_line d;
    FUZZ_CHECK(kit::decode_ihex(line.data(), line.size(), record, state, d) == line.size());
    return d;
}

void one_record(FuzzedDataProvider &in)
{
    const auto address = in.ConsumeIntegral<std::uint32_t>();
    const int count = in.ConsumeIntegralInRange(1, kit::record_bytes);
    std::string block = in.ConsumeBytesAsString(static_cast<std::size_t>(count));
    block.resize(static_cast<std::size_t>(count), '\0');
    // Exactly the line's length, so that a store past it shows.
    const std::size_t length = kit::record_length(count);
    std::unique_ptr<char[]> line(new char[length]);
    const char *end =
        kit::format_data_record(reinterpret_cast<const unsigned char *>(block.data()), count, address, line.get());
    FUZZ_CHECK(end == line.get() + length);
    FUZZ_CHECK(line[0] == ':' && line[length - 1] == '\n');
    FUZZ_CHECK(upper_hex_digits(line.get() + 1, length - 2));
    FUZZ_CHECK(std::memcmp(line.get() + 7, "00", 2) == 0);

    unsigned char record[kit::record_buffer_size];
    kit::ihex_state state;
    const decoded_line d = read_back(std::string(line.get(), length), record, state);
    FUZZ_CHECK(state.base == 0);
    FUZZ_CHECK(d.fault == record_fault::none);
    FUZZ_CHECK(d.count == count);
    FUZZ_CHECK(static_cast<std::uint32_t>(d.address) == (address & 0xFFFF));
    FUZZ_CHECK(std::memcmp(record, block.data(), block.size()) == 0);

    char address_line[kit::record_length(2)];
    const char *address_end = kit::format_linear_address_record(address, address_line);
    FUZZ_CHECK(address_end == address_line + sizeof address_line);
    FUZZ_CHECK(std::memcmp(address_line, ":02000004", 9) == 0);
    FUZZ_CHECK(upper_hex_digits(address_line + 1, sizeof address_line - 2));
    const decoded_line a = read_back(std::string(address_line, sizeof address_line), record, state);
    FUZZ_CHECK(a.fault == record_fault::none && a.count <= 0);
    FUZZ_CHECK(state.base == (address & 0xFFFF0000));
}

// The next line of text, which must end in CR LF, with LF for it.
std::string next_line(const std::string &text, std::size_t &at)
{
    const std::size_t end = text.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    std::string line = text.substr(at, end - at) + "\n";
    at = end + 2;
    return line;
}

void whole_image(FuzzedDataProvider &in)
{
    const auto start = in.ConsumeIntegral<std::uint32_t>();
    // Repeated, so that images reach past the 64 KiB stream buffers.
    const auto repeat = in.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string piece = in.ConsumeRemainingBytesAsString();
    std::string image;
    for (std::size_t i = 0; i < repeat; ++i)
        image += piece;

    kit::input input;
    input.attach(memory_file(image), kit::stream_mode::binary);
    const int out_fd = memory_file();
    const int kept = dup(out_fd);
    kit::output output;
    output.attach(out_fd, kit::stream_mode::text);
    kit::hex_record_writer records(output, start);
    unsigned char spare[16 * 255];
    std::size_t got = 0;
    while (const unsigned char *chunk = input.next_bytes(records.chunk_size(), spare, got))
        records.write_chunk(chunk, got);
    records.write_end();
    input.close();
    output.close();
    FUZZ_CHECK(records.bytes_taken() == static_cast<std::uint32_t>(image.size()));
    const std::string text = file_contents(kept);
    close(kept);

    // The lines as the reader meets them, each data record where its
    // address says, with no line but those the model expects.
    kit::ihex_state state;
    std::uint32_t upper = 0;
    std::size_t at = 0;
    std::size_t taken = 0;
    unsigned char record[kit::record_buffer_size];
    const auto expect_record = [&](std::size_t n) {
        const std::uint32_t address = start + static_cast<std::uint32_t>(taken);
        if (address >> 16 != upper) {
            upper = address >> 16;
            const std::string line = next_line(text, at);
            FUZZ_CHECK(line.size() == kit::record_length(2));
            const decoded_line a = read_back(line, record, state);
            FUZZ_CHECK(a.fault == record_fault::none && a.count <= 0);
            FUZZ_CHECK(state.base == upper << 16);
        }
        const std::string line = next_line(text, at);
        FUZZ_CHECK(line.size() == kit::record_length(static_cast<int>(n)));
        const decoded_line d = read_back(line, record, state);
        FUZZ_CHECK(d.fault == record_fault::none);
        FUZZ_CHECK(d.count == static_cast<std::int16_t>(n));
        FUZZ_CHECK(static_cast<std::uint32_t>(d.address) == address);
        FUZZ_CHECK(std::memcmp(record, image.data() + taken, n) == 0);
        kit::note_data_record(state, d);
        taken += n;
    };
    while (taken < image.size()) {
        const std::size_t n = std::min<std::size_t>(kit::record_bytes, image.size() - taken);
        const std::size_t to_boundary = 0x10000 - ((start + taken) & 0xFFFF);
        expect_record(std::min(n, to_boundary));
        if (n > to_boundary)
            expect_record(n - to_boundary);
    }
    FUZZ_CHECK(text.substr(at) == ":00000001FF\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        while (in.remaining_bytes() > 0)
            one_record(in);
    } else {
        whole_image(in);
    }
    return 0;
}
