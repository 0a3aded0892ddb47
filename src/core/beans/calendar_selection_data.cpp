/*
 * Holds the picker's selection and lets it serve as a key in Qt's hash containers, with equality
 * and hash built on the same three parts.
 */
#include "core/beans/calendar_selection_data.h"

#include <QHashFunctions>

CalendarSelectionData::CalendarSelectionData(QList<QDateTime> days, std::optional<QDateTime> start,
                                             std::optional<QDateTime> end)
    : days_(std::move(days))
    , start_(std::move(start))
    , end_(std::move(end))
{
}

bool CalendarSelectionData::operator==(const CalendarSelectionData &other) const
{
    // The order of the days counts: the same days chosen in another order make a different
    // selection.
    return days_ == other.days_ && start_ == other.start_ && end_ == other.end_;
}

namespace {

// A missing date hashes apart from every date, the invalid one included.
size_t hashOf(const std::optional<QDateTime> &date, size_t seed)
{
    return date ? qHashMulti(seed, true, *date) : qHash(false, seed);
}

} // namespace

size_t qHash(const CalendarSelectionData &selection, size_t seed)
{
    // Each hash seeds the next, so a part added to operator== belongs in this chain only if equal
    // values hash equally.
    size_t hash = qHashRange(selection.days().cbegin(), selection.days().cend(), seed);
    hash = hashOf(selection.start(), hash);
    return hashOf(selection.end(), hash);
}
