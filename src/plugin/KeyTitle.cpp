#include "plugin/KeyTitle.h"

#include <cctype>
#include <vector>

#include "log/StandardOutputEcho.h"
#include "text/SplitString.h"

namespace {

// Whether the text begins, after optional white space and a sign, with a decimal digit: the
// part of strtol's reading that decides whether it finds a number at all.
bool BeginsWithNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace

std::string FormatKeyTitle(const std::string& name) {
    if (name.empty()) return "";

    std::vector<std::string> tokens;
    SplitString(name, ' ', tokens);
    // Each word on a line of standard output, through the echo's own thread: a host that never
    // reads it must not stop the caller, which may hold a registry lock.
    for (const std::string& token : tokens) StandardOutputEcho::Process().Echo(token);
    if (tokens.size() == 2 && BeginsWithNumber(tokens[1])) return name;

    std::string title;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) title += '\n';
        title += tokens[i];
    }
    return title;
}
