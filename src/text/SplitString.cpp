#include "text/SplitString.h"

#include "log/StandardOutputEcho.h"

void SplitString(const std::string& text, char delimiter, std::vector<std::string>& tokens) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        // Through the echo's own thread: a host that never reads standard output must not stop
        // the state timer, which calls this with a registry lock held.
        StandardOutputEcho::Process().Echo(token);
        tokens.push_back(std::move(token));
        start = end + 1;
    }
}
