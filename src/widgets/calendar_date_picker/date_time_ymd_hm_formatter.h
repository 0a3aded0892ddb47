#pragma once

#include <QDateTime>
#include <QString>
#include <QValidator>

#include <optional>

// The typed form of a bill's moment, "yyyy-MM-dd HH:mm" (2024-05-07 09:05),
// and the field filter that builds it while the digits are typed: whatever
// is typed or pasted, only its digits count, and the separators come in
// their places by themselves, so the user never types one.
class DateTimeYmdHmFormatter : public QValidator
{
    Q_OBJECT
public:
    explicit DateTimeYmdHmFormatter(QObject *parent = nullptr);

    // At most this many digits: year, month, day, hour and minute.
    static constexpr int kMaxDigits = 12;

    // The text form of `value`: the year unpadded, the rest in two digits.
    static QString formatDateTime(const QDateTime &value);
    // The same form from its parts, for a moment the local clock may not
    // have (it is written as chosen, not as the clock would move it).
    static QString formatDateTime(const QDate &day, int hour, int minute);
    // The local moment written in `text` (white space around it allowed),
    // seconds zero; none unless the text has exactly the form above and
    // names a day the calendar has and a time the local clock shows on it
    // (a time skipped when the clocks go forward is none).
    static std::optional<QDateTime> parseDateTimeText(const QString &text);
    // What the field shows for an edit that left `text` in it: the first
    // twelve ASCII digits of it, in the form above as far as they reach.
    static QString formatEditText(const QString &text);

    // Rewrites every edit as `formatEditText` and puts the caret at its end.
    State validate(QString &input, int &position) const override;
};
