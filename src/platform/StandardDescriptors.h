#pragma once
// A process may be started with standard input, output or error closed; the next file it opens
// would then take that place and receive what is meant for standard output.

namespace platform {

// Opens each closed standard descriptor (0 to 2) on the null device. Call first thing in main,
// before anything else opens a file. Never throws.
void OpenMissingStandardDescriptors() noexcept;

}  // namespace platform
