// IMGCAST: a flat binary file to Intel HEX data records of 16 bytes from a
// start address, on a file or on standard output.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "field_reader.hpp"
#include "file_names.hpp"
#include "hex_record_formatter.hpp"
#include "host_files.hpp"
#include "lone_flag.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "progress.hpp"
#include "streams.hpp"

namespace {

kit::stream input;
kit::stream output_file;

bool is_option(std::string_view arg)
{
    return kit::is_option_argument(arg, "/-");
}

// Only the first option is read, wherever it stands; later ones are never
// looked at, even when they hold no number.
void read_start_address(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!is_option(arg))
            continue;
        if (!kit::read_hex_field(arg.substr(1), imgcast::record_address))
            kit::exit_with(imgcast::msg::bad_address, 1);
        return;
    }
}

int next_file_argument(int argc, char **argv, int from)
{
    for (int i = from; i < argc; ++i)
        if (!is_option(argv[i]))
            return i;
    return argc;
}

// Collects many record lines and hands them to the text stream in one
// call, which turns each line feed into CR LF.
class record_writer {
public:
    explicit record_writer(kit::stream &out) : out_(out) {}

    void data(const unsigned char *block, int count)
    {
        // The count before the block, so the counter shows before every
        // 16th record: 0000, 0100, 0200, ...
        if (input_count_ % 256 == 0)
            kit::show_progress(static_cast<std::int32_t>(input_count_));
        add(block, count);
        input_count_ += static_cast<std::uint32_t>(count);
    }

    void end()
    {
        add(nullptr, 0);
        hand_over();
    }

    // Before every refill of the input, so that a read error that ends the
    // run leaves the records of everything read before it in the output.
    // The lines are data, ASCII on any console.
    void hand_over()
    {
        if (used_ > 0)
            out_.print({kit::verbatim(std::string_view(lines_, used_))});
        used_ = 0;
    }

    std::uint32_t input_count() const { return input_count_; }

private:
    static constexpr std::size_t lines_room = 1024 * imgcast::hex_record_room;

    void add(const unsigned char *block, int count)
    {
        if (lines_room - used_ < imgcast::hex_record_room)
            hand_over();
        imgcast::format_hex_record(block, count, lines_ + used_);
        used_ += imgcast::hex_record_length(count);
        // On a terminal each record line is a call of its own, shown at once.
        if (out_.flushes_each_print())
            hand_over();
    }

    kit::stream &out_;
    std::uint32_t input_count_ = 0;  // 32-bit arithmetic, as the summary shows it
    std::size_t used_ = 0;
    static char lines_[lines_room];
};

char record_writer::lines_[record_writer::lines_room];

// Cuts the input into blocks of 16 bytes straight from the stream's
// buffer; only a block that straddles two fills is copied.
void convert(kit::stream &in, record_writer &records)
{
    unsigned char carry[16];
    std::size_t carried = 0;
    const unsigned char *data = nullptr;
    for (;;) {
        records.hand_over();
        std::size_t n = in.available(data);
        if (n == 0)
            break;
        std::size_t used = 0;
        if (carried > 0) {
            used = std::min(n, sizeof carry - carried);
            std::memcpy(carry + carried, data, used);
            carried += used;
            if (carried < sizeof carry) {
                in.consume(used);
                continue;
            }
            records.data(carry, 16);
            carried = 0;
        }
        for (; n - used >= 16; used += 16)
            records.data(data + used, 16);
        carried = n - used;
        std::memcpy(carry, data + used, carried);
        in.consume(n);
    }
    if (carried > 0)
        records.data(carry, static_cast<int>(carried));
    records.end();
}

void print_summary(std::uint32_t start, std::uint32_t count)
{
    namespace msg = imgcast::msg;
    kit::std_err.print({msg::size_head, kit::dec(static_cast<std::int32_t>(count)),
                        msg::size_hex_open, kit::hex4(count), msg::size_tail});
    kit::std_err.print({msg::range_head, kit::hex4(start), msg::range_between,
                        kit::hex4(start + count), msg::range_tail});
}

}  // namespace

int main(int argc, char **argv)
{
    namespace msg = imgcast::msg;
    kit::init_console();
    kit::answer_version(argc, argv, msg::banner);
    kit::std_err.print({msg::banner});
    if (argc < 2 || kit::asks_for_help(argc, argv)) {
        kit::std_err.print({kit::text::heading_function, msg::help_function,
                            kit::text::heading_usage, msg::help_usage,
                            kit::text::heading_description, msg::help_description});
        kit::exit_process(0);
    }

    imgcast::record_address = 0;
    read_start_address(argc, argv);

    int input_arg = next_file_argument(argc, argv, 1);
    if (input_arg == argc)
        kit::exit_with(msg::no_input, 1);
    kit::file_id input_id;
    if (!kit::open_input(input, argv[input_arg], kit::stream_mode::binary, &input_id))
        kit::exit_cannot_open(argv[input_arg]);

    int output_arg = next_file_argument(argc, argv, input_arg + 1);
    kit::stream *out = &kit::std_out;
    if (output_arg < argc) {
        if (!kit::open_output(output_file, argv[output_arg], kit::stream_mode::text, {input_id}))
            kit::exit_cannot_open(argv[output_arg]);
        out = &output_file;
    } else {
        // Standard output carries the records: a full disk must not pass
        // for success, nor may the records go into the input they are made
        // of ("imgcast ROM.BIN >> ROM.BIN" would feed on itself).
        kit::std_out.exit_on_fault();
        if (kit::same_file(kit::file_id_of(kit::std_out.fd()), input_id))
            kit::exit_with(kit::text::write_error, 1);
    }

    auto start = static_cast<std::uint32_t>(imgcast::record_address);
    record_writer records(*out);
    convert(input, records);

    input.close();
    out->close();
    print_summary(start, records.input_count());
    kit::exit_process(0);
}
