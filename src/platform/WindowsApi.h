#pragma once
// <windows.h> as the Win32 backend takes it: without the min and max macros and the rarely used
// parts. Only the Win32 backend's files include it.

#ifndef NOMINMAX
#define NOMINMAX  // MinGW's C++ headers define it too; in a unity build they may come first
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
