#include "run/process.hpp"

#include <cstdlib>
#include <vector>

#include "text/console_charset.hpp"
#include "io/data_faults.hpp"
#include "host/host_console.hpp"
#include "host/host_files.hpp"
#include "host/host_io.hpp"
#include "text/sjis_text.hpp"

namespace kit {
namespace {

std::vector<buffered_writer *> outputs;

bool shows_utf8(charset_setting setting, const console &c)
{
    switch (setting) {
    case charset_setting::sjis:
        return false;
    case charset_setting::utf8:
        return true;
    default:
        return terminal_wants_conversion(c.fd());
    }
}

void choose_console_charsets()
{
    const charset_setting setting = charset_setting_of(std::getenv("ROMKIT_CHARSET"));
    std_out.set_kit_text_utf8(shows_utf8(setting, std_out));
    std_err.set_kit_text_utf8(shows_utf8(setting, std_err));
}

[[noreturn]] void end_on_data_fault(data_fault fault)
{
    exit_with(fault == data_fault::read ? text::read_error : text::write_error, 1);
}

// Standard error last: the message of an error exit comes after every
// output, and what standard output holds goes out before it.  A write
// that fails now is let go: the run already ends with a status of its own.
void write_out_all_but_standard_error()
{
    for (buffered_writer *out : outputs)
        out->flush_at_exit();
    std_out.flush_at_exit();
}

}  // namespace

void init_console()
{
    host::prepare_process();
    std_out.attach(host::standard_descriptor(1));
    std_err.attach(host::standard_descriptor(2));
    // On one file or pipe, standard error alone is written through: it
    // carries a few texts a run, while standard output may carry data
    // (records), which stays in large writes.  Standard error then never
    // holds a text that later output could overtake, and what standard
    // output holds goes out before each text of standard error.
    const bool one_file = host::same_file_or_pipe(std_out.fd(), std_err.fd());
    std_out.set_flush_each_print(host::is_terminal(std_out.fd()));
    std_err.set_flush_each_print(one_file || host::is_terminal(std_err.fd()));
    std_err.set_written_out_first(one_file ? &std_out : nullptr);
    choose_console_charsets();
    set_data_fault_end(end_on_data_fault);
}

void write_out_at_exit(buffered_writer &out)
{
    outputs.push_back(&out);
}

void exit_process(int status)
{
    write_out_all_but_standard_error();
    std_err.draw_held_back();
    std_err.flush();
    // What a finished run has committed is gone from the list.
    host::remove_outputs();
    host::end_process(status);
}

void exit_with(std::initializer_list<print_part> message, int status)
{
    // The message comes after every output is written out, last of all.
    write_out_all_but_standard_error();
    std_err.print(message);
    exit_process(status);
}

}  // namespace kit
