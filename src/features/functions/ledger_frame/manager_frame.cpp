/*
 * Lays a ledger page out as nested columns and swaps the pieces in them while the page is in use.
 * The constructor builds from the inside out: the list in the body, then the scroll area, the
 * pinned column, the bottom bar and the scaffold, each wrapped around the last only when asked
 * for. Afterwards the setters put header, tabs, pinned piece and rows in place through one helper,
 * and the empty state and archive link are built and dropped on demand. The guarded pointers
 * double as the record of what is showing, so they are cleared as soon as a piece goes.
 */
#include "features/functions/ledger_frame/manager_frame.h"

#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"

#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace LedgerFrame {

namespace {

// Takes a shown piece out of the page at once; it is deleted once the
// event that changed the list has been handled.
void drop(QPointer<QWidget> &piece)
{
    piece->hide();
    // Losing its parent also takes the piece out of its layout at once, so indexes and counts read
    // afterwards no longer include it.
    piece->setParent(nullptr);
    piece->deleteLater();
    // Deletion comes later, so the pointer would not clear itself yet, and tests such as
    // `bool(empty_)` would still take the piece as shown.
    piece = nullptr;
}

// Puts `piece` in the place of `slot` in `layout`, or at `index` when the
// place was empty.
void replace(QPointer<QWidget> &slot, QWidget *piece, QVBoxLayout *layout, int index)
{
    // Setting the same widget again must change nothing; going on would drop the very piece about
    // to be inserted.
    if (slot == piece)
        return;
    if (slot) {
        // The index has to be read before the drop, which removes the old piece from the layout.
        index = layout->indexOf(slot);
        drop(slot);
    }
    slot = piece;
    if (piece)
        layout->insertWidget(index, piece);
}

} // namespace

ManagerFrame::ManagerFrame(QWidget *page, ManagerFrameOptions options)
    : QObject(page)
    , emptyPlace_(options.emptyPlace)
    , bottomRoom_(options.bottomRoom)
{
    body_ = new QWidget;
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(options.margins);
    column_->setSpacing(options.spacing);
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(options.spacing);
    scrolls_ = options.scrolls;
    QWidget *shown = body_;
    if (scrolls_) {
        column_->addWidget(list_);
        // `room_` stays null without scrolling or without bottom room, which is why later code
        // tests it before use.
        if (bottomRoom_ > 0) {
            room_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            column_->addItem(room_);
        }
        // This stretch must remain the column's last item, since `placeEmpty` finds it by `count()
        // - 1`. Later insertions all go in front of it.
        column_->addStretch(1);
        scroll_ = PageKit::scrollingBody(body_);
        if (options.keepScrollBarRoom)
            scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        shown = scroll_;
    } else {
        column_->addWidget(list_, 1);
    }
    if (options.pinned) {
        auto *pinnedBody = new QWidget;
        pinnedColumn_ = new QVBoxLayout(pinnedBody);
        pinnedColumn_->setContentsMargins(0, 0, 0, 0);
        pinnedColumn_->setSpacing(0);
        pinnedColumn_->addWidget(shown, 1);
        shown = pinnedBody;
    }
    if (options.bottomBar) {
        auto *withBar = new QWidget;
        auto *stack = new QVBoxLayout(withBar);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(shown, 1);
        stack->addWidget(options.bottomBar);
        shown = withBar;
    }

    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a title bar there is no scaffold, so the title, actions, floating button and back
    // handler in the options are not used here.
    if (!options.titleBar) {
        outer->addWidget(shown);
        return;
    }
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = options.isDialog;
    scaffold.title = options.title;
    scaffold.actions = std::move(options.actions);
    scaffold.floatingButton = options.floatingButton;
    scaffold.showBack = options.showBack;
    scaffold.onBack = std::move(options.onBack);
    outer->addWidget(new AdaptiveScaffold(shown, scaffold));
}

void ManagerFrame::setHeader(QWidget *header)
{
    replace(header_, header, column_, 0);
}

void ManagerFrame::setTabs(QWidget *tabs)
{
    // The order of the calls does not matter: tabs set first stand at 0, and a header inserted at
    // 0 later pushes them to 1.
    replace(tabs_, tabs, column_, header_ ? 1 : 0);
}

void ManagerFrame::setPinned(QWidget *pinned)
{
    // The pinned column exists only when the frame was built with `pinned` set, so that is a
    // precondition of this call.
    Q_ASSERT(pinnedColumn_);
    replace(pinned_, pinned, pinnedColumn_, 0);
}

void ManagerFrame::setRows(QWidget *rows)
{
    replace(rows_, rows, listColumn_, listColumn_->count());
    if (rows && !scrolls_)
        listColumn_->setStretchFactor(rows, 1);
    // Rows that arrive while the empty state stands stay hidden until `showEmptyState(false)`
    // shows them.
    if (rows && empty_)
        rows->hide();
}

void ManagerFrame::showEmptyState(bool empty, const std::function<QWidget *()> &make)
{
    if (rows_)
        rows_->setVisible(!empty);
    if (room_)
        room_->changeSize(0, empty ? 0 : bottomRoom_, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The state has not changed, so `make` is not called and the standing piece is kept. The
    // column is still invalidated, because a spacer's `changeSize` does not make the layout
    // measure again by itself.
    if (empty == bool(empty_)) {
        column_->invalidate();
        return;
    }
    placeEmpty(empty);
    if (!empty) {
        drop(empty_);
        return;
    }
    empty_ = make();
    switch (emptyPlace_) {
    case ManagerFrameOptions::EmptyPlace::top:
        listColumn_->insertWidget(0, empty_);
        break;
    case ManagerFrameOptions::EmptyPlace::centre:
        listColumn_->insertWidget(0, empty_, 0, Qt::AlignHCenter);
        break;
    case ManagerFrameOptions::EmptyPlace::fill:
        listColumn_->insertWidget(0, empty_, 1);
        break;
    }
}

void ManagerFrame::placeEmpty(bool empty)
{
    // Without scrolling the list already holds the column's stretch and there is no stretch at the
    // end, so nothing has to move.
    if (!scrolls_)
        return;
    const int last = column_->count() - 1;
    switch (emptyPlace_) {
    case ManagerFrameOptions::EmptyPlace::top:
        break;
    case ManagerFrameOptions::EmptyPlace::centre:
        // The free room is shared above the empty state and below its link.
        if (empty && !centreStretch_) {
            centreStretch_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
            column_->insertItem(column_->indexOf(list_), centreStretch_);
            // The spacer was just inserted right before the list, hence the index minus one. Its
            // stretch of 1 equals that of the last item, so the free height is split in half: 200
            // spare pixels give 100 above and 100 below.
            column_->setStretch(column_->indexOf(list_) - 1, 1);
        } else if (!empty && centreStretch_) {
            // `removeItem` hands the spacer back without deleting it, so it is deleted here and
            // its pointer cleared for the next empty state.
            column_->removeItem(centreStretch_);
            delete centreStretch_;
            centreStretch_ = nullptr;
        }
        break;
    case ManagerFrameOptions::EmptyPlace::fill:
        // The stretch moves between the list and the end of the column: 1 and 0 while empty, 0 and
        // 1 once rows are back at the top.
        column_->setStretch(column_->indexOf(list_), empty ? 1 : 0);
        column_->setStretch(last, empty ? 0 : 1);
        break;
    }
}

void ManagerFrame::showArchiveLink(bool shown, const std::function<QWidget *()> &make)
{
    // A link already standing is kept as it is. Hiding drops it, so `make` runs again the next
    // time it is shown.
    if (shown == bool(link_))
        return;
    if (!shown) {
        drop(link_);
        return;
    }
    link_ = make();
    // Under the list, above the room and the stretch that keeps a scrolling
    // column at the top.
    column_->insertWidget(column_->indexOf(list_) + 1, link_, 0, Qt::AlignHCenter);
}

} // namespace LedgerFrame
