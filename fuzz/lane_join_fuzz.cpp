// laneknit's block code against the byte-at-a-time rule: pairs of one even
// and one odd byte while both lanes last, then the next byte of the longer
// lane, and nothing after it.  Each lane arrives in reads of sizes the
// fuzzer picks, so the two lanes' fills end at different places; the
// returned pair count is checked too, and interleave() on its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "laneknit/lane_join.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace {

using kit::fuzzing::file_contents;
using kit::fuzzing::memory_file;
using kit::fuzzing::packet_feed;

std::string by_bytes(const std::string &even, const std::string &odd)
{
    std::string out;
    std::size_t i = 0;
    for (; i < even.size() && i < odd.size(); ++i) {
        out += even[i];
        out += odd[i];
    }
    if (i < even.size())
        out += even[i];
    else if (i < odd.size())
        out += odd[i];
    return out;
}

std::vector<std::size_t> fill_sizes(FuzzedDataProvider &in)
{
    std::vector<std::size_t> sizes(in.ConsumeIntegralInRange<std::size_t>(0, 12));
    for (std::size_t &s : sizes)
        s = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(1, 9)
                             : in.ConsumeIntegralInRange<std::size_t>(1, 65535);
    return sizes;
}

std::string repeated(const std::string &piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto even_repeat = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const auto odd_repeat = in.ConsumeIntegralInRange<std::size_t>(0, 300);
    const auto odd_trim = in.ConsumeIntegralInRange<std::size_t>(0, 3);
    const std::vector<std::size_t> even_fills = fill_sizes(in);
    const std::vector<std::size_t> odd_fills = fill_sizes(in);
    const std::string piece = in.ConsumeRemainingBytesAsString();
    const std::string even = repeated(piece, even_repeat);
    std::string odd = repeated(piece, odd_repeat);
    odd.resize(odd.size() - std::min(odd_trim, odd.size()));
    const std::string want = by_bytes(even, odd);

    std::uint32_t pairs = 0;
    std::string got;
    {
        packet_feed even_feed(even, even_fills);
        packet_feed odd_feed(odd, odd_fills);
        kit::input even_in;
        kit::input odd_in;
        even_in.attach(even_feed.reader(), kit::stream_mode::binary);
        odd_in.attach(odd_feed.reader(), kit::stream_mode::binary);
        const int out_fd = memory_file();
        const int kept = dup(out_fd);
        kit::output out;
        out.attach(out_fd, kit::stream_mode::binary);
        pairs = laneknit::join_lanes(even_in, odd_in, out);
        // The longer lane is left unread: closing it lets its writer go.
        even_in.close();
        odd_in.close();
        out.close();
        got = file_contents(kept);
        close(kept);
    }
    FUZZ_CHECK(got == want);
    FUZZ_CHECK(pairs == static_cast<std::uint32_t>(std::min(even.size(), odd.size())));

    const std::size_t n = piece.size() / 2;
    std::unique_ptr<unsigned char[]> joined(new unsigned char[2 * n]);
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    laneknit::interleave(p, p + n, n, joined.get());
    FUZZ_CHECK(std::memcmp(joined.get(), by_bytes(piece.substr(0, n), piece.substr(n, n)).data(), 2 * n) == 0);
    return 0;
}
