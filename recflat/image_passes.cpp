#include "image_passes.hpp"

#include <cstring>

#include "progress.hpp"
#include "srec_decoder.hpp"

namespace recflat {

char detect_format(kit::stream &in)
{
    char line[line_buffer_size];
    // However many lines (comments, a banner) stand before the first record.
    while (in.read_line(line, sizeof line) > 0) {
        if (kit::is_hex_digit(line[1]) && kit::is_hex_digit(line[2]))
            return line[0] == 'S' || line[0] == ':' ? line[0] : 0;
    }
    return 0;
}

bool data_records::next(decoded_line &decoded, unsigned char *into)
{
    // A sound data record whole in the buffer is taken there, its line end
    // found from its count; any other line, and a bad record, takes the
    // ordinary way, which gives it the same bytes or its message.
    if (const std::size_t taken = whole_record(into, decoded)) {
        in_.skip(taken);
        return true;
    }
    kit::text_line line;
    while (in_.next_line(line, line_, sizeof line_)) {
        decoded = srec_ ? decode_srec_or_fault(line.data, line.size, into)
                        : decode_ihex_or_fault(line.data, line.size, into, &ihex_);
        if (decoded.fault != record_fault::none)
            end_on_bad_record(decoded.fault, line);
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
    const auto advance = [&](std::uint32_t n) {
        write_position += n;
        // The counter shows each time the image passes a multiple of 4096.
        const std::uint32_t next_count = output_count + n;
        if (static_cast<std::int32_t>(next_count) / 4096 > static_cast<std::int32_t>(output_count) / 4096)
            kit::show_progress(static_cast<std::int32_t>(next_count));
        output_count = next_count;
    };
    // Each record is decoded straight into the image's buffer and taken
    // into it only once its checksum has passed.  Where the buffer has too
    // little room left, the record goes through held and write(), so that
    // the buffer is written out exactly when the record's bytes meet its end.
    unsigned char held[record_buffer_size];
    for (;;) {
        std::size_t free = 0;
        unsigned char *room = image.free_room(free);
        // The common case of a large file, many records in a row: sound,
        // whole in the input's buffer, and not past the image's end.
        while (free >= record_buffer_size) {
            const std::size_t taken = records.whole_record(room, decoded);
            if (taken == 0 || std::int64_t{decoded.address} > static_cast<std::int32_t>(write_position))
                break;
            records.skip(taken);
            const auto n = static_cast<std::uint32_t>(decoded.count);
            image.commit(n);
            room += n;
            free -= n;
            advance(n);
        }
        unsigned char *into = free >= record_buffer_size ? room : held;
        if (!records.next(decoded, into))
            break;
        const auto n = static_cast<std::uint32_t>(decoded.count);
        const std::int64_t gap = std::int64_t{decoded.address} - static_cast<std::int32_t>(write_position);
        if (gap > 0) {
            // The fill goes first and may write the buffer out.
            if (into != held)
                std::memcpy(held, into, n);
            image.fill(0xFF, static_cast<std::uint64_t>(gap));
            output_count += static_cast<std::uint32_t>(gap);
            write_position = static_cast<std::uint32_t>(decoded.address);
            image.write(held, n);
        } else if (into == room) {
            image.commit(n);
        } else {
            image.write(held, n);
        }
        advance(n);
    }
    return output_count;
}

}  // namespace recflat
