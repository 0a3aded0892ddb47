#pragma once

#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QAbstractItemView;
class QKeyEvent;
class QVariantAnimation;

// A list header's search keyword: a search mark, the keyword on one line
// and a close mark in a pill outlined in the header's title colour (or the
// given ink); a tap clears the keyword.
class KeywordPill : public ZyTapSurface
{
    Q_OBJECT
public:
    KeywordPill(std::function<void()> onTap, double iconSize = 16, QWidget *parent = nullptr);

    void setKeyword(const QString &keyword);
    const QString &keyword() const { return keyword_; }
    // None: the title colour of the bar the pill sits on.
    void setInk(std::optional<QColor> ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kHeight = 32;
    static constexpr double kPadding = 10;
    static constexpr double kGap = 6;

    QFont textFont() const;
    QColor inkNow() const;

    double iconSize_;
    std::optional<QColor> ink_;
    QString keyword_;
};

// The header strip of a list page or sheet: its fill, and a double click
// anywhere on it takes the list back to its top.
class ListSheetHeader : public QWidget
{
    Q_OBJECT
public:
    // The fill is read at each paint, so it follows the theme.
    using Fill = std::function<QColor(const QWidget *place)>;
    ListSheetHeader(std::function<void()> onDoubleClick, Fill fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<void()> onDoubleClick_;
    Fill fill_;
};

// Takes a list back to its top over 300 ms, ease in and out; a new run
// starts from where the last one stands.
class ListScrollToTop
{
public:
    static constexpr int kDurationMs = 300;

    explicit ListScrollToTop(QAbstractScrollArea *list);
    void run();

private:
    QAbstractScrollArea *list_;
    QVariantAnimation *animation_ = nullptr;
};

// Up or Down pressed on a list page outside its rows: the rows take the
// keyboard and the key. False when the key is none of these or the rows
// have it already.
bool forwardArrowIntoRows(QKeyEvent *event, QAbstractItemView *rows);
