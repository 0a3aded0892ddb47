#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

// JSON that comes from outside the running program (server replies, shared
// books, files, stored columns) is read through these. Copying, comparing,
// dumping and redacting a JSON value recurse once per level, so a value
// nested a few thousand levels deep overflows the stack: these readers refuse
// it first. No form this system writes comes near the bound.
namespace BoundedJson {

inline constexpr int kMaxDepth = 256;

// Throws FormatError for text that is not one JSON value or nests deeper
// than kMaxDepth.
nlohmann::json parse(std::string_view text);
nlohmann::ordered_json parseOrdered(std::string_view text);

// The same, but unreadable or too deep text gives a discarded value, for
// readers that take such text as absent.
nlohmann::json parseOrDiscarded(std::string_view text);
nlohmann::ordered_json parseOrderedOrDiscarded(std::string_view text);

// Throws FormatError when the brackets of `text` nest deeper than `maxDepth`
// (outside strings); says nothing about whether the rest is JSON.
void checkTextDepth(std::string_view text, int maxDepth = kMaxDepth);

// Throws FormatError when a value that arrived parsed nests deeper than
// `maxDepth`. Walks without recursion, so any depth is safe to check.
void checkDepth(const nlohmann::json &value, int maxDepth = kMaxDepth);
void checkDepth(const nlohmann::ordered_json &value, int maxDepth = kMaxDepth);
bool isWithinDepth(const nlohmann::json &value, int maxDepth = kMaxDepth);
bool isWithinDepth(const nlohmann::ordered_json &value, int maxDepth = kMaxDepth);

} // namespace BoundedJson
