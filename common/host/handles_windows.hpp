// What the Windows host's sources share about a HANDLE: how the stream
// layer holds one, how files are shared, and which file one is on.
#ifndef KIT_HANDLES_WINDOWS_HPP
#define KIT_HANDLES_WINDOWS_HPP

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "host/host_files.hpp"
#include "host/host_io.hpp"

namespace kit {

// Others may read, write and delete a file the kit has open, as on POSIX.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline HANDLE handle_of(host::descriptor d)
{
    return reinterpret_cast<HANDLE>(d);
}

// The volume serial number and file index of what info describes.
inline file_id id_from(const BY_HANDLE_FILE_INFORMATION &info, bool regular)
{
    return {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
            regular};
}

// host::close()'s question before it closes h: false when removing the
// temporary files has closed this output's handle already (a stream still
// holds it), so that it is not closed twice; true when the caller closes it
// now.
bool output_handle_closing(HANDLE h);

// Called where a write has failed: once Ctrl-C or Ctrl-Break has begun
// removing the temporary files, the failure may be a handle closed under
// the run's thread, and the process is ending anyway, so the thread waits
// for that end instead of reporting a fault of its own.
void hold_if_breaking();

}  // namespace kit

#endif
