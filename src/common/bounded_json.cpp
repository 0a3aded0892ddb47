/*
 * Guards nlohmann::json against deep nesting, on two routes that share one limit and one error.
 * Text is scanned for bracket depth before the parser sees it, and values already parsed are
 * walked with an explicit stack. The templates in the unnamed namespace hold the logic once for
 * both the sorted and the ordered JSON type. Failures surface as FormatError, as a discarded value
 * or as false, depending on the entry point.
 */
#include "common/bounded_json.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace BoundedJson {

namespace {

[[noreturn]] void throwTooDeep(int maxDepth)
{
    throw FormatError(QStringLiteral("JSON nested deeper than %1 levels is refused").arg(maxDepth));
}

template<class J> J parseText(std::string_view text)
{
    // Stays ahead of the parse, so no deep value is ever built, and outside the try, so its
    // FormatError passes through unchanged.
    checkTextDepth(text);
    try {
        // The base exception class caught below covers syntax errors as well as numbers out of
        // range, such as 1e999.
        return J::parse(text);
    } catch (const nlohmann::json::exception &error) {
        throw FormatError(QStringLiteral("Invalid JSON text: %1").arg(QString::fromUtf8(error.what())));
    }
}

template<class J> J parseTextOrDiscarded(std::string_view text)
{
    try {
        checkTextDepth(text);
    } catch (const FormatError &) {
        return J(nlohmann::json::value_t::discarded);
    }
    // With exceptions switched off, the parser itself returns a discarded value for malformed
    // text, matching the too-deep case above.
    return J::parse(text, nullptr, false);
}

template<class J> bool withinDepth(const J &value, int maxDepth)
{
    // Containers only: scalars add no level. The pending list holds each
    // container with its own depth, so the walk needs no call stack.
    if (!value.is_structured())
        return true;
    // The outermost container counts as level 1: with maxDepth 2, [[1]] passes and [[[]]] fails,
    // as in checkTextDepth.
    std::vector<std::pair<const J *, int>> pending {{&value, 1}};
    while (!pending.empty()) {
        // Copied, not referenced, because pop_back destroys the element.
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return false;
        for (const J &child : *current) {
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
        }
    }
    return true;
}

} // namespace

nlohmann::json parse(std::string_view text)
{
    return parseText<nlohmann::json>(text);
}

// ordered_json keeps object keys in text order, where json sorts them.
nlohmann::ordered_json parseOrdered(std::string_view text)
{
    return parseText<nlohmann::ordered_json>(text);
}

nlohmann::json parseOrDiscarded(std::string_view text)
{
    return parseTextOrDiscarded<nlohmann::json>(text);
}

nlohmann::ordered_json parseOrderedOrDiscarded(std::string_view text)
{
    return parseTextOrDiscarded<nlohmann::ordered_json>(text);
}

void checkTextDepth(std::string_view text, int maxDepth)
{
    // A prefix that the parser accepts has exactly this bracket depth; text
    // that goes wrong earlier is refused by the parser before it gets deep.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash consumes exactly one following character, so in "a\\" the last quote
            // still closes the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                throwTooDeep(maxDepth);
            break;
        case ']':
        case '}':
            // Bracket kinds are not matched: [} balances here and is left to the parser.
            --depth;
            break;
        default:
            break;
        }
    }
}

bool isWithinDepth(const nlohmann::json &value, int maxDepth)
{
    return withinDepth(value, maxDepth);
}

bool isWithinDepth(const nlohmann::ordered_json &value, int maxDepth)
{
    return withinDepth(value, maxDepth);
}

void checkDepth(const nlohmann::json &value, int maxDepth)
{
    if (!withinDepth(value, maxDepth))
        throwTooDeep(maxDepth);
}

void checkDepth(const nlohmann::ordered_json &value, int maxDepth)
{
    if (!withinDepth(value, maxDepth))
        throwTooDeep(maxDepth);
}

} // namespace BoundedJson
