/*
 * Builds the page's nested columns once, in the constructor, and afterwards refills only the
 * innermost one on each `showRows`. The constructor puts a bar or scaffold around a scrolling
 * `column_`, which holds an unpinned tip if there is one, then the list, then a closing stretch.
 * `showRows` relies on that order when it shares the free height between the list and the stretch.
 * The back button, the scaffold and Escape all end in `leave`.
 */
#include "features/functions/ledger_frame/archive_page.h"

#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace LedgerFrame {

ArchivePage::ArchivePage(ArchivePageOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *outer = bareColumn(this);
    // The bar or scaffold holds on to this callback, so it carries a guarded pointer and does
    // nothing once the page is gone.
    const QPointer<ArchivePage> self(this);
    const auto leaving = [self] {
        if (self)
            self->leave();
    };
    QVBoxLayout *page = outer;
    if (options_.inScaffold) {
        auto *body = new QWidget;
        // A pinned tip stands the style's spacing above the rows.
        page = new QVBoxLayout(body);
        page->setContentsMargins(0, 0, 0, 0);
        AdaptiveScaffoldOptions scaffold;
        scaffold.isDialog = options_.isDialog;
        scaffold.title = options_.barTitle;
        scaffold.actions = options_.actions;
        scaffold.onBack = leaving;
        outer->addWidget(new AdaptiveScaffold(body, scaffold));
        // With the ledger's own body the setup ends here: `column_`, `list_` and `tipColumn_` stay
        // null, which is why `showRows` tests `list_` first.
        if (options_.body) {
            page->setSpacing(0);
            page->addWidget(options_.body, 1);
            return;
        }
    } else {
        auto *back = new ZyBackButton(leaving);
        if (!options_.backName.isEmpty())
            back->setObjectName(options_.backName);
        CustomCupertinoPageBarOptions bar;
        bar.title = options_.title;
        bar.leading = back;
        outer->addWidget(new CustomCupertinoPageBar(bar));
    }

    auto *body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(options_.margins);
    column_->setSpacing(options_.spacing);
    tipColumn_ = options_.tipPinned ? page : column_;
    // With `tipWithRowsOnly` the tip waits for `showRows`, as it is not known yet whether there
    // are rows.
    if (!options_.tip.isEmpty() && !options_.tipWithRowsOnly)
        showTip(true);
    auto *list = new QWidget;
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(options_.listMargins);
    list_->setSpacing(options_.listSpacing);
    column_->addWidget(list);
    column_->addStretch(1);
    if (options_.fitted) {
        page->addWidget(new FittedScrollArea(body), 1);
    } else if (options_.inScaffold) {
        page->addWidget(PageKit::scrollingBody(body), 1);
    } else {
        auto *scroll = PageKit::plainScroll(body);
        page->addWidget(scroll, 1);
    }
}

// Asking for the state already there does nothing. `tip_` is a guarded pointer, so a tip destroyed
// elsewhere counts as not shown and the next `showTip(true)` builds a new one.
void ArchivePage::showTip(bool shown)
{
    if (shown == bool(tip_))
        return;
    if (!shown) {
        // Deletion waits for the event loop; hiding first makes the tip give up its room at once.
        tip_->hide();
        tip_->deleteLater();
        tip_ = nullptr;
        return;
    }
    TipViewOptions tip;
    tip.dismissKey = options_.tipKey;
    tip_ = new TipView(options_.tip, tip);
    tipColumn_->insertWidget(0, tip_);
}

ArchivePage::~ArchivePage() = default;

void ArchivePage::showRows(QList<ArchiveRow> rows)
{
    if (!list_)
        return;
    PageKit::clearLayout(list_);
    cells_.clear();
    empty_ = nullptr;
    if (options_.tipWithRowsOnly && !options_.tip.isEmpty())
        showTip(!rows.isEmpty());
    // A centred empty state takes the column's free room above and below it.
    const bool centred = options_.centreEmpty && rows.isEmpty();
    const bool fills = options_.fillWithEmpty && rows.isEmpty();
    // Counted from the end because a tip may stand at index 0: with it the list is at 3 - 2 = 1,
    // without it at 2 - 2 = 0. An empty state that is centred or fills takes the free height from
    // the closing stretch.
    column_->setStretch(column_->count() - 2, centred || fills ? 1 : 0);
    column_->setStretch(column_->count() - 1, centred || fills ? 0 : 1);
    if (rows.isEmpty()) {
        empty_ = options_.makeEmpty ? options_.makeEmpty() : nullptr;
        if (!empty_)
            return;
        if (fills) {
            list_->addWidget(empty_, 1);
        } else if (centred) {
            // With the default `roomBelowEmpty` of 2, 300 free pixels become 100 above and 200
            // below.
            list_->addStretch(1);
            list_->addWidget(empty_, 0, Qt::AlignHCenter);
            list_->addStretch(options_.roomBelowEmpty);
        } else {
            list_->addWidget(empty_);
        }
        return;
    }
    QList<SwipeActionCell *> group;
    for (int at = 0; at < rows.size(); ++at) {
        ArchiveRow &row = rows[at];
        auto *cell = new SwipeActionCell(row.content, std::move(row.actions), std::move(row.open), row.keys);
        cell->setObjectName(row.name);
        cell->setAccessibleName(row.spoken);
        cells_.append(cell);
        if (!options_.groupBlock) {
            list_->addWidget(cell);
            continue;
        }
        group.append(cell);
        // A block closes at the last row or where the next row's group differs. Only neighbours
        // join: groups A, A, B, A give three blocks of 2, 1 and 1 cells.
        if (at + 1 == rows.size() || rows.at(at + 1).group != row.group) {
            list_->addWidget(options_.groupBlock(row.group, group));
            group.clear();
        }
    }
}

void ArchivePage::setMargins(const QMargins &margins)
{
    options_.margins = margins;
    column_->setContentsMargins(margins);
}

void ArchivePage::leave()
{
    if (options_.close) {
        options_.close();
        return;
    }
    // The route is popped only when `closeZyDialog` reports that it closed nothing.
    if (!closeZyDialog(this))
        zyPopRoute(this);
}

void ArchivePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace LedgerFrame
