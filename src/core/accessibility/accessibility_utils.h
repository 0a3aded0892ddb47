#pragma once

#include "core/accessibility/ecma_pattern.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The rule engine over recognised lines (top to bottom). Rows in condition
// texts count from 1 (0 is the whole list, -1 the last line); indexes in
// field specs count from 0 (-1 the last line). Nothing here keeps state.
namespace AccessibilityUtils {

using Json = nlohmann::ordered_json;

// Recognised text is bounded before any rule sees it.
inline constexpr qsizetype kMaxLines = 500;
inline constexpr qsizetype kMaxLineLength = 1000;
QStringList boundedLines(QStringList lines);

// A condition list: one text or array, or a joiner ("&" all of, anything
// else any of) and then texts or arrays. Empty: false. A list of another
// shape raises a TypeError.
bool matched(const QStringList &lines, const Json &conditions);
// "row, operator, value"; never raises, anything wrong makes it false.
bool matchesSingleCondition(const QStringList &lines, const QString &condition);
// The whole-list test of row 0: "c", "nc", "a-regs", else a line test on any line.
bool conditionsMatched(const QString &op, const QStringList &lines, const QString &value);
// One line against a line operator; an invalid pattern raises a FormatError.
bool conditionMatched(const QString &op, const QString &line, const QString &value);
// The texts a type-2 field spec selects, trimmed and joined by one space;
// none when nothing was selected.
std::optional<QString> getMatchedNodes(const QStringList &lines, const Json &spec);
// Cut at the first two commas, each part trimmed; at most three parts.
QStringList splitWithLimit(const QString &text);
std::optional<QString> getNodeByIndex(const QStringList &lines, qint64 index);
// Every match of `pattern` over the lines joined by a tab.
QList<EcmaPattern::Match> matchedRegex(const QStringList &lines, const QString &pattern);

// A date text of a payment picture, as local time; `now` gives today and
// the current year.
std::optional<QDateTime> parseDate(const std::optional<QString> &text, const QDateTime &now);
std::optional<QDateTime> parseDate(const std::optional<QString> &text);
// The first number of the text, "," removed; signs are not read.
std::optional<double> parseAmount(const std::optional<QString> &text);

} // namespace AccessibilityUtils
