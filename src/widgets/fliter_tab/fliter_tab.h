#pragma once

#include "core/beans/bill_query_filter.h"
#include "widgets/fliter_tab/fliter_tab_state.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

class FliterTabPanel;

// The filter strip that bill lists lay over their rows: a 44-high tab row on
// the list's fill colour. It keeps the filter in force and the filter a
// reset goes back to, and reports every confirmed change with a copy of the
// edited filter. The strip names every dimension in force, with a count
// badge where several ids are chosen. A tap (or Enter on the tab the
// keyboard marks) drops the tab's panel over the list below the strip; the
// backdrop, Escape or a second tap close it without applying.
class FliterTab : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const BillQueryFilter &filter)>;

    FliterTab(BillQueryFilter filter, BillQueryFilter resetFilter, OnChanged onChanged, QColor fillColor,
              QWidget *parent = nullptr);
    ~FliterTab() override;

    static constexpr int kTabHeight = 44;

    const BillQueryFilter &filter() const { return state_->current(); }
    const FliterTabState &state() const { return *state_; }
    FliterTabState &state() { return *state_; }
    const BillQueryFilter &resetFilter() const { return resetFilter_; }
    QColor fillColor() const { return fillColor_; }
    // The list's filter changed elsewhere (a cleared keyword): the strip
    // shows that one from now on.
    void setFilter(BillQueryFilter filter);

    // The tabs as the strip lays them out now, left to right, "筛选" last.
    struct TabPlace
    {
        FilterType type;
        QRectF rect;
    };
    QList<TabPlace> tabPlaces() const;
    // A tap on a tab: opens its panel, or closes it when it is open.
    void tapTab(FilterType type);
    // Closes the panel without applying.
    void closeUnapplied();
    // Applies the pending filter, closing the panel unless told otherwise.
    void applyPending(bool closeFilter = true);
    // The pending filter changed: the open panel shows it again.
    void pendingChanged();
    FliterTabPanel *panel() const;
    // The tab the keyboard marks, -1 when none.
    int focusedTab() const { return focused_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openStateChanged();
    void placePanel();

    BillQueryFilter resetFilter_;
    OnChanged onChanged_;
    QColor fillColor_;
    std::unique_ptr<FliterTabState> state_;
    QPointer<FliterTabPanel> panel_;
    int focused_ = -1;
    bool keyboardFocus_ = false;
};
