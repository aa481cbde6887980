#include "image_passes.hpp"

#include "progress.hpp"
#include "srec_decoder.hpp"

namespace recflat {

namespace {

constexpr int detection_lines = 10;

bool is_hex_digit(char c)
{
    return hex_digit_value[static_cast<unsigned char>(c)] != not_a_digit;
}

}  // namespace

char detect_format(kit::stream &in)
{
    char line[line_buffer_size];
    for (int i = 0; i < detection_lines && in.read_line(line, sizeof line) > 0; ++i) {
        if (is_hex_digit(line[1]) && is_hex_digit(line[2]))
            return line[0] == 'S' || line[0] == ':' ? line[0] : 0;
    }
    return 0;
}

bool data_records::next(decoded_line &decoded)
{
    while (in_.read_line(line_, sizeof line_) > 0) {
        decoded = srec_ ? decode_srec_line(line_, record_) : decode_ihex_line(line_, record_, &ihex_);
        if (decoded.count > 0)
            return true;
    }
    return false;
}

void data_records::rewind()
{
    in_.rewind();
    ihex_ = {};
}

std::optional<std::int32_t> first_record_address(data_records &records)
{
    decoded_line first;
    if (records.next(first))
        return first.address;
    return std::nullopt;
}

std::uint32_t write_image(data_records &records, kit::stream &image, std::uint32_t start)
{
    // Addresses and counts are 32-bit and wrap as such; kept unsigned so the
    // wrap is defined, compared as signed where the image needs it.
    std::uint32_t write_position = start;
    std::uint32_t output_count = 0;
    decoded_line decoded;
    while (records.next(decoded)) {
        const auto n = static_cast<std::uint32_t>(decoded.count);
        const std::int64_t gap = std::int64_t{decoded.address} - static_cast<std::int32_t>(write_position);
        if (gap > 0) {
            image.fill(0xFF, static_cast<std::uint64_t>(gap));
            output_count += static_cast<std::uint32_t>(gap);
            write_position = static_cast<std::uint32_t>(decoded.address);
        }
        image.write(records.bytes(), n);
        write_position += n;
        // The counter shows each time the image passes a multiple of 4096.
        const std::uint32_t next_count = output_count + n;
        if (static_cast<std::int32_t>(next_count) / 4096 > static_cast<std::int32_t>(output_count) / 4096)
            kit::show_progress(static_cast<std::int32_t>(next_count));
        output_count = next_count;
    }
    return output_count;
}

}  // namespace recflat
