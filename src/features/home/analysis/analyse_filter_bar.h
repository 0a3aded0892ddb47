#pragma once

#include "core/beans/bill_query_filter.h"
#include "widgets/app_icons.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The id lists of a drill-down filter that the bar and the drawer name.
enum class AnalyseFilterField { book, cash, tag, billType, member, payer, contact, merchant };

// Whether a drill-down filter narrows anything the filter bar sums up:
// books, either end of the range, an id list or the budget flag.
bool hasActiveAnalyseFilter(const BillQueryFilter &filter);

// The strip of chips under a drill-down page's title bar, one per
// restriction of its filter; a tap anywhere on it runs `onTap` (the page
// opens its filter drawer). Without a chip the bar takes no room.
class AnalyseFilterBar : public QWidget
{
    Q_OBJECT
public:
    struct Chip
    {
        std::optional<AppIcon> icon;
        QString text;
        // None: as wide as the text.
        std::optional<int> maxWidth;
    };

    AnalyseFilterBar(const BillQueryFilter &filter, std::function<void()> onTap, QWidget *parent = nullptr);

    const QList<Chip> &chips() const { return chips_; }

    // The chips of `filter`, in the bar's order. Every end is exclusive, so
    // the dates chip shows the range by its last day.
    static QList<Chip> chipsOf(const BillQueryFilter &filter);
    // The names of `ids` as the managers know them, with the "none" entry
    // for id 0 and placeholders for ids that are gone; empty names are left
    // out, except for accounts, which always show a name.
    static QStringList namesOf(AnalyseFilterField field, const QList<qint64> &ids);

    static constexpr int kStripHeight = 26;
    static constexpr int kBottomGap = 4;

private:
    QWidget *buildChip(const Chip &chip);

    QList<Chip> chips_;
};
