#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A regular expression from the user's stored rules or a restored backup,
// compiled as near to ECMAScript as PCRE2 goes: UTF, "\u" escapes, "$" only
// at the very end, ASCII classes (no UCP), a bounded length and a bounded
// amount of backtracking per match. A pattern that does not compile, is too
// long or runs out of its match budget is invalid: FormatError.
class EcmaPattern
{
public:
    static constexpr qsizetype kMaxLength = 1000;

    struct Match
    {
        qsizetype start = 0;
        qsizetype end = 0;
        // Group 0 is the whole match; a group that took no part is none.
        QList<std::optional<QString>> groups;
    };

    explicit EcmaPattern(const QString &pattern, bool caseInsensitive = false);
    ~EcmaPattern();
    EcmaPattern(EcmaPattern &&) noexcept;
    EcmaPattern &operator=(EcmaPattern &&) noexcept;

    int groupCount() const { return groupCount_; }
    // The first match at or after `from`.
    std::optional<Match> firstMatch(const QString &text, qsizetype from = 0) const;
    // Every match, left to right, not overlapping; an empty match moves on
    // by one character.
    QList<Match> allMatches(const QString &text) const;
    bool isFoundIn(const QString &text) const { return firstMatch(text).has_value(); }

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    int groupCount_ = 0;
};
