// What a read or write that fails on a data file does.
//
// The converters' inputs and outputs are data: a fault ends the run at the
// call that meets it, with "read error" or "write error" and status 1,
// after every other output has been written out, so that no caller checks
// a read or a write.  Ending a run is the run layer's (run/process.hpp),
// which sets its end here when it sets the process up; a stream only says
// which fault it met.
#ifndef KIT_DATA_FAULTS_HPP
#define KIT_DATA_FAULTS_HPP

namespace kit {

enum class data_fault { read, write };

// The run's end on a data fault; it does not return.
using data_fault_end = void (*)(data_fault);

void set_data_fault_end(data_fault_end end);

// Ends the run through the end set above.  A stream used with no run set
// up (a unit test) ends the process with status 1.
[[noreturn]] void end_run_on_data_fault(data_fault fault);

}  // namespace kit

#endif
