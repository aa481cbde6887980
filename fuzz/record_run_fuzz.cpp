// The run decoders against the one-line decoders they are built on: on any
// text, from any address, with any room and stop, a run takes exactly the
// lines that the one-line decoder accepts one after the other (each sound,
// with data, at the address the one before it ended; an S-record run only
// those of its first line's type, S1, S2 or S3), stops while the room still
// holds the largest record and before stop bytes are passed, and stores the
// same bytes.  Text and room are exactly sized, so that a read
// or store past either shows under AddressSanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.hpp"
#include "records/ihex_decoder.hpp"
#include "records/srec_decoder.hpp"

namespace {

using kit::decoded_line;
using kit::record_buffer_size;
using kit::record_fault;

// What a run must take, found one line at a time.
template <class Decode, class Kind>
kit::run_taken expected_run(const char *text, std::size_t size, std::uint32_t address, std::size_t room,
                                std::size_t stop, std::string &stored, Decode decode_line, Kind same_kind)
{
    kit::run_taken run;
    unsigned char record[record_buffer_size];
    while (run.text < size && run.stored + record_buffer_size <= room &&
           run.stored < stop) {
        if (!same_kind(text + run.text, size - run.text))
            break;
        decoded_line d;
        const std::size_t taken = decode_line(text + run.text, size - run.text, record, d);
        if (d.fault != record_fault::none || d.count <= 0 || static_cast<std::uint32_t>(d.address) != address)
            break;
        stored.append(reinterpret_cast<const char *>(record), static_cast<std::size_t>(d.count));
        run.text += taken;
        run.stored += static_cast<std::size_t>(d.count);
        address += static_cast<std::uint32_t>(d.count);
    }
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool srec = in.ConsumeBool();
    const auto address = in.ConsumeIntegral<std::uint32_t>();
    const std::size_t room = in.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const std::size_t stop = in.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const std::string text = in.ConsumeRemainingBytesAsString();

    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    std::unique_ptr<unsigned char[]> out(new unsigned char[room]);

    std::string want;
    kit::run_taken expected;
    kit::run_taken got;
    if (srec) {
        expected = expected_run(copy.get(), text.size(), address, room, stop, want,
                                [](const char *at, std::size_t n, unsigned char *record, decoded_line &d) {
                                    return kit::decode_srec(at, n, record, d);
                                },
                                [&](const char *at, std::size_t n) {
                                    return text.size() >= 2 && text[0] == 'S' && text[1] >= '1' && text[1] <= '3' &&
                                           n >= 2 && at[1] == text[1];
                                });
        got = kit::decode_srec_run(copy.get(), text.size(), address, out.get(), room, stop);
    } else {
        // Both from the same state, which the fuzzer may have extended.
        kit::ihex_state start;
        start.extended = (address & 1) != 0;
        start.base = address & 0xFFFF0000u;
        start.previous_end = address;
        kit::ihex_state model_state = start;
        kit::ihex_state run_state = start;
        expected = expected_run(copy.get(), text.size(), address, room, stop, want,
                                [&](const char *at, std::size_t n, unsigned char *record, decoded_line &d) {
                                    const std::size_t taken = kit::decode_ihex(at, n, record, model_state, d);
                                    if (d.fault == record_fault::none && d.count > 0 &&
                                        static_cast<std::uint32_t>(d.address) ==
                                            static_cast<std::uint32_t>(model_state.previous_end))
                                        kit::note_data_record(model_state, d);
                                    return taken;
                                },
                                [](const char *, std::size_t) { return true; });
        got = kit::decode_ihex_run(copy.get(), text.size(), address, out.get(), room, stop, run_state);
        FUZZ_CHECK(run_state.base == model_state.base);
        FUZZ_CHECK(run_state.previous_end == model_state.previous_end);
    }
    FUZZ_CHECK(got.text == expected.text);
    FUZZ_CHECK(got.stored == expected.stored);
    FUZZ_CHECK(std::memcmp(out.get(), want.data(), want.size()) == 0);
    return 0;
}
