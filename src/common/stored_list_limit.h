#pragma once

#include <QString>

// How many entries of a stored list feed a page. A restored backup, a shared
// theme or an older version can hold a list far longer than the editors
// ever write; the entries past the limit are ignored (and logged once per
// list), and the stored text is never rewritten because of it.
namespace StoredListLimit {

// Cards of one dashboard layout.
inline constexpr qsizetype kDashboardCards = 200;
// Blocks of the analysis page (a few kinds, each at most once).
inline constexpr qsizetype kAnalysisBlocks = 64;
// Any other stored list read through the key-value store.
inline constexpr qsizetype kStoredList = 1000;

// Logs, once per `what` for the life of the process, that only `kept` of
// `total` entries were read.
void noteIgnored(const QString &what, qsizetype kept, qsizetype total);

} // namespace StoredListLimit
