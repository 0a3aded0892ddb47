#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class QWidget;
class QLabel;
class QPropertyAnimation;
class ZyCheckbox;

// The one multi-selection of the item lists: a top bar with the count, a
// close button and the select-all toggle, and a bottom bar with archive (or
// unarchive), move and delete, both laid over the page that bound itself.
// A long press on a card starts it; while it shows, taps toggle cards.
class ItemSelectionOverlay : public QObject
{
    Q_OBJECT
public:
    static ItemSelectionOverlay &instance();

    static constexpr int kBarHeight = 56;
    static constexpr int kSlideMs = 300;

    // In selection order; never twice the same id.
    Observable<QList<qint64>> selectedIds;
    Observable<bool> isShowing {false};
    // Every item of the list the selection started in, in display order.
    QList<qint64> allIds;

    // The page the bars lie over; the item pages bind themselves.
    void setContext(QWidget *page);
    QWidget *context() const { return context_; }
    // `page` goes away: the bars slide out, and are unbound when they lay
    // over it.
    void leave(QWidget *page);

    // Shows the bars, for a list of archived items when `archived`. Nothing
    // while shown; refused (logged "Context not bound") without a page.
    bool show(bool archived);
    // Slides the bars out and clears the selection; nothing while hidden.
    void hide();

    void toggle(qint64 aid);
    bool isAllSelected() const;
    // Clears the selection when all are selected, else selects all.
    void toggleAll();
    bool isArchived() const { return archived_; }

    QWidget *topBar() const { return topBar_; }
    QWidget *bottomBar() const { return bottomBar_; }
    // The bottom bar has slid out while an action runs.
    bool isBottomBarOut() const { return bottomOut_; }

    // The three actions of the bottom bar.
    QCoro::Task<bool> runArchive();
    QCoro::Task<bool> runMove();
    QCoro::Task<bool> runDelete();

private:
    ItemSelectionOverlay();
    void buildBars();
    void place();
    void slideBottom(bool out);
    void refreshTop();
    QCoro::Task<bool> runAction(int action);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> context_;
    QPointer<QWidget> topBar_;
    QPointer<QWidget> bottomBar_;
    QPointer<QLabel> title_;
    QPointer<QLabel> allText_;
    QPointer<ZyCheckbox> allBox_;
    QPointer<QWidget> archiveButton_;
    bool archived_ = false;
    bool bottomOut_ = false;
};

// An item page goes away: the selection bars leave it, and its controller
// leaves the registry unless a newer page has put its own there since.
template<class Controller> void leaveItemPage(QWidget *page, Controller *controller)
{
    ItemSelectionOverlay::instance().leave(page);
    if (!controller)
        return;
    QObject::disconnect(controller, nullptr, page, nullptr);
    if (PageControllerRegistry::instance().find<Controller>() == controller)
        PageControllerRegistry::instance().remove<Controller>();
}
