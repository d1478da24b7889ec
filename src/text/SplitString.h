#pragma once
// The string splitter that key titles and the window-title parser share.

#include <string>
#include <vector>

// Cuts `text` at every `delimiter`, reading it as a stream: empty pieces between two delimiters
// or before a leading one count, a trailing delimiter gives no empty piece, an empty text gives
// none. The pieces are appended to `tokens`.
void SplitString(const std::string& text, char delimiter, std::vector<std::string>& tokens);
