#pragma once
// JSON text from outside, parsed with a bound on its nesting: the JSON library copies and writes
// nested values recursively, so a value nested some ten thousand levels deep would exhaust a
// thread's stack.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

// Deeper than any message or answer the plugin reads, and far below what a stack can take.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Parses `text` as nlohmann::json::parse does, and stops with std::invalid_argument where an
// array or object opens deeper than kMaxJsonNesting levels, before anything deeper is built.
// Without exceptions, a discarded value stands for either failure.
nlohmann::json ParseBoundedJson(const std::string& text, bool allowExceptions = true);
