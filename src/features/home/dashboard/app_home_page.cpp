/*
 * Builds the scrolling dashboard of one book and rebuilds it when the controller's card list
 * changes. Cards of other shapes than list become HomeCardSlot tiles, gathered into grid sections;
 * each list card closes the open grid and gets a section of its own, and the Edit button comes
 * last. No card is built until the list width is positive, so the first layout, through
 * resizeEvent(), is what normally fills the page. A slot holds both a card object and the view
 * reading it, and a rebuild moves slots that still fit into the new grid rather than building them
 * again.
 */
#include "features/home/dashboard/app_home_page.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/share_book_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/home_floating_entrances.h"
#include "features/home/dashboard/home_grid_section.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/text_styles.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kListGap = 8;
constexpr int kEditTop = 8;
constexpr int kEditBottom = 16;
constexpr int kEditInner = 10;
} // namespace

// Makes the card object first and the view from it. A type that instanceOf() rejects with an
// exception is logged and leaves view_ null: the slot stays as an empty tile, and the methods
// below must keep checking for that.
HomeCardSlot::HomeCardSlot(const HomeCardBean &card, qint64 bid, double width, QWidget *parent, bool config)
    : QWidget(parent)
    , bean_(card)
    , width_(width)
    , config_(config)
    , builtOn_(Clock::now().date())
{
    setObjectName(QStringLiteral("homeCardSlot"));
    try {
        card_ = instanceOf(card.type, bid, card.params);
    } catch (const std::exception &error) {
        logError(QStringLiteral("A dashboard card has no registration"), error);
        return;
    }
    CardBuildArgs args;
    args.context = this;
    args.width = width;
    args.shape = card.shape;
    args.config = config;
    // The view is handed a reference to the object card_ owns, so card_ must not be replaced while
    // the view exists.
    view_ = CardViews::instance().build(*card_, args);
    // A view keeps the width it was built for as its widest; in the grid the
    // tile decides: a rebuild at another content width (after a restore or
    // the lock while the window or its columns were narrower, a resize while
    // another page showed) must not leave the card narrower than its tile,
    // beside empty space.
    view_->setMaximumWidth(QWIDGETSIZE_MAX);
    view_->setParent(this);
    view_->show();
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete card_ would go first. Deleting a null view_ does nothing.
HomeCardSlot::~HomeCardSlot()
{
    // The view reads the card object until it goes.
    delete view_;
}

// Widths are compared exactly, which works because rebuild() derives both from cardWidthOf() and
// the same kind of list width. A slot whose view was never built is refused, so the next rebuild
// tries that card again. A slot built yesterday is refused today, even if nothing else changed.
bool HomeCardSlot::keepsFor(const HomeCardBean &card, double width) const
{
    return view_ && !config_ && bean_ == card && width_ == width && builtOn_ == Clock::now().date()
           && !CardViews::instance().readsBook(bean_.type);
}

int HomeCardSlot::heightForWidth(int width) const
{
    // An empty slot asks for no height, though the grid still puts its gap of 8 below it.
    if (!view_)
        return 0;
    return view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
}

QSize HomeCardSlot::sizeHint() const
{
    return view_ ? view_->sizeHint() : QSize();
}

void HomeCardSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The slot has no layout of its own, so the view gets its size here and nowhere else.
    if (view_)
        view_->setGeometry(rect());
}

bool HomeCardSlot::event(QEvent *event)
{
    // Qt posts a LayoutRequest to the parent when the view's size hint changes. With no layout
    // here to pass it on, updateGeometry() forwards it to the grid section, which then places its
    // tiles again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

// One opener is shared by all pages. The reference is writable, so it is installed by assigning to
// the result; until then it is empty.
std::function<void(QWidget *, qint64)> &AppHomePage::editorOpener()
{
    static std::function<void(QWidget *, qint64)> opener;
    return opener;
}

// The receipt entrance is made before the bid listener that uses it, and the column before the
// closing rebuild(). While the list width is not yet positive that rebuild returns at once, and
// the first resize that gives a width does the work.
AppHomePage::AppHomePage(std::optional<qint64> bid, bool showSale, QWidget *parent)
    : QWidget(parent)
    , logic_(std::make_unique<AppHomeController>(bid))
    , showSale_(showSale)
{
    setObjectName(QStringLiteral("appHomePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("appHomeContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    scroll_ = PageKit::scrollingBody(content_);
    scroll_->setObjectName(QStringLiteral("appHomeScroll"));
    auto *bar = new ZyScrollConfiguration(scroll_, nullptr);
    QPointer<AppHomePage> self(this);
    pull_ = new PullToRefreshArea(
        scroll_, bar,
        [self]() -> QCoro::Task<> {
            // The callback belongs to the pull area and may run when the page is gone, hence the
            // guarded pointer. Nothing of the page is touched after the await.
            if (!self)
                co_return;
            QCoro::Task<> syncing = self->pullToSync();
            co_await syncing;
        },
        this);
    frame_ = pull_;
    layout->addWidget(frame_);

    if (showSale_)
        notice_ = new GifNoticeEntrance(this);
    // Both entrances are children of the page and not in its layout, so they float over the
    // scrolling content and placeEntrances() must position them.
    receipt_ = new ReceiptEntrance(logic_->bid.get(), this);
    logic_->bid.listen(this, [this](qint64 bid) { receipt_->setBid(bid); });

    logic_->cards.listen(this, [this](const QList<HomeCardBean> &) { rebuild(); });
    // The Edit button takes its colours when it is built.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &AppHomePage::replaceEditButton);
    rebuild();
}

// Measures from the page's right and bottom edges. On a page of 400 by 800 with an offset of 10,
// the notice goes to 400 - 8 - 80 = 312 and 800 - 10 - 80 = 710, the receipt to 12 and 800 - 10 -
// 48 = 742. raise() keeps them above the pull area.
void AppHomePage::placeEntrances()
{
    if (notice_) {
        notice_->move(width() - 8 - GifNoticeEntrance::kSide,
                      height() - GifNoticeEntrance::floatingOffset() - GifNoticeEntrance::kSide);
        notice_->raise();
    }
    receipt_->move(12, height() - 10 - ReceiptEntrance::kSide);
    receipt_->raise();
}

// logic_ would otherwise be destroyed before the base class deletes the child widgets, so the
// whole scrolling frame is deleted by hand while the controller still exists.
AppHomePage::~AppHomePage()
{
    // The views go before the card objects they read.
    delete frame_;
}

QCoro::Task<> AppHomePage::pullToSync()
{
    if (logic_->book().isShare()) {
        // The synchroniser says itself what went wrong.
        QCoro::Task<> shared = ShareBookManager::instance().syncAll();
        co_await shared;
        co_return;
    }
    QCoro::Task<> local = logic_->startSync();
    co_await local;
}

QList<QWidget *> AppHomePage::sections() const
{
    QList<QWidget *> list;
    for (int index = 0; index < column_->count(); ++index) {
        // The stretch at the end of the column is an item without a widget and is left out.
        if (QWidget *widget = column_->itemAt(index)->widget())
            list.append(widget);
    }
    return list;
}

void AppHomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEntrances();
    // Only the step from no width to a width rebuilds here: 0 to 390 builds the cards, 390 to 500
    // just records the new width and leaves the existing tiles to the grid's own layout.
    const double before = logic_->listWidth();
    updateListWidth();
    // The cards take the content width when they are built.
    if (before <= 0 && logic_->listWidth() > 0)
        rebuild();
}

void AppHomePage::updateListWidth()
{
    const int width = scroll_->viewport()->width();
    // A viewport without width is ignored, so a known width is never overwritten with 0.
    if (width > 0)
        logic_->setListWidth(width);
}

// Tiles are taken out of the old grids before the column is cleared, because a slot still parented
// to a section would be deleted with it. Each card then claims a matching old slot or gets a new
// one.
void AppHomePage::rebuild()
{
    // The cards are built for the content's width: before the first layout
    // gives it, building them would only run every query twice.
    if (logic_->listWidth() <= 0)
        return;
    // A book switch or a reload keeps the views that show the same whatever
    // the book, so their queries are not run again.
    QList<HomeCardSlot *> kept;
    for (int index = 0; index < column_->count(); ++index) {
        if (auto *grid = qobject_cast<HomeGridSection *>(column_->itemAt(index)->widget())) {
            for (QWidget *tile : grid->takeTiles()) {
                if (auto *slot = qobject_cast<HomeCardSlot *>(tile))
                    kept.append(slot);
                else
                    tile->deleteLater();
            }
        }
    }
    PageKit::clearLayout(column_);
    // The old section was in the column just cleared; null keeps replaceEditButton() away from it
    // until the new one exists.
    editSection_ = nullptr;
    const qint64 bid = logic_->bid.get();
    const double width = logic_->listWidth() > 0 ? logic_->listWidth() : std::max(0, scroll_->viewport()->width());
    HomeGridSection *pending = nullptr;
    // Adds the grid being filled, if there is one. Cards small, small, list, small give a grid of
    // two, a bill list and a grid of one; two lists in a row give no empty grid between them.
    const auto flush = [&] {
        if (pending)
            column_->addWidget(pending);
        pending = nullptr;
    };
    for (const HomeCardBean &card : logic_->cards.get()) {
        if (card.shape != CardShape::list) {
            if (!pending)
                pending = new HomeGridSection(content_);
            const double cardWidth = cardWidthOf(card.shape, width);
            const auto found = std::find_if(kept.begin(), kept.end(), [&card, cardWidth](const HomeCardSlot *slot) {
                return slot->keepsFor(card, cardWidth);
            });
            HomeCardSlot *slot = nullptr;
            if (found != kept.end()) {
                slot = *found;
                // A claimed slot leaves the list, so two equal cards can't end up sharing one
                // widget.
                kept.erase(found);
            } else {
                slot = new HomeCardSlot(card, bid, cardWidth);
            }
            pending->addTile(slot, HomeGrid::columnsOf(card.shape));
            continue;
        }
        flush();
        BillListCard *list = logic_->billListCardOf(card);
        // The grid was already closed above, so cards after a skipped list start a new section.
        if (!list)
            continue;
        CardBuildArgs args;
        args.context = content_;
        args.width = width;
        args.shape = card.shape;
        auto *section = new QWidget(content_);
        section->setObjectName(QStringLiteral("billListSection"));
        auto *sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, kListGap, 0, kListGap);
        sectionLayout->addWidget(CardViews::instance().build(*list, args));
        column_->addWidget(section);
    }
    flush();
    // Unclaimed slots have had no parent since takeTiles(), so nothing else would free them.
    for (HomeCardSlot *slot : kept)
        slot->deleteLater();
    editSection_ = buildEditButton();
    column_->addWidget(editSection_);
    // Takes up the spare height, so a short dashboard stays at the top.
    column_->addStretch(1);
}

// Swaps just this section, so the cards keep their views and run no query again. Before the first
// rebuild there is nothing to swap.
void AppHomePage::replaceEditButton()
{
    if (!editSection_)
        return;
    QWidget *fresh = buildEditButton();
    // The layout hands back the item that held the old section; it is ours to delete.
    delete column_->replaceWidget(editSection_, fresh);
    // Nothing in the section sends the appearance change: it can go at once.
    delete editSection_;
    editSection_ = fresh;
}

QWidget *AppHomePage::buildEditButton()
{
    auto *section = new QWidget(content_);
    section->setObjectName(QStringLiteral("homeEditSection"));
    auto *layout = new QVBoxLayout(section);
    // The margins add up to 8 + 10 = 18 above the button and 16 + 10 = 26 below it.
    layout->setContentsMargins(0, kEditTop + kEditInner, 0, kEditBottom + kEditInner);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    auto *label = new QLabel(translate(QStringLiteral("编辑")));
    PageKit::style(label, PageKit::TextLook {.size = 14, .weight = -1});
    ZyButtonStyle style;
    // An alpha of 100 out of 255 makes the light-mode text about 39 percent black.
    style.text = dark ? QColor(Qt::white) : QColor(0, 0, 0, 100);
    style.restFill = dark ? AppTheme::instance().installed().card : QColor(245, 245, 245);
    style.shape = ZyButtonStyle::Shape::stadium;
    style.padding = QMargins(16, 0, 16, 0);
    ZyTextButtonOptions options;
    options.style = style;
    options.height = 30;
    options.width = 60;
    QPointer<AppHomePage> self(this);
    auto *button = new ZyTextButton(
        label,
        [self] {
            if (!self)
                return;
            // The opener and the book are read at the tap, so an opener installed later or a
            // switched book is picked up without a new button.
            if (const auto &open = editorOpener())
                open(self, self->logic_->bid.get());
            else
                logInfo(QStringLiteral("The layout editor is not installed"));
        },
        options, section);
    button->setObjectName(QStringLiteral("homeEditButton"));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return section;
}
