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

#include "host_files.hpp"
#include "host_io.hpp"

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

}  // namespace kit

#endif
