// lanefork's block code against the byte-at-a-time rule: byte i of the
// input goes to the even lane when i is even, to the odd lane when it is
// odd.  split_lanes() reads the input in blocks of any sizes the fuzzer
// picks (odd sizes, blocks past the 64 KiB stream buffers), and reads the
// same input from a file; deinterleave() is checked on its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "lanefork/lane_split.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace {

using kit::fuzzing::file_contents;
using kit::fuzzing::memory_file;

struct lanes {
    std::string even;
    std::string odd;
};

lanes by_bytes(const std::string &input)
{
    lanes l;
    for (std::size_t i = 0; i < input.size(); ++i)
        (i % 2 == 0 ? l.even : l.odd) += input[i];
    return l;
}

// Two lane streams on anonymous files; what they hold once closed.
class lane_files {
public:
    lane_files()
    {
        const int e = memory_file();
        const int o = memory_file();
        even_fd_ = dup(e);
        odd_fd_ = dup(o);
        even.attach(e, kit::stream_mode::binary);
        odd.attach(o, kit::stream_mode::binary);
    }
    lanes written()
    {
        even.close();
        odd.close();
        lanes l{file_contents(even_fd_), file_contents(odd_fd_)};
        close(even_fd_);
        close(odd_fd_);
        return l;
    }

    kit::output even;
    kit::output odd;

private:
    int even_fd_;
    int odd_fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto repeat = in.ConsumeIntegralInRange<std::size_t>(1, 160);
    std::vector<std::size_t> blocks(in.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (std::size_t &b : blocks)
        b = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 9)
                             : in.ConsumeIntegralInRange<std::size_t>(0, 3 * kit::output::buffer_size);
    const std::string piece = in.ConsumeRemainingBytesAsString();
    std::string input;
    for (std::size_t i = 0; i < repeat; ++i)
        input += piece;
    const lanes want = by_bytes(input);

    {
        // After the chosen blocks, the rest in blocks of 4099.
        std::size_t chosen = 0;
        for (std::size_t b : blocks)
            chosen += b;
        for (; chosen < input.size(); chosen += 4099)
            blocks.push_back(4099);
        lane_files out;
        kit::input source;
        kit::fuzzing::packet_feed feed(input, blocks);
        source.attach(feed.reader(), kit::stream_mode::binary);
        const lanefork::lane_counts counts = lanefork::split_lanes(source, out.even, out.odd);
        source.close();
        FUZZ_CHECK(counts.even == static_cast<std::uint32_t>(want.even.size()));
        FUZZ_CHECK(counts.odd == static_cast<std::uint32_t>(want.odd.size()));
        const lanes got = out.written();
        FUZZ_CHECK(got.even == want.even);
        FUZZ_CHECK(got.odd == want.odd);
    }

    {
        lane_files out;
        kit::input source;
        source.attach(memory_file(input), kit::stream_mode::binary);
        const lanefork::lane_counts counts = lanefork::split_lanes(source, out.even, out.odd);
        source.close();
        FUZZ_CHECK(counts.even == static_cast<std::uint32_t>(want.even.size()));
        FUZZ_CHECK(counts.odd == static_cast<std::uint32_t>(want.odd.size()));
        const lanes got = out.written();
        FUZZ_CHECK(got.even == want.even);
        FUZZ_CHECK(got.odd == want.odd);
    }

    {
        const std::size_t pairs = piece.size() / 2;
        std::unique_ptr<unsigned char[]> even(new unsigned char[pairs]);
        std::unique_ptr<unsigned char[]> odd(new unsigned char[pairs]);
        lanefork::deinterleave(reinterpret_cast<const unsigned char *>(piece.data()), pairs, even.get(), odd.get());
        const lanes l = by_bytes(piece.substr(0, 2 * pairs));
        FUZZ_CHECK(std::memcmp(even.get(), l.even.data(), pairs) == 0);
        FUZZ_CHECK(std::memcmp(odd.get(), l.odd.data(), pairs) == 0);
    }
    return 0;
}
