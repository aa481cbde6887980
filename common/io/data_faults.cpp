#include "io/data_faults.hpp"

#include "host/host_io.hpp"

namespace kit {
namespace {

data_fault_end run_end = nullptr;

}  // namespace

void set_data_fault_end(data_fault_end end)
{
    run_end = end;
}

void end_run_on_data_fault(data_fault fault)
{
    if (run_end)
        run_end(fault);
    host::end_process(1);
}

}  // namespace kit
