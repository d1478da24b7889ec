/*
 * Parses JSON text through nlohmann's parse with a callback that throws std::invalid_argument
 * where an array or object would open at depth kMaxJsonNesting or deeper. The non-throwing path
 * turns that throw, like ordinary syntax errors, into a discarded value.
 */
#include "text/BoundedJson.h"

#include <stdexcept>

nlohmann::json ParseBoundedJson(const std::string& text, bool allowExceptions) {
    // The parser tells the depth of what it is about to open: 0 for the outermost value.
    const nlohmann::json::parser_callback_t bound = [](int depth, nlohmann::json::parse_event_t event,
                                                       nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= kMaxJsonNesting) {
            throw std::invalid_argument("JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
        }
        return true;
    };
    if (allowExceptions) return nlohmann::json::parse(text, bound);
    try {
        // With exceptions off, the library reports syntax errors as discarded, but the callback's
        // own throw still escapes the parse, hence the catch.
        return nlohmann::json::parse(text, bound, false);
    } catch (const std::invalid_argument&) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}
