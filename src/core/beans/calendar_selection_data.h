#pragma once

#include <QDateTime>
#include <QList>

#include <optional>

// What the calendar picker reports on every change of its selection: the
// chosen days, and apart from them where the selection starts and ends, so
// that a page reads one day, a range or a set of days from the same value.
// The value does not change once made.
class CalendarSelectionData
{
public:
    CalendarSelectionData() = default;
    CalendarSelectionData(QList<QDateTime> days, std::optional<QDateTime> start, std::optional<QDateTime> end);

    // In the order they were chosen; empty when nothing is chosen.
    const QList<QDateTime> &days() const { return days_; }
    // The first chosen day (where a range begins).
    const std::optional<QDateTime> &start() const { return start_; }
    // Where a range ends; none while fewer than two days are chosen or the
    // end is still open.
    const std::optional<QDateTime> &end() const { return end_; }

    bool operator==(const CalendarSelectionData &other) const;

private:
    QList<QDateTime> days_;
    std::optional<QDateTime> start_;
    std::optional<QDateTime> end_;
};

// Equal selections hash equally: the days in their order, then start and end.
size_t qHash(const CalendarSelectionData &selection, size_t seed = 0);
