#pragma once
// A guard for JSON text from outside: the JSON library copies and writes nested values
// recursively, so a value nested some ten thousand levels deep would exhaust a thread's stack.

#include <cstddef>
#include <string>

// Deeper than any message or answer the plugin reads, and far below what a stack can take.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Whether no array or object in `text` is nested deeper than `limit` levels. Brackets inside
// strings do not count. Looks at bytes only: the text need not be valid JSON.
bool JsonNestingWithin(const std::string& text, std::size_t limit = kMaxJsonNesting);
