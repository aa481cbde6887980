// What a read or write that fails on a data file does.
//
// The converters' inputs and outputs are data: a fault ends the run on the
// spot, with "read error" or "write error" and status 1, after every other
// output has been written out, so that no caller checks a read or a write.
// Ending a run is the run layer's (run/process.hpp), which installs the
// handler when it sets the process up; a stream only reports its fault.
#ifndef KIT_DATA_FAULTS_HPP
#define KIT_DATA_FAULTS_HPP

namespace kit {

enum class data_fault { read, write };

// Does not return while a run goes on; returns when the process is
// already ending with a status of its own, or when no handler is set.
using data_fault_handler = void (*)(data_fault);

void set_data_fault_handler(data_fault_handler handler);
void report_data_fault(data_fault fault);

}  // namespace kit

#endif
