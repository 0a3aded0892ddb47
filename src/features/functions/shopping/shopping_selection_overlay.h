#pragma once

#include "common/observable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

// The one multi-selection of the shopping screens: the selected entry ids
// in the order they were picked, whether a selection shows, and the page
// that hosts it.
class ShoppingSelectionOverlay
{
public:
    static ShoppingSelectionOverlay &instance();

    Observable<QList<qint64>> selectedIds;
    Observable<bool> visible {false};

    QWidget *activeHost() const { return activeHost_; }
    // A selection shows and `view` is the host or lies inside it.
    bool isVisibleFor(const QWidget *view) const;
    void showEmbedded(QWidget *host);
    // Ends the selection once the current frame has been drawn.
    QCoro::Task<> hide();
    void toggle(qint64 sid);

private:
    ShoppingSelectionOverlay() = default;
    bool contextUnderActiveHost(const QWidget *view) const;

    QPointer<QWidget> activeHost_;
};

// The two bars of a shown selection: the count with the close control at
// the top, the batch actions at the bottom.
namespace ShoppingSelectionChrome {
QWidget *topBar(QWidget *host, std::function<void()> onClose);
QWidget *bottomBar(QWidget *host);
} // namespace ShoppingSelectionChrome

// The selection's two bars over one page. `follow` puts them up while the
// selection shows on the page (closing the top one ends the selection) and
// takes them down when not; they lie over the page's top and bottom edges,
// above its content, as the page resizes. While they show, a press on the
// page anywhere but on an entry card or the two bars ends the selection and
// does nothing else.
class ShoppingSelectionBars : public QObject
{
public:
    explicit ShoppingSelectionBars(QWidget *page);

    void follow(bool shown);
    QWidget *topBar() const { return top_; }
    QWidget *bottomBar() const { return bottom_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    bool pressEndsSelection(QObject *watched, QEvent *event) const;

    QWidget *page_;
    QPointer<QWidget> top_;
    QPointer<QWidget> bottom_;
};
