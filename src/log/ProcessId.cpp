/*
 * Returns the process id from _getpid on Windows and from getpid elsewhere.
 */
#include "log/ProcessId.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

std::int64_t CurrentProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}
