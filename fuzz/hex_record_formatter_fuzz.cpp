// Every record imgcast writes must read back through recflat's Intel HEX
// decoder as the same bytes at the same 16-bit address.  Single records
// from format_data_record() (1 to 16 bytes, any address), and whole images
// through write_records() and a text-mode stream: CR LF line ends, records
// of 16 bytes but the last, addresses from the start on wrapping at 16 bits,
// and the end record last.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "hex_record_formatter.hpp"
#include "ihex_decoder.hpp"
#include "streams.hpp"

namespace {

using kit::fuzzing::file_contents;
using kit::fuzzing::memory_file;
using recflat::decoded_line;
using recflat::record_fault;

bool upper_hex_digits(const char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'A' && p[i] <= 'F')))
            return false;
    return true;
}

// A line (its LF on it) through the decoder, from base 0.
decoded_line read_back(std::string line, unsigned char *record)
{
    recflat::ihex_state state;
    decoded_line d;
    FUZZ_CHECK(recflat::decode_ihex(line.data(), line.size(), record, state, d) == line.size());
    FUZZ_CHECK(state.base == 0);
    return d;
}

void one_record(FuzzedDataProvider &in)
{
    const auto address = in.ConsumeIntegral<std::uint32_t>();
    const int count = in.ConsumeIntegralInRange(1, imgcast::record_bytes);
    std::string block = in.ConsumeBytesAsString(static_cast<std::size_t>(count));
    block.resize(static_cast<std::size_t>(count), '\0');
    // Exactly the line's length, so that a store past it shows.
    const std::size_t length = imgcast::data_record_length(count);
    std::unique_ptr<char[]> line(new char[length]);
    const char *end =
        imgcast::format_data_record(reinterpret_cast<const unsigned char *>(block.data()), count, address, line.get());
    FUZZ_CHECK(end == line.get() + length);
    FUZZ_CHECK(line[0] == ':' && line[length - 1] == '\n');
    FUZZ_CHECK(upper_hex_digits(line.get() + 1, length - 2));
    FUZZ_CHECK(std::memcmp(line.get() + 7, "00", 2) == 0);

    unsigned char record[recflat::record_buffer_size];
    const decoded_line d = read_back(std::string(line.get(), length), record);
    FUZZ_CHECK(d.fault == record_fault::none);
    FUZZ_CHECK(d.count == count);
    FUZZ_CHECK(static_cast<std::uint32_t>(d.address) == (address & 0xFFFF));
    FUZZ_CHECK(std::memcmp(record, block.data(), block.size()) == 0);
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

    kit::stream input;
    input.attach(memory_file(image), kit::stream_mode::binary);
    const int out_fd = memory_file();
    const int kept = dup(out_fd);
    kit::stream output;
    output.attach(out_fd, kit::stream_mode::text);
    imgcast::hex_record_writer records(output, start);
    imgcast::write_records(input, records);
    input.close();
    output.close();
    FUZZ_CHECK(records.bytes_taken() == static_cast<std::uint32_t>(image.size()));
    const std::string text = file_contents(kept);
    close(kept);

    std::size_t at = 0;
    std::size_t taken = 0;
    unsigned char record[recflat::record_buffer_size];
    while (taken < image.size()) {
        const std::size_t n = std::min<std::size_t>(imgcast::record_bytes, image.size() - taken);
        const std::size_t length = imgcast::data_record_length(static_cast<int>(n)) + 1;  // CR LF
        FUZZ_CHECK(at + length <= text.size());
        FUZZ_CHECK(text.compare(at + length - 2, 2, "\r\n") == 0);
        std::string line = text.substr(at, length - 2) + "\n";
        const decoded_line d = read_back(line, record);
        FUZZ_CHECK(d.fault == record_fault::none);
        FUZZ_CHECK(d.count == static_cast<std::int16_t>(n));
        FUZZ_CHECK(static_cast<std::uint32_t>(d.address) == ((start + taken) & 0xFFFF));
        FUZZ_CHECK(std::memcmp(record, image.data() + taken, n) == 0);
        at += length;
        taken += n;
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
