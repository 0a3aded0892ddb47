#include "features/functions/ledger_frame/manager_frame.h"

#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace LedgerFrame {

namespace {

// Takes a shown piece out of the page at once; it is deleted once the
// event that changed the list has been handled.
void drop(QPointer<QWidget> &piece)
{
    piece->hide();
    piece->setParent(nullptr);
    piece->deleteLater();
    piece = nullptr;
}

// Puts `piece` in the place of `slot` in `layout`, or at `index` when the
// place was empty.
void replace(QPointer<QWidget> &slot, QWidget *piece, QVBoxLayout *layout, int index)
{
    if (slot == piece)
        return;
    if (slot) {
        index = layout->indexOf(slot);
        drop(slot);
    }
    slot = piece;
    if (piece)
        layout->insertWidget(index, piece);
}

} // namespace

QWidget *pageTitle(const QString &text, Qt::Alignment alignment)
{
    QLabel *title = PageKit::text(text, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    if (alignment)
        title->setAlignment(alignment);
    return title;
}

ManagerFrame::ManagerFrame(QWidget *page, ManagerFrameOptions options)
    : QObject(page)
{
    body_ = new QWidget;
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(options.margins);
    column_->setSpacing(options.spacing);
    auto *list = new QWidget;
    list_ = list;
    emptyFills_ = options.emptyFills;
    listColumn_ = new QVBoxLayout(list);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(options.spacing);
    scrolls_ = options.scrolls;
    QWidget *shown = body_;
    if (scrolls_) {
        column_->addWidget(list);
        column_->addStretch(1);
        scroll_ = PageKit::scrollingBody(body_);
        if (options.keepScrollBarRoom)
            scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        shown = scroll_;
    } else {
        column_->addWidget(list, 1);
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

    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = options.isDialog;
    scaffold.title = options.title;
    scaffold.actions = std::move(options.actions);
    scaffold.floatingButton = options.floatingButton;
    scaffold.showBack = options.showBack;
    scaffold.onBack = std::move(options.onBack);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(shown, scaffold));
}

void ManagerFrame::setHeader(QWidget *header)
{
    replace(header_, header, column_, 0);
}

void ManagerFrame::setTabs(QWidget *tabs)
{
    replace(tabs_, tabs, column_, header_ ? 1 : 0);
}

void ManagerFrame::setRows(QWidget *rows)
{
    replace(rows_, rows, listColumn_, listColumn_->count());
    if (rows && !scrolls_)
        listColumn_->setStretchFactor(rows, 1);
    if (rows && empty_)
        rows->hide();
}

void ManagerFrame::showEmptyState(bool empty, const std::function<QWidget *()> &make)
{
    if (rows_)
        rows_->setVisible(!empty);
    if (empty == bool(empty_))
        return;
    if (emptyFills_ && scrolls_) {
        // The list takes the room the stretch under it kept while empty.
        column_->setStretchFactor(list_, empty ? 1 : 0);
        column_->setStretch(column_->count() - 1, empty ? 0 : 1);
    }
    if (!empty) {
        drop(empty_);
        return;
    }
    empty_ = make();
    listColumn_->insertWidget(0, empty_, emptyFills_ ? 1 : 0);
}

void ManagerFrame::showArchiveLink(bool shown, const std::function<QWidget *()> &make)
{
    if (shown == bool(link_))
        return;
    if (!shown) {
        drop(link_);
        return;
    }
    link_ = make();
    // Under the list, above the stretch that keeps a scrolling column at the
    // top.
    column_->insertWidget(scrolls_ ? column_->count() - 1 : column_->count(), link_, 0, Qt::AlignHCenter);
}

} // namespace LedgerFrame
