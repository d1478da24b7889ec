/*
 * Appends the pieces between delimiters to tokens: "a,,b," yields "a", "", "b", and the loop stops
 * once start reaches the size.
 */
#include "text/SplitString.h"

void SplitString(const std::string& text, char delimiter, std::vector<std::string>& tokens) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
