#pragma once

namespace combinations {

// System calls that fail on request, for tests that link this library and for trying the
// programs by hand with LD_PRELOAD. The faults are a comma-separated list, taken from
// SetInjectedFaults() or else from the environment variable COMBINATIONS_FAULTS:
//   fdatasync  fdatasync() fails with EIO
//   write      write() and pwrite() to a regular file fail with ENOSPC
//   fallocate  fallocate() fails with ENOSPC
//   tmpfile    open() with O_TMPFILE fails with EOPNOTSUPP, as on a file system without it
//   slowwrite  write() and pwrite() to a regular file take 1 ms and write at most 64 KiB
//   slowsync   fdatasync() of a regular file takes 1.5 s, as on a slow disk
extern "C" void SetInjectedFaults(const char* faults);

} // namespace combinations
