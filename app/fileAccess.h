// Reading the start of a file and replacing a file as a whole. A failure is a
// TRunError with the runtime's text for it, which the general error handler
// shows; nothing here needs a window.
#pragma once

#include "runtime.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fileio {

inline constexpr const char *kFileNotFound = "File not found";
inline constexpr const char *kPathNotFound = "Path not found";
inline constexpr const char *kAccessDenied = "File access denied";
inline constexpr const char *kInvalidName = "Invalid filename";
inline constexpr const char *kTooManyFiles = "Too many open files";
inline constexpr const char *kReadBeyondEnd = "Read beyond end of file";
inline constexpr const char *kReadError = "Disk read error";
inline constexpr const char *kDiskFull = "Disk full";
inline constexpr const char *kWriteError = "Disk write error";

// The first `size` bytes of the regular file `path` (a symbolic link is
// followed); a shorter file is "Read beyond end of file". Anything that is not
// a regular file (a folder, a device, a pipe) is refused without reading.
std::vector<std::uint8_t> readFileStart(const std::string &path, std::size_t size);

// Makes `path` hold exactly `bytes`, or leaves it as it was. The bytes go into
// a new file in the same folder, which is flushed to the disk and then renamed
// over `path`; on any failure it is removed again. A symbolic link at `path`
// stays a link and the file it names is replaced; a replaced file keeps its
// permissions, and a file without write permission is not replaced. The name
// is used exactly as given: nothing is appended.
void replaceFile(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace fileio
