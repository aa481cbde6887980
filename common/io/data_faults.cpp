#include "io/data_faults.hpp"

namespace kit {
namespace {

data_fault_handler handler = nullptr;

}  // namespace

void set_data_fault_handler(data_fault_handler h)
{
    handler = h;
}

void report_data_fault(data_fault fault)
{
    if (handler)
        handler(fault);
}

}  // namespace kit
