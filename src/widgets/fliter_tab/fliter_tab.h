#pragma once

#include "core/beans/bill_query_filter.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class FliterTabState;

// The filter strip that bill lists lay over their rows: a 44-high tab row on
// the list's fill colour. It keeps the filter in force and the filter a
// reset goes back to, and reports every confirmed change with a copy of the
// edited filter. The strip names every dimension in force, with a count
// badge where several ids are chosen; the panels that edit them are not
// built yet, so a tap changes nothing.
class FliterTab : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const BillQueryFilter &filter)>;

    FliterTab(BillQueryFilter filter, BillQueryFilter resetFilter, OnChanged onChanged, QColor fillColor,
              QWidget *parent = nullptr);
    ~FliterTab() override;

    static constexpr int kTabHeight = 44;

    const BillQueryFilter &filter() const { return filter_; }
    const FliterTabState &state() const { return *state_; }
    const BillQueryFilter &resetFilter() const { return resetFilter_; }
    QColor fillColor() const { return fillColor_; }
    // The list's filter changed elsewhere (a cleared keyword): the strip
    // shows that one from now on.
    void setFilter(BillQueryFilter filter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BillQueryFilter filter_;
    BillQueryFilter resetFilter_;
    OnChanged onChanged_;
    QColor fillColor_;
    std::unique_ptr<FliterTabState> state_;
};
