// Reading and writing descriptors whole, through signals and non-blocking descriptors; shared
// by the console and the file system.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace terravex {

// Writes all bytes to a descriptor, retrying after signals and waiting while a non-blocking
// descriptor is full; false with errno set on failure.
bool WriteAll(int fd, const char* data, std::size_t size);

// Reads what a descriptor has, up to size bytes, retrying after signals and waiting while a
// non-blocking descriptor has nothing yet; 0 at the end of the input, -1 with errno set on
// failure.
ssize_t ReadSome(int fd, char* buffer, std::size_t size);

}  // namespace terravex
