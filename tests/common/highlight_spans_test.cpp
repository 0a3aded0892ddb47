/*
 * Checks which parts of a text are marked for a search keyword, as a table of texts, keywords and
 * expected spans run through highlightSpans. The search is literal, ignores case, goes on behind
 * each match and gives an empty list when text or keyword is empty.
 */
#include "common/highlight_spans.h"

#include <gtest/gtest.h>

namespace {

struct SpanCase
{
    const char *name;
    QString text;
    QString keyword;
    // Each point is a start offset and a length, not a position: in "Abcab" the second "ab" is (3,
    // 2).
    QList<QPoint> spans;
};

TEST(HighlightSpans, FindsEveryLiteralOccurrenceRegardlessOfCase)
{
    // Neighbouring matches stay separate spans, as the two spaces at 3 and 4 in "a b  c" show.
    const SpanCase cases[] = {
        {"both ends, case ignored", QStringLiteral("Abcab"), QStringLiteral("ab"), {QPoint(0, 2), QPoint(3, 2)}},
        {"occurrences do not overlap", QStringLiteral("aaaa"), QStringLiteral("aa"), {QPoint(0, 2), QPoint(2, 2)}},
        {"a full stop is literal", QStringLiteral("a.b axb"), QStringLiteral("."), {QPoint(1, 1)}},
        {"a parenthesis is literal", QStringLiteral("f(x) (y"), QStringLiteral("("), {QPoint(1, 1), QPoint(5, 1)}},
        {"spaces are not trimmed",
         QStringLiteral("a b  c"),
         QStringLiteral(" "),
         {QPoint(1, 1), QPoint(3, 1), QPoint(4, 1)}},
        {"keyword with spaces kept whole", QStringLiteral("xAbyab"), QStringLiteral(" AB"), {}},
        {"empty keyword", QStringLiteral("abc"), QString(), {}},
        {"empty text", QString(), QStringLiteral("a"), {}},
        {"Chinese text", QStringLiteral("午餐和晚餐"), QStringLiteral("餐"), {QPoint(1, 1), QPoint(4, 1)}},
        // U+0130 lowers to two characters: the spans must still point at the
        // original text.
        {"a character whose lower case is longer comes first",
         QStringLiteral("\u0130x ab"),
         QStringLiteral("ab"),
         {QPoint(3, 2)}},
    };
    for (const SpanCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlightSpans(c.text, c.keyword), c.spans);
    }
}

} // namespace
