#pragma once
// UTF-8 (our text everywhere) to and from UTF-16 (what Windows' wide calls take).

#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
