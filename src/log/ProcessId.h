#pragma once
// The running process's identifier, as the operating system's tools show it.

#include <cstdint>

std::int64_t CurrentProcessId();
