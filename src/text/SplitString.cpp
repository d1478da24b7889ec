#include "text/SplitString.h"

#include <cstdio>

void SplitString(const std::string& text, char delimiter, std::vector<std::string>& tokens) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        // One write per line, so that pieces echoed by several threads never interleave.
        std::string line = token + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        tokens.push_back(std::move(token));
        start = end + 1;
    }
}
