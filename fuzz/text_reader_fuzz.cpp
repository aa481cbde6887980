// The stream layer's reading side against a model of DOS text mode: CR LF
// becomes LF also where the pair straddles two fills, a lone CR stays, the
// first 0x1A ends the input; binary mode passes every byte.  The input
// arrives in reads of sizes the fuzzer picks (or as a regular file in whole
// fills, which can also be rewound), and every way of reading is mixed:
// read_line() into buffers of any size, read(), next_bytes(), available()
// with consume().
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "io/input.hpp"

namespace {

using kit::fuzzing::memory_file;
using kit::fuzzing::packet_feed;

std::string dos_text(const std::string &raw)
{
    const std::string cut = raw.substr(0, raw.find('\x1A'));
    std::string out;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (cut[i] == '\r' && i + 1 < cut.size() && cut[i + 1] == '\n')
            continue;
        out += cut[i];
    }
    return out;
}

enum class op { read_line, read, next_bytes, available, rewind };

// Sizes that reach both the small cases and the ones around the buffer.
std::size_t pick_size(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
    case 2:
        return in.ConsumeIntegralInRange<std::size_t>(0, 4);
    case 3:
    case 4:
    case 5:
        return in.ConsumeIntegralInRange<std::size_t>(0, 1100);
    case 6:
        return kit::input::buffer_size + in.ConsumeIntegralInRange<std::size_t>(0, 8) - 4;
    default:
        return in.ConsumeIntegralInRange<std::size_t>(0, 3 * kit::input::buffer_size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool text = in.ConsumeBool();
    const bool regular_file = in.ConsumeBool();
    const auto repeat = in.ConsumeIntegralInRange<std::size_t>(1, 20);
    // Each fill of a chosen size, or one that ends right after the next CR,
    // where a CR LF pair is cut in two.
    struct fill {
        bool after_cr;
        std::size_t n;
    };
    std::vector<fill> fill_plan(in.ConsumeIntegralInRange<std::size_t>(0, 24));
    for (fill &f : fill_plan) {
        f.after_cr = in.ConsumeBool();
        f.n = pick_size(in);
    }
    struct step {
        op what;
        std::size_t n;
    };
    std::vector<step> steps(in.ConsumeIntegralInRange<std::size_t>(0, 24));
    for (step &s : steps) {
        s.what = static_cast<op>(in.ConsumeIntegralInRange(0, 4));
        s.n = pick_size(in);
    }
    const std::string piece = in.ConsumeRemainingBytesAsString();
    std::string raw;
    for (std::size_t i = 0; i < repeat; ++i)
        raw += piece;

    std::vector<std::size_t> fills;
    std::size_t cut = 0;
    for (const fill &f : fill_plan) {
        const std::size_t cr = raw.find('\r', cut);
        std::size_t n = f.after_cr && cr != std::string::npos ? cr - cut + 1 : f.n;
        n = std::min<std::size_t>(std::max<std::size_t>(n, 1), 65535);
        fills.push_back(n);
        cut += n;
    }

    const std::string want = text ? dos_text(raw) : raw;
    std::size_t at = 0;  // where the model stands in want

    std::optional<packet_feed> feed;
    kit::input s;
    if (regular_file) {
        s.attach(memory_file(raw), text ? kit::stream_mode::text : kit::stream_mode::binary);
    } else {
        feed.emplace(raw, fills);
        s.attach(feed->reader(), text ? kit::stream_mode::text : kit::stream_mode::binary);
    }

    auto rest = [&] { return want.size() - at; };
    for (const step &st : steps) {
        switch (st.what) {
        case op::read_line: {
            // Exactly cap bytes, the ones past the NUL marked, so that a
            // store past what fgets() would store shows.
            const std::size_t cap = st.n;
            std::unique_ptr<char[]> line(new char[cap == 0 ? 1 : cap]);
            std::memset(line.get(), 0x5A, cap == 0 ? 1 : cap);
            const std::size_t got = s.read_line(line.get(), cap);
            std::size_t expect = 0;
            if (cap > 0) {
                const std::size_t most = std::min(cap - 1, rest());
                const std::size_t lf = want.find('\n', at);
                expect = lf != std::string::npos && lf < at + most ? lf - at + 1 : most;
            }
            FUZZ_CHECK(got == expect);
            if (cap > 0) {
                FUZZ_CHECK(std::memcmp(line.get(), want.data() + at, got) == 0);
                FUZZ_CHECK(line[got] == '\0');
                for (std::size_t i = got + 1; i < cap; ++i)
                    FUZZ_CHECK(line[i] == 0x5A);
            } else {
                FUZZ_CHECK(line[0] == 0x5A);
            }
            at += got;
            break;
        }
        case op::read: {
            std::string buf(st.n, '\0');
            const std::size_t got = s.read(buf.data(), st.n);
            FUZZ_CHECK(got == std::min(st.n, rest()));
            FUZZ_CHECK(std::memcmp(buf.data(), want.data() + at, got) == 0);
            at += got;
            break;
        }
        case op::next_bytes: {
            // A text input is read by lines only.
            if (text)
                break;
            const std::size_t n = st.n == 0 ? 1 : st.n;
            std::unique_ptr<unsigned char[]> spare(new unsigned char[n]);
            std::size_t got = 99;
            const unsigned char *p = s.next_bytes(n, spare.get(), got);
            FUZZ_CHECK(got == std::min(n, rest()));
            FUZZ_CHECK((p == nullptr) == (got == 0));
            if (p)
                FUZZ_CHECK(std::memcmp(p, want.data() + at, got) == 0);
            at += got;
            break;
        }
        case op::available: {
            if (text)
                break;
            const unsigned char *p = nullptr;
            const std::size_t got = s.available(p);
            FUZZ_CHECK((got == 0) == (rest() == 0));
            FUZZ_CHECK(got <= rest() && got <= kit::input::buffer_size);
            if (got > 0) {
                FUZZ_CHECK(std::memcmp(p, want.data() + at, got) == 0);
                const std::size_t used = std::min(got, st.n);
                s.skip(used);
                at += used;
            }
            break;
        }
        case op::rewind:
            // A socket cannot be read again: that ends the run with a read
            // error, which the tools' process tests hold.
            if (!regular_file)
                break;
            s.rewind();
            at = 0;
            break;
        }
    }
    std::string tail(rest() + 1, '\0');
    FUZZ_CHECK(s.read(tail.data(), tail.size()) == rest());
    FUZZ_CHECK(std::memcmp(tail.data(), want.data() + at, rest()) == 0);
    char more;
    FUZZ_CHECK(s.read(&more, 1) == 0);
    s.close();
    return 0;
}
