#pragma once

#include "widgets/tip_bubble.h"
#include "widgets/zy_gesture_detector.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <optional>

// One row of an information bubble: a label and its value, the value in its
// own colour where one is given.
struct TipRowData
{
    QString label;
    QString value;
    std::optional<QColor> color;
};

using CommonTipDirection = TipBubbleDirection;

struct CommonTipOptions
{
    QList<TipRowData> rows;
    CommonTipDirection direction = CommonTipDirection::down;
    // The width of the bubble's content.
    double width = 120;
    // Around the content, inside the bubble's own spacing.
    QMargins padding;
};

// A figure (the anchor) that opens a small information bubble listing
// label and value rows when it is tapped, for example what makes up a
// total. The bubble points at the anchor, floats over the page on a faint
// barrier, and a tap on the barrier or the bubble (or Escape) closes it. A
// tap on the anchor never reaches the views behind it.
class CommonTip : public ZyGestureDetector
{
    Q_OBJECT
public:
    using Options = CommonTipOptions;

    explicit CommonTip(QWidget *child, Options options, QWidget *parent = nullptr);
    ~CommonTip() override;

    const Options &options() const { return options_; }
    // The rows of the next bubble; the anchor stays as it is.
    void setRows(QList<TipRowData> rows) { options_.rows = std::move(rows); }
    void showTip();
    void hideTip();
    bool isTipShown() const;
    // The bubble while it is shown (also while it fades out).
    TipBubble *bubble() const { return bubble_; }

private:
    // The bubble's content: the rows in a column as wide as the options say.
    QWidget *buildContent() const;
    QWidget *buildRow(const TipRowData &row) const;

    Options options_;
    QPointer<TipBubble> bubble_;
};

namespace CommonTipBuilder {

// The information bubble of the pages: opening downwards, 120 wide, without
// extra spacing around its rows.
CommonTip *simpleInfo(QWidget *child, const QList<TipRowData> &rows);

} // namespace CommonTipBuilder
