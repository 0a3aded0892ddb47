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
// For a page's event filter: while a selection shows on `page`, a press on
// it anywhere but on an entry card or the two bars ends the selection and
// does nothing else. True when the press was taken so.
bool pressEndsSelection(QWidget *page, QObject *watched, QEvent *event, const QWidget *topBar,
                        const QWidget *bottomBar);
// Puts up the two bars over `page` while `shown` (closing the top one ends
// the selection) and takes them down when not.
void follow(QWidget *page, bool shown, QPointer<QWidget> &topBar, QPointer<QWidget> &bottomBar);
// Lays the bars over the page's top and bottom edges, above its content.
void place(QWidget *page, QWidget *topBar, QWidget *bottomBar);
} // namespace ShoppingSelectionChrome
