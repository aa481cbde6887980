// Every converter under a file-size limit (RLIMIT_FSIZE, SIGXFSZ at its
// default action, as a shell leaves it), so that a write fails at a chosen
// byte: around the 512-byte records of the old disk and the 64 KiB stream
// buffers, and at the end.
// The run must say "write error", exit 1 without a summary, and leave every
// output file as it was before the run (standard output keeps the first
// bytes of the records, as many as the limit let through).  An output that
// just fits is no error.  Standard error redirected holds no display; on a
// terminal the last display drawn before "write error" is that of the last
// value shown before the write-out that failed.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

constexpr std::uint64_t buffer = 65536;  // a stream writes out in pieces of this

struct output_file {
    std::string name;
    std::string bytes;
};

struct converter {
    const char *name;
    std::string exe;
    std::vector<output_file> inputs;
    std::vector<std::string> args;
    bool records_on_stdout = false;
    // The first is the output whose write-out fails first.
    std::vector<output_file> outputs;
    std::string out;  // standard output, when it does not carry the records
    std::string banner;
    std::vector<std::uint64_t> displays;  // those of a whole run, in order
    // The value of the last display drawn before the write-out that fails
    // when the first output may hold only `limit` bytes.
    std::function<std::uint64_t(std::uint64_t limit)> last_display;
    std::string summary;
};

// A binary stream writes out whole buffers, each when the tool asks to
// write the first byte past it, or at the close.  The write-out that holds
// byte `limit` fails; before_byte(at) is the last display drawn before the
// tool asks for byte `at`.
std::function<std::uint64_t(std::uint64_t)> whole_buffers(std::uint64_t size,
                                                          std::function<std::uint64_t(std::uint64_t)> before_byte)
{
    return [size, before_byte](std::uint64_t limit) {
        const std::uint64_t past = (limit / buffer + 1) * buffer;
        return past < size ? before_byte(past) : UINT64_MAX;
    };
}

// imgcast's text stream writes out when the next piece (a record line up
// to its LF, then CR LF) does not fit, so its write-outs end between
// pieces, not at 64 KiB.  Chunk c of 16 records follows the display of
// 0x100 * c; the end record follows the last.
std::uint64_t imgcast_last_display(std::uint64_t limit, std::uint64_t chunks)
{
    std::uint64_t held = 0;
    std::uint64_t written = 0;
    auto piece = [&](std::uint64_t n) {
        bool failed = false;
        if (buffer - held < n && held > 0) {
            failed = written + held > limit;
            written += held;
            held = 0;
        }
        held += n;
        return failed;
    };
    for (std::uint64_t c = 0; c < chunks; ++c)
        for (int record = 0; record < 16; ++record)
            if (piece(43) || piece(2))
                return 0x100 * c;
    return UINT64_MAX;
}

// Sizes that reach past one buffer and end inside the next.
const std::vector<converter> &converters()
{
    static const std::vector<converter> all = [] {
        std::vector<converter> v;

        // 16-byte records from 0: a display each time the image passes a
        // multiple of 4096, after the record that passes it.
        const std::string image = random_bytes(0x20040, 11);
        v.push_back({"recflat", RECFLAT_PATH, {{"IN.MOT", s2_file(image)}}, {"IN.MOT", "OUT.BIN"}, false,
                     {{"OUT.BIN", image}}, says_srec, "RECFLAT Version 1.4\r\n", steps(0x1000, 0x1000, image.size()),
                     whole_buffers(image.size(), [](std::uint64_t at) { return at; }),
                     recflat_summary(image.size())});

        // 45 bytes a record line: chunk c of 16 records (720 bytes of
        // text) comes after the display of 0x100 * c.
        const std::string bin = random_bytes(200 * 256, 12);
        const std::string text = ihex_text(bin);
        auto chunk_display = [](std::uint64_t limit) { return imgcast_last_display(limit, 200); };
        v.push_back({"imgcast", IMGCAST_PATH, {{"IN.BIN", bin}}, {"IN.BIN", "OUT.HEX"}, false, {{"OUT.HEX", text}}, "",
                     "IMGCAST Version 1.2\r\n", steps(0, 0x100, bin.size() - 1), chunk_display,
                     imgcast_summary(bin.size())});
        v.push_back({"imgcast_stdout", IMGCAST_PATH, {{"IN.BIN", bin}}, {"IN.BIN"}, true, {{"STDOUT.HEX", text}}, "",
                     "IMGCAST Version 1.2\r\n", steps(0, 0x100, bin.size() - 1), chunk_display,
                     imgcast_summary(bin.size())});

        // A pass moves a pair, and the even byte of pass p is byte p of the
        // even lane: its display (every 256th pass) comes first.
        const std::string whole = random_bytes(2 * 70196 + 1, 13);
        v.push_back({"lanefork", LANEFORK_PATH, {{"IN.BIN", whole}}, {"IN.BIN"}, false,
                     {{"IN.EVN", lane(whole, 0)}, {"IN.ODD", lane(whole, 1)}}, "", "LANEFORK Version 1.2\r\n",
                     steps(0, 0x100, whole.size() / 2), whole_buffers(70197, [](std::uint64_t at) { return at; }),
                     lanefork_summary(70197, 70196)});

        // Two bytes of output a pass.
        const std::string even = random_bytes(40000, 14);
        const std::string odd = random_bytes(39999, 15);
        v.push_back({"laneknit", LANEKNIT_PATH, {{"IN.EVN", even}, {"IN.ODD", odd}}, {"IN.EVN", "IN.ODD"}, false,
                     {{"IN.BIN", knit(even, odd)}}, "", "LANEKNIT Version 1.2\r\n", steps(0, 0x100, odd.size()),
                     whole_buffers(79999, [](std::uint64_t at) { return at / 2; }), laneknit_summary(odd.size())});
        return v;
    }();
    return all;
}

// A limit in bytes, or one tied to the first output's whole size.
struct limit {
    const char *name;
    std::uint64_t bytes;
    int from_full;  // 0: bytes as given; -1: one less than the size; 1: the size
};

const limit limits[] = {{"0", 0, 0},         {"1", 1, 0},         {"511", 511, 0},     {"512", 512, 0},
                        {"65535", 65535, 0}, {"65536", 65536, 0}, {"65537", 65537, 0}, {"full_less_1", 0, -1},
                        {"full", 0, 1}};

enum class errors_on { pipe, terminal };

class output_limit : public ::testing::TestWithParam<std::tuple<std::size_t, limit, errors_on>> {};

TEST_P(output_limit, fails_with_exactly_the_bytes_it_could_write)
{
    const converter &c = converters()[std::get<0>(GetParam())];
    const limit &l = std::get<1>(GetParam());
    const bool on_terminal = std::get<2>(GetParam()) == errors_on::terminal;
    const std::uint64_t full = c.outputs[0].bytes.size();
    const std::uint64_t n = l.from_full == 0 ? l.bytes : l.from_full < 0 ? full - 1 : full;
    ASSERT_GT(full, 65537u);

    temp_dir dir;
    for (const output_file &in : c.inputs)
        dir.write(in.name, in.bytes);
    std::vector<std::string> old_outputs;
    if (!c.records_on_stdout)
        for (const output_file &out : c.outputs)
            old_outputs.push_back(out.name);
    write_old_outputs(dir, old_outputs);
    run_options opts;
    opts.file_size_limit = n;
    if (c.records_on_stdout)
        opts.stdout_file = dir / c.outputs[0].name;
    if (on_terminal) {
        opts.on_terminal = {2};
        opts.env = {"LC_ALL=C"};  // Shift-JIS there too
    }
    const tool_result r = dir.run(c.exe, c.args, opts);

    const bool fits = n >= full;
    const std::string tail = fits ? c.summary : write_error;
    EXPECT_EQ(r.status, fits ? 0 : 1);
    EXPECT_EQ(r.out, c.out);
    if (on_terminal) {
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(counter_drawn(r.shown, c.banner, values_through(c.displays, fits ? UINT64_MAX : c.last_display(n)),
                                  tail));
    } else {
        EXPECT_EQ(r.err, c.banner + tail);
    }
    if (n >= full || c.records_on_stdout) {
        // Standard output keeps what got through.
        for (const output_file &out : c.outputs) {
            SCOPED_TRACE(out.name);
            const std::string got = dir.read(out.name);
            EXPECT_EQ(got.size(), std::min<std::uint64_t>(n, out.bytes.size()));
            EXPECT_TRUE(got == out.bytes.substr(0, got.size())) << "not the first bytes of the right output";
        }
        expect_no_temporary_files(dir);
    } else {
        expect_old_outputs(dir, old_outputs);
    }
}

INSTANTIATE_TEST_SUITE_P(converters, output_limit,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 5), ::testing::ValuesIn(limits),
                                            ::testing::Values(errors_on::pipe, errors_on::terminal)),
                         [](const auto &info) {
                             return std::string(converters()[std::get<0>(info.param)].name) + "_at_" +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) == errors_on::terminal ? "_errors_on_terminal" : "");
                         });

}  // namespace
