// Micro-benchmarks of the hot paths, as time per byte of the text
// they read or write, so that a slower build shows where it lost: the two
// record decoders (line by line, and in runs of records that follow each
// other), the record formatter and the text-mode line reader.
// They print figures and judge nothing; ctest never runs them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/hex_record_writer.hpp"
#include "records/ihex_decoder.hpp"
#include "records/srec_decoder.hpp"
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace {

// The same pseudo-random bytes on every run.
std::vector<unsigned char> image_bytes(std::size_t n)
{
    std::vector<unsigned char> bytes(n);
    std::uint32_t x = 0x27C256;
    for (unsigned char &b : bytes) {
        x = x * 1664525 + 1013904223;
        b = static_cast<unsigned char>(x >> 24);
    }
    return bytes;
}

std::string hex_pair(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// S3 or Intel HEX data record lines of 16 bytes each, LF or CR LF.
std::vector<std::string> record_lines(bool srec, std::size_t records, const char *eol)
{
    const std::vector<unsigned char> bytes = image_bytes(16 * records);
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < records; ++r) {
        const auto address = static_cast<std::uint32_t>(16 * r);
        std::vector<unsigned> fields;
        if (srec)
            fields = {21, address >> 24 & 0xFF, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF};
        else
            fields = {16, address >> 8 & 0xFF, address & 0xFF, 0};
        for (int i = 0; i < 16; ++i)
            fields.push_back(bytes[16 * r + i]);
        unsigned sum = 0;
        for (unsigned f : fields)
            sum += f;
        fields.push_back(srec ? ~sum & 0xFF : -sum & 0xFF);
        std::string line = srec ? "S3" : ":";
        for (unsigned f : fields)
            line += hex_pair(f);
        lines.push_back(line + eol);
    }
    return lines;
}

void count_bytes(benchmark::State &state, std::size_t bytes_per_iteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes_per_iteration));
    state.counters["per_byte"] = benchmark::Counter(static_cast<double>(bytes_per_iteration),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The decoders over lines as they lie in a buffer, one after the other,
// as recflat takes them.
void decode_lines(benchmark::State &state, bool srec)
{
    std::string text;
    for (const std::string &l : record_lines(srec, 1024, "\r\n"))
        text += l;
    unsigned char record[kit::record_buffer_size];
    for (auto _ : state) {
        kit::ihex_state ihex;
        kit::decoded_line d;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t taken = srec ? kit::decode_srec(text.data() + at, text.size() - at, record, d)
                                           : kit::decode_ihex(text.data() + at, text.size() - at, record, ihex, d);
            if (d.fault != kit::record_fault::none)
                std::abort();
            at += taken;
            benchmark::DoNotOptimize(record);
        }
        benchmark::DoNotOptimize(d);
    }
    count_bytes(state, text.size());
}
BENCHMARK_CAPTURE(decode_lines, srec, true);
BENCHMARK_CAPTURE(decode_lines, ihex, false);

// The same lines as recflat's rising pass takes them: runs of records that
// follow each other, decoded straight into an image, a counter's step at a
// time.
void decode_runs(benchmark::State &state, bool srec)
{
    std::string text;
    for (const std::string &l : record_lines(srec, 1024, "\r\n"))
        text += l;
    std::vector<unsigned char> image(16 * 1024 + kit::record_buffer_size);
    for (auto _ : state) {
        kit::ihex_state ihex;
        std::size_t at = 0;
        std::size_t stored = 0;
        while (at < text.size()) {
            const kit::run_taken run =
                srec ? kit::decode_srec_run(text.data() + at, text.size() - at, static_cast<std::uint32_t>(stored),
                                                image.data() + stored, image.size() - stored, 4096)
                     : kit::decode_ihex_run(text.data() + at, text.size() - at, static_cast<std::uint32_t>(stored),
                                                image.data() + stored, image.size() - stored, 4096, ihex);
            if (run.text == 0)
                std::abort();
            at += run.text;
            stored += run.stored;
        }
        benchmark::DoNotOptimize(image.data());
    }
    count_bytes(state, text.size());
}
BENCHMARK_CAPTURE(decode_runs, srec, true);
BENCHMARK_CAPTURE(decode_runs, ihex, false);

// A file of its own for the stream benchmarks, removed at the end.
struct temp_file {
    std::string path;
    explicit temp_file(const std::string &bytes)
    {
        char name[] = "/tmp/kit-micro-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        ::close(fd);
        path = name;
    }
    ~temp_file() { ::unlink(path.c_str()); }
};

// The text-mode reader as recflat takes its lines: next_line() over 1 MiB
// of S3 records, with LF and with CR LF line ends.
void read_lines(benchmark::State &state, const char *eol)
{
    std::string text;
    for (const std::string &l : record_lines(true, 16384, eol))
        text += l;
    const temp_file file(text);
    char spare[1024];
    for (auto _ : state) {
        kit::input in;
        in.attach(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC), kit::stream_mode::text);
        kit::text_line line;
        std::size_t n = 0;
        while (in.next_line(line, spare, sizeof spare))
            n += line.size;
        benchmark::DoNotOptimize(n);
        in.close();
    }
    count_bytes(state, text.size());
}
BENCHMARK_CAPTURE(read_lines, lf, "\n");
BENCHMARK_CAPTURE(read_lines, cr_lf, "\r\n");

// The formatter through the text stream, as imgcast writes a file: 1 MiB
// of image into records with CR LF, to /dev/null.  Counted in the bytes
// written.
void format_records(benchmark::State &state)
{
    const std::vector<unsigned char> image = image_bytes(1 << 20);
    const std::size_t written = image.size() / kit::record_bytes * (kit::record_length(16) + 1);
    for (auto _ : state) {
        kit::output out;
        out.attach(::open("/dev/null", O_WRONLY | O_CLOEXEC), kit::stream_mode::text);
        kit::hex_record_writer records(out, 0);
        for (std::size_t at = 0; at < image.size(); at += kit::hex_record_writer::chunk_bytes)
            records.write_chunk(image.data() + at, kit::hex_record_writer::chunk_bytes);
        out.close();
    }
    count_bytes(state, written);
}
BENCHMARK(format_records);

}  // namespace

int main(int argc, char **argv)
{
    // The progress displays that the formatter draws go nowhere.
    kit::std_err.attach(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
