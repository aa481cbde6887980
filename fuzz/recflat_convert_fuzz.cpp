// recflat's whole conversion against a model of its rules: format
// detection, the record loop, the rising check and the image, whether
// appended (the bias's lead, 0xFF gaps, a negative bias shortening the next
// gaps) or laid out by address (overlaps, the later record winning, bytes
// before the start dropped), the Intel HEX base and 16-bit continuation,
// and the top of the address space.  A bad record must end the run with
// its message, status 1 and no image; a file with no mark and no data
// record with status 1 alone; anything else with status 0, the model's
// image and its size in the summary.  The format line must name the
// format the model found.
//
// The record file comes as raw bytes, or is built from a list of records
// (format, type, address, data, a repeat, some damage).  The model is a map
// from image offset to byte, filled by the rules.  A run ends with the
// kit's _exit, so each one is recflat::convert() in a forked child, on
// files in a directory of its own.  Inputs whose image would pass
// image_limit are not run, so that every run stays fast.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recflat/convert.hpp"
#include "child_coverage.hpp"
#include "fuzz_support.hpp"
#include "recflat/messages.hpp"
#include "run/process.hpp"

namespace {

// The decoder's messages, written out here as the model's own.
constexpr std::string_view header_error_head = "header error = \"";
constexpr std::string_view checksum_error_head = "checksum error = \"";
constexpr std::string_view data_error_head = "data error = \"";

using kit::fuzzing::file_contents;
using kit::fuzzing::hex_digit;
using kit::fuzzing::hex_pair;
using kit::fuzzing::memory_file;
using kit::fuzzing::pair_at;

constexpr std::uint64_t image_limit = 1 << 20;
constexpr std::uint64_t address_space = std::uint64_t{1} << 32;
constexpr std::size_t line_limit = 1023;  // a longer line comes in pieces

// ---- the model ----

// The lines recflat reads: text mode (the first 0x1A ends the file, CR LF
// is LF), each line with its LF, a longer one in pieces of 1023 bytes.
std::vector<std::string> lines_of(const std::string &file)
{
    std::string text;
    for (std::size_t i = 0; i < file.size() && file[i] != '\x1A'; ++i)
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
            text += file[i];
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t n = std::min(lf == std::string::npos ? text.size() - at : lf + 1 - at, line_limit);
        lines.push_back(text.substr(at, n));
        at += n;
    }
    return lines;
}

// The mark of the first line whose second and third characters are hex
// digits, however late it comes.
char mark_of(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        if (line.size() > 2 && hex_digit(line[1]) >= 0 && hex_digit(line[2]) >= 0)
            return line[0] == 'S' || line[0] == ':' ? line[0] : 0;
    return 0;
}

struct data_record {
    std::uint32_t address;
    std::string bytes;
};

enum class verdict { skip, data, bad };

struct line_verdict {
    verdict what = verdict::skip;
    std::string_view fault_head;  // for bad
    data_record record{};
};

line_verdict bad(std::string_view head)
{
    return {verdict::bad, head, {}};
}

// The sum of pairs at column `at` on, each strict, into bytes; false when
// one is not two hex digits or is cut off.
bool pairs_at(const std::string &line, std::size_t at, std::size_t n, std::string &bytes, unsigned &sum)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int b = pair_at(line, at + 2 * i);
        if (b < 0)
            return false;
        bytes += static_cast<char>(b);
        sum += static_cast<unsigned>(b);
    }
    return true;
}

// An S-record line.  S0, S5, S6 and an "S" whose type is no digit are
// skipped; S4 is refused; count and address must be strict pairs (header
// error) and the count at least the address length; data and checksum
// strict (checksum error) and the sum 0xFF.
line_verdict srec_line(const std::string &line)
{
    namespace msg = recflat::msg;
    if (line.size() < 2 || line[0] != 'S')
        return {};
    std::size_t address_bytes;
    switch (line[1]) {
    case '1':
    case '9':
        address_bytes = 2;
        break;
    case '2':
    case '8':
        address_bytes = 3;
        break;
    case '3':
    case '7':
        address_bytes = 4;
        break;
    case '4':
        return bad(header_error_head);
    default:
        return {};
    }
    std::string header;
    unsigned sum = 0;
    if (!pairs_at(line, 2, 1 + address_bytes, header, sum) || static_cast<unsigned char>(header[0]) < address_bytes)
        return bad(header_error_head);
    const std::size_t stored = static_cast<unsigned char>(header[0]) - address_bytes;
    std::string bytes;
    if (!pairs_at(line, 4 + 2 * address_bytes, stored, bytes, sum) || (sum & 0xFF) != 0xFF)
        return bad(checksum_error_head);
    if (stored < 2)
        return {};
    std::uint32_t address = 0;
    for (std::size_t i = 1; i <= address_bytes; ++i)
        address = address << 8 | static_cast<unsigned char>(header[i]);
    bytes.pop_back();  // the checksum
    return {verdict::data, {}, {address, bytes}};
}

// What an Intel HEX file's records carry from one to the next.
struct ihex_model_state {
    std::uint32_t base = 0;
    bool extended = false;           // a 02 or 04 has come
    std::uint64_t previous_end = 0;  // of the data record before
};

// An Intel HEX line.  Columns 1-8 strict (header error); a type above 05,
// or a 02 or 04 whose count is not 2, refused as a header error; 01, 03,
// 05 skipped; 00 and the address records strict in data and checksum (data
// error) and summing to 0.  A data record lies at the base plus its own
// address, or, before any 02 or 04, continues the record before it when its
// address is that record's end's low 16 bits and lies below that end.
line_verdict ihex_line(const std::string &line, ihex_model_state &state)
{
    namespace msg = recflat::msg;
    if (line.empty() || line[0] != ':')
        return {};
    std::string header;
    unsigned sum = 0;
    if (!pairs_at(line, 1, 4, header, sum))
        return bad(header_error_head);
    const unsigned count = static_cast<unsigned char>(header[0]);
    const unsigned type = static_cast<unsigned char>(header[3]);
    if (type > 5 || ((type == 2 || type == 4) && count != 2))
        return bad(header_error_head);
    if (type == 1 || type == 3 || type == 5)
        return {};
    std::string bytes;
    if (!pairs_at(line, 9, count + 1, bytes, sum))
        return bad(data_error_head);
    if ((sum & 0xFF) != 0)
        return bad(checksum_error_head);
    bytes.pop_back();  // the checksum
    if (type != 0) {
        const unsigned value = static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
        state.base = type == 2 ? value << 4 : value << 16;
        state.extended = true;
        return {};
    }
    if (count == 0)
        return {};
    const std::uint32_t own = static_cast<unsigned char>(header[1]) << 8 | static_cast<unsigned char>(header[2]);
    std::uint32_t address = state.base + own;
    if (!state.extended && own == (state.previous_end & 0xFFFF) && address < state.previous_end)
        address = static_cast<std::uint32_t>(state.previous_end);
    state.previous_end = std::uint64_t{address} + count;
    return {verdict::data, {}, {address, bytes}};
}

// The message of a bad record: the line as read, up to a NUL in it.
std::string message_for(std::string_view head, const std::string &line)
{
    const bool lf = !line.empty() && line.back() == '\n';
    std::string quoted = lf ? line.substr(0, line.size() - 1) : line;
    const std::size_t nul = quoted.find('\0');
    if (nul != std::string::npos)
        quoted.resize(nul);
    else if (lf)
        quoted += '\n';
    return std::string(head) + quoted + std::string("\"\n");
}

struct decoded_file {
    char mark = 0;
    std::vector<data_record> records;       // those before the first bad line
    std::optional<std::string> refusal;  // that line's message
};

decoded_file decode_file(const std::string &file)
{
    const std::vector<std::string> lines = lines_of(file);
    decoded_file d;
    d.mark = mark_of(lines);
    ihex_model_state ihex;
    for (const std::string &line : lines) {
        const line_verdict v = d.mark == 'S' ? srec_line(line) : ihex_line(line, ihex);
        if (v.what == verdict::bad) {
            d.refusal = message_for(v.fault_head, line);
            break;
        }
        if (v.what == verdict::data)
            d.records.push_back(v.record);
    }
    return d;
}

std::uint64_t end_of(const data_record &r)
{
    return std::uint64_t{r.address} + r.bytes.size();
}

// Where each record lies in a file that rises, or nullopt when the records
// do not rise: each must start at or above the end of the one before it,
// ends being full numbers, or exactly at that end modulo 2^32, and then it
// continues it, past 2^32 if that end is.
std::optional<std::vector<std::uint64_t>> rising_addresses(const std::vector<data_record> &records)
{
    std::vector<std::uint64_t> at;
    std::uint64_t end = 0;
    for (const data_record &r : records) {
        at.push_back(r.address == end % address_space ? end : r.address);
        if (at.back() < end)
            return std::nullopt;
        end = at.back() + r.bytes.size();
    }
    return at;
}

// The image, from the byte at each offset, 0xFF where none is; nullopt
// when it would pass image_limit.
std::optional<std::string> image_of(const std::vector<data_record> &records, std::int32_t bias)
{
    std::map<std::uint64_t, unsigned char> bytes;
    // Bytes come mostly in rising order: each is placed after the last.
    auto after_last = bytes.end();
    const auto place = [&](std::uint64_t offset, char b) {
        after_last = std::next(bytes.insert_or_assign(after_last, offset, static_cast<unsigned char>(b)));
    };
    std::uint64_t size = 0;
    if (records.empty()) {
        // Nothing is written.
    } else if (const auto at = rising_addresses(records)) {
        // Appended: the write position is a full number, not wrapped; a
        // gap up to a record above it is filled, a record at or below it
        // goes on where the image ends.
        std::int64_t position = std::int64_t{records.front().address} - bias;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto address = static_cast<std::int64_t>((*at)[i]);
            if (address > position) {
                size += static_cast<std::uint64_t>(address - position);
                position = address;
            }
            if (size + records[i].bytes.size() > image_limit)
                return std::nullopt;
            for (char b : records[i].bytes)
                place(size++, b);
            position += static_cast<std::int64_t>(records[i].bytes.size());
        }
    } else {
        // Laid out by address, from the lowest address less the bias to the
        // highest end; the later record wins, bytes before the start drop.
        std::uint64_t lowest = UINT64_MAX;
        std::uint64_t highest_end = 0;
        for (const data_record &r : records) {
            lowest = std::min<std::uint64_t>(lowest, r.address);
            highest_end = std::max(highest_end, end_of(r));
        }
        const std::int64_t origin = static_cast<std::int64_t>(lowest) - bias;
        size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(highest_end) - origin));
        if (size > image_limit)
            return std::nullopt;
        for (const data_record &r : records)
            for (std::size_t k = 0; k < r.bytes.size(); ++k) {
                const std::int64_t offset = static_cast<std::int64_t>(r.address + k) - origin;
                if (offset >= 0)
                    place(static_cast<std::uint64_t>(offset), r.bytes[k]);
            }
    }
    std::string image(size, '\xFF');
    for (const auto &[offset, b] : bytes)
        image[offset] = static_cast<char>(b);
    return image;
}

}  // namespace

// ---- the conversion, in a child ----

namespace {

constexpr int status_crashed = 86;  // a sanitizer's report
// Far above any image run here: only a fill that the model does not make
// (gigabytes across the top of the address space, say) reaches it, and
// fails as a write.
constexpr rlim_t child_file_limit = 64 << 20;

// The files of a conversion, shared by the fuzzer, the server and each
// child: the record file and the image in a directory of their own, and
// what the run writes on standard output and standard error.
struct conversion_files {
    conversion_files()
    {
        const char *tmp = std::getenv("TMPDIR");
        directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/kit-recflat-XXXXXX";
        FUZZ_CHECK(mkdtemp(directory.data()) != nullptr);
        input = directory + "/ROM.MOT";
        image = directory + "/ROM.BIN";
    }
    std::string directory;
    std::string input;
    std::string image;
    int console = memory_file();
    int messages = memory_file();
};

// The run as recflat's main() makes it: its consoles set up on the files
// in place of the standard descriptors, a sanitizer's report still where
// the fuzzer's go.
[[noreturn]] void run_child(const conversion_files &files, std::int32_t bias)
{
    kit::fuzzing::start_child_counters();
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::uintptr_t>(dup(2))));
    __sanitizer_set_death_callback([] { _exit(status_crashed); });
    signal(SIGALRM, SIG_DFL);
    alarm(10);
    const rlimit limit{child_file_limit, child_file_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    dup2(files.console, 1);
    dup2(files.messages, 2);
    lseek(1, 0, SEEK_SET);
    lseek(2, 0, SEEK_SET);
    kit::init_console();
    recflat::convert({.input_name = files.input.c_str(), .output_name = files.image.c_str(), .bias = bias});
}

// One int through a pipe, again where a signal (the fuzzer's timer)
// interrupts it.
bool send_int(int fd, std::int32_t value)
{
    ssize_t n;
    while ((n = write(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return n == sizeof value;
}

bool receive_int(int fd, std::int32_t &value)
{
    ssize_t n;
    while ((n = read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return n == sizeof value;
}

// A fork costs the page tables of the process forked, and the fuzzer's
// grow with its corpus: a server forked while the fuzzer is small forks
// each child instead.  It takes a bias, runs a child on the files, and
// answers with the child's wait status; it ends with the fuzzer.
class conversion_server {
public:
    conversion_server()
    {
        kit::fuzzing::share_child_counters();
        int request[2];
        int reply[2];
        FUZZ_CHECK(pipe(request) == 0 && pipe(reply) == 0);
        const pid_t pid = fork();
        FUZZ_CHECK(pid >= 0);
        if (pid == 0) {
            close(request[1]);
            close(reply[0]);
            serve(request[0], reply[1]);
        }
        close(request[0]);
        close(reply[1]);
        request_ = request[1];
        reply_ = reply[0];
    }
    ~conversion_server()
    {
        unlink(files_.input.c_str());
        unlink(files_.image.c_str());
        rmdir(files_.directory.c_str());
    }

    const conversion_files &files() const { return files_; }

    // The wait status of a child run on the files as they are now.
    int run(std::int32_t bias)
    {
        std::int32_t wait_status = 0;
        FUZZ_CHECK(send_int(request_, bias) && receive_int(reply_, wait_status));
        kit::fuzzing::take_child_counters();
        return wait_status;
    }

private:
    [[noreturn]] void serve(int request, int reply)
    {
        // Ctrl-C is the fuzzer's; the server goes when its requests end.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        std::int32_t bias;
        while (receive_int(request, bias)) {
            const pid_t pid = fork();
            if (pid == 0)
                run_child(files_, bias);
            int wait_status = pid < 0 ? -1 : 0;
            while (pid > 0 && waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
            }
            if (!send_int(reply, wait_status))
                break;
        }
        __real__exit(0);
    }

    conversion_files files_;
    int request_ = -1;
    int reply_ = -1;
};

struct outcome {
    int status = 0;  // the exit status, or 128 + a signal
    std::string console;
    std::string messages;
    std::optional<std::string> image;  // none when the run left no file
};

std::optional<std::string> contents_of(const std::string &name)
{
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string all = file_contents(fd);
    close(fd);
    return all;
}

outcome convert(const std::string &file, std::int32_t bias)
{
    static conversion_server server;
    const conversion_files &files = server.files();
    const int in = open(files.input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    FUZZ_CHECK(in >= 0);
    for (std::size_t done = 0; done < file.size();) {
        const ssize_t n = write(in, file.data() + done, file.size() - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    close(in);
    unlink(files.image.c_str());
    FUZZ_CHECK(ftruncate(files.console, 0) == 0 && ftruncate(files.messages, 0) == 0);
    const int wait_status = server.run(bias);
    outcome got;
    got.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    got.console = file_contents(files.console);
    got.messages = file_contents(files.messages);
    got.image = contents_of(files.image);
    return got;
}

// ---- the record file from a list of records ----

std::string srec_record(char type, std::size_t address_bytes, std::uint32_t address, const std::string &data,
                        bool lower)
{
    const auto count = static_cast<unsigned>(address_bytes + data.size() + 1);
    std::string line = std::string("S") + type + hex_pair(count, lower);
    unsigned sum = count;
    for (std::size_t i = address_bytes; i-- > 0;) {
        const unsigned b = (address >> (8 * i)) & 0xFF;
        line += hex_pair(b, lower);
        sum += b;
    }
    for (unsigned char b : data) {
        line += hex_pair(b, lower);
        sum += b;
    }
    return line + hex_pair(~sum & 0xFF, lower);
}

std::string ihex_record(unsigned type, std::uint32_t address, const std::string &data, bool lower)
{
    const auto count = static_cast<unsigned>(data.size() & 0xFF);
    std::string line = ":" + hex_pair(count, lower) + hex_pair((address >> 8) & 0xFF, lower) +
                       hex_pair(address & 0xFF, lower) + hex_pair(type, lower);
    unsigned sum = count + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
    for (unsigned char b : data) {
        line += hex_pair(b, lower);
        sum += b;
    }
    return line + hex_pair((0x100 - (sum & 0xFF)) & 0xFF, lower);
}

std::string some_bytes(FuzzedDataProvider &in, std::size_t n)
{
    std::string bytes = in.ConsumeBytesAsString(n);
    bytes.resize(n, '\x5A');
    return bytes;
}

// Addresses where the layout has its edges: 64 KiB, the sign bit, the top.
constexpr std::uint32_t landmarks[] = {0, 0xFF00, 0x10000, 0x7FFFFF00, 0x80000000, 0xFFFF0000, 0xFFFFFF00};

std::uint32_t some_address(FuzzedDataProvider &in, std::uint64_t next)
{
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return static_cast<std::uint32_t>(next);
    case 1:
        return static_cast<std::uint32_t>(next + static_cast<std::uint64_t>(in.ConsumeIntegralInRange(-64, 64)));
    case 2:
        return static_cast<std::uint32_t>(next +
                                          static_cast<std::uint64_t>(in.ConsumeIntegralInRange(-0x20000, 0x20000)));
    case 3:
        return landmarks[in.ConsumeIntegralInRange<std::size_t>(0, std::size(landmarks) - 1)] +
               static_cast<std::uint32_t>(in.ConsumeIntegralInRange(-0x100, 0x100));
    default:
        return in.ConsumeIntegral<std::uint32_t>();
    }
}

// One character changed, one inserted, the line cut short or lower-cased.
void damage(FuzzedDataProvider &in, std::string &line)
{
    const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, line.size());
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        if (at < line.size())
            line[at] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
        break;
    case 1:
        line.insert(at, 1, static_cast<char>(in.ConsumeIntegral<std::uint8_t>()));
        break;
    case 2:
        line.resize(at);
        break;
    default:
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c; });
    }
}

std::string built_file(FuzzedDataProvider &in)
{
    const bool srec = in.ConsumeBool();
    const char *line_end = in.ConsumeBool() ? "\r\n" : "\n";
    std::string file;
    std::uint64_t next = 0;  // where the last data record built ends
    std::uint32_t base = 0;  // the base of the last address record built
    while (in.remaining_bytes() > 0) {
        const auto step = in.ConsumeIntegral<std::uint8_t>();
        const bool lower = (step & 0x10) != 0;
        std::vector<std::string> lines;
        const unsigned kind = step & 7;
        if (kind < 5) {
            // Data records, a run of them where the step asks.
            std::uint32_t address = some_address(in, next);
            const std::size_t count = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 16) : in.ConsumeIntegralInRange(0, 255);
            const int repeat = (step & 0x40) ? in.ConsumeIntegralInRange(2, 300) : 1;
            const int width = in.ConsumeIntegralInRange(0, 3);  // S1, S2, S3 or the least that holds it
            if (!srec && address - base > 0xFFFF && in.ConsumeBool()) {
                const bool segment = address < 0x100000 && in.ConsumeBool();
                base = segment ? (address & 0xF0000) : (address & 0xFFFF0000);
                const unsigned value = segment ? base >> 4 : base >> 16;
                lines.push_back(ihex_record(segment ? 2 : 4, 0, {static_cast<char>(value >> 8), static_cast<char>(value)}, lower));
            }
            for (int i = 0; i < repeat; ++i) {
                const std::string data = some_bytes(in, count);
                if (srec) {
                    const std::size_t bytes = width == 0 ? (address > 0xFFFFFF ? 4 : address > 0xFFFF ? 3 : 2) : static_cast<std::size_t>(width) + 1;
                    lines.push_back(srec_record(static_cast<char>('0' + bytes - 1), bytes, address, data, lower));
                } else {
                    lines.push_back(ihex_record(0, address - base, data, lower));
                }
                address += static_cast<std::uint32_t>(count);
            }
            next = address;
        } else if (kind < 7) {
            // A record that carries no data, or one to be refused.
            const auto type = in.ConsumeIntegral<std::uint8_t>();
            const std::string data = some_bytes(in, in.ConsumeIntegralInRange(0, 8));
            const auto address = in.ConsumeIntegral<std::uint32_t>();
            if (srec) {
                static constexpr char types[] = "0456789A";
                const char t = types[type % 8];
                const std::size_t bytes = t == '7' ? 4 : t == '8' ? 3 : 2;
                lines.push_back(srec_record(t, bytes, address, (type & 8) ? data : std::string(), lower));
            } else if (type % 4 == 3) {
                // An address record whose base the data after it takes.
                const unsigned t = (type & 8) ? 2 : 4;
                const std::string value = some_bytes(in, 2);
                base = (static_cast<unsigned char>(value[0]) << 8 | static_cast<unsigned char>(value[1])) << (t == 2 ? 4 : 16);
                lines.push_back(ihex_record(t, address & 0xFFFF, value, lower));
            } else {
                // 01, 03, 05, or any type (above 05, a 02 or 04 of another count).
                static constexpr unsigned types[] = {1, 3, 5};
                const unsigned t = type % 4 == 0 ? in.ConsumeIntegral<std::uint8_t>() : types[type % 4 - 1];
                lines.push_back(ihex_record(t, address & 0xFFFF, data, lower));
            }
        } else {
            // A line that is no record: a comment, a banner, a blank, or
            // one long enough to come in pieces.
            const std::string piece = in.ConsumeRandomLengthString(40);
            const int times = (step & 0x40) ? in.ConsumeIntegralInRange(2, 60) : 1;
            std::string line;
            for (int i = 0; i < times; ++i)
                line += piece;
            lines.push_back(line);
        }
        // One line of the step damaged, or left without its line end, so
        // that it goes on into the next.
        const std::size_t marked = in.ConsumeIntegralInRange<std::size_t>(0, lines.size() - 1);
        if (step & 0x20)
            damage(in, lines[marked]);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            file += lines[i];
            if (i != marked || !(step & 0x80))
                file += line_end;
        }
    }
    return file;
}

// The bias a DOS option gives: "%lx" in 32 bits, so any value.
std::int32_t some_bias(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return 0;
    case 1:
        return in.ConsumeIntegralInRange(-0x400, 0x400);
    case 2:
        return in.ConsumeIntegralInRange(-0x100000, 0x100000);
    default:
        return in.ConsumeIntegral<std::int32_t>();
    }
}

// A console's text as it reaches its file: every LF as CR LF.
std::string text_mode(std::string_view text)
{
    std::string file;
    for (char c : text) {
        if (c == '\n')
            file += '\r';
        file += c;
    }
    return file;
}

void show(const char *what, const std::string &bytes)
{
    std::fprintf(stderr, "%s (%zu bytes): \"", what, bytes.size());
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4096); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n')
            std::fputs("\\n", stderr);
        else if (c == '\r')
            std::fputs("\\r", stderr);
        else if (c == '"' || c == '\\')
            std::fprintf(stderr, "\\%c", c);
        else if (c >= 0x20 && c < 0x7F)
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputs(bytes.size() > 4096 ? "\"...\n" : "\"\n", stderr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool raw = in.ConsumeBool();
    const std::int32_t bias = some_bias(in);
    const std::string file = raw ? in.ConsumeRemainingBytesAsString() : built_file(in);

    const decoded_file decoded = decode_file(file);
    // What the product writes before a bad record must stay small too.
    const std::optional<std::string> image = image_of(decoded.records, bias);
    if (!image)
        return -1;

    // The format line, then a refusal's message and no image, or the
    // image and the summary of its size.
    namespace msg = recflat::msg;
    outcome expected;
    expected.console = text_mode(decoded.mark == 'S'   ? msg::format_srec
                                 : decoded.mark == ':' ? msg::format_ihex
                                                       : msg::format_unknown);
    if (decoded.refusal) {
        expected.status = 1;
        expected.messages = text_mode(*decoded.refusal);
    } else if (decoded.records.empty() && decoded.mark == 0) {
        expected.status = 1;  // not a hex file
    } else {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%zu (0x%04zX)\n", image->size(), image->size());
        expected.messages = text_mode(std::string(msg::size_head) + numbers);
        expected.image = image;
    }

    const outcome got = convert(file, bias);
    if (got.status != expected.status || got.console != expected.console || got.messages != expected.messages ||
        got.image != expected.image) {
        std::fprintf(stderr, "bias /%s%X\n", bias < 0 ? "-" : "",
                     bias < 0 ? 0u - static_cast<unsigned>(bias) : static_cast<unsigned>(bias));
        show("record file", file);
        std::fprintf(stderr, "status %d, expected %d\n", got.status, expected.status);
        show("standard output", got.console);
        show("expected", expected.console);
        show("standard error", got.messages);
        show("expected", expected.messages);
        if (got.image && expected.image) {
            const auto diff = std::mismatch(got.image->begin(), got.image->end(), expected.image->begin(), expected.image->end());
            std::fprintf(stderr, "image of %zu bytes, expected %zu, first difference at offset %td\n", got.image->size(),
                         expected.image->size(), diff.first - got.image->begin());
        } else {
            std::fprintf(stderr, "image %s, expected %s\n", got.image ? "written" : "none", expected.image ? "one" : "none");
        }
    }
    FUZZ_CHECK(got.status == expected.status);
    FUZZ_CHECK(got.console == expected.console);
    FUZZ_CHECK(got.messages == expected.messages);
    FUZZ_CHECK(got.image == expected.image);
    return 0;
}
