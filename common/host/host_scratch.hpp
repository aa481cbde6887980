// A file of a run's own: bytes it puts aside while it reads, and reads
// back in another order, so that no image is held in memory.  It never has
// a name that anything could find, and the host removes it when the
// process ends, however it ends.
//
// One header, one implementation file per host: host_scratch_posix.cpp and
// host_scratch_windows.cpp.
#ifndef KIT_HOST_SCRATCH_HPP
#define KIT_HOST_SCRATCH_HPP

#include "host/host_io.hpp"

namespace kit::host {

// A new empty file open for reading and writing in the host's directory
// for temporary files (TMPDIR, else /tmp; the Windows temporary folder),
// or no_descriptor when none can be made.
descriptor open_scratch_file();

}  // namespace kit::host

#endif
