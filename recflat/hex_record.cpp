#include "hex_record.hpp"

#include <string_view>

#include "messages.hpp"
#include "streams.hpp"

namespace recflat {

namespace {

std::string_view fault_head(record_fault fault)
{
    switch (fault) {
    case record_fault::checksum:
        return msg::checksum_error_head;
    case record_fault::data:
        return msg::data_error_head;
    default:
        return msg::header_error_head;
    }
}

}  // namespace

void end_on_bad_record(record_fault fault, const char *line)
{
    // The line keeps its LF, so the closing quote stands on the next line.
    kit::exit_with({fault_head(fault), kit::verbatim(line), msg::record_error_tail}, 1);
}

}  // namespace recflat
