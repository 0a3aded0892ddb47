#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPainter;
class QScrollArea;
class QStackedWidget;
struct BillTypeBean;

// The pieces the category pages build from.
namespace TypeListParts {

// A frameless scroll area whose content takes its width.
QScrollArea *scrollArea();
// The two tabs of a category page, expense first and income second, each a
// scroll area kept in `areas`; income shows when `kind` is 1.
QStackedWidget *kindTabs(QScrollArea *(&areas)[2], qint64 kind);
// `content` in the area in place of the one before, which goes.
void replaceAreaContent(QScrollArea *area, QWidget *content);
// The add cell's circle, dotted unless another `outline` is given, with its
// plus, in `box`.
void paintAddCircle(QPainter &painter, const QRectF &box, const QWidget *context, Qt::PenStyle outline = Qt::DotLine);
// A type row's icon (24) and its short name at 15, which comes back.
QLabel *addIconAndName(QHBoxLayout *row, const BillTypeBean &type, const QWidget *context);

} // namespace TypeListParts

// A focusable tap target of the category pages (a type cell, a card's
// header, a pill): a click or Enter or Space taps it; Alt with an arrow asks
// its list to move it one place (-1 left or up, +1 right or down). It draws
// its look through paintContent and the keyboard's ring over it.
class FocusTapTarget : public QWidget
{
public:
    explicit FocusTapTarget(std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setOnMove(std::function<void(int step)> onMove) { onMove_ = std::move(onMove); }

protected:
    virtual void paintContent(QPainter &) { }
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> onTap_;
    std::function<void(int)> onMove_;
};

// A rounded panel in the theme's card colour.
class RoundedCardPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Reorders the items of one list by a press and a drag: the item under the
// release takes the dragged one's place (off every item: the nearest one's).
// A release after a drag is eaten, so the item's tap does not run.
class ReorderDrag : public QObject
{
public:
    ReorderDrag(QWidget *container, std::function<void(int from, int to)> onDrop);

    void addItem(QWidget *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int dropIndex(const QPoint &at) const;

    QWidget *container_;
    std::function<void(int, int)> onDrop_;
    QList<QPointer<QWidget>> items_;
    int pressed_ = -1;
    QPoint pressAt_;
    bool dragging_ = false;
};
