/*
 * Builds the page of active deposits and the page of completed ones from shared parts: menu rows,
 * a sort grid, a book filter and a common frame. FixedDepositManagerPage puts the controller into
 * PageControllerRegistry and takes it out again when destroyed; CompletedDepositsPage only looks
 * it up, so both show the same settings and filter. Menu entries set the controller's observables,
 * and the pages listen to those and queue a rebuild. A rebuild runs from a zero timer, clears the
 * list column and makes the tiles or groups anew. DepositPages::install registers the first page
 * as the fixed deposit entry of MorePages.
 */
#include "features/functions/deposit/fixed_deposit_manager_page.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/home/more/overview_more.h"
#include "widgets/book_menu.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The bar's title, centred over the page.
const PageKit::TextLook kDepositCentredTitle = [] {
    PageKit::TextLook look = PageKit::look(PageKit::TextRole::BarTitle);
    look.alignment = Qt::AlignCenter;
    return look;
}();

// The sort options, two to a row; a tap sets the order and closes the menu.
QWidget *sortGrid(FixedDepositManagerController *controller, PullDownMenu *menu)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("depositSortGrid"));
    auto *layout = new WrapLayout(grid, 8, 8);
    layout->setContentsMargins(8, 8, 8, 8);
    // The taps run later than this function, when the page may have taken the controller away or
    // the menu may be closed, so both are held weakly.
    QPointer<FixedDepositManagerController> guard(controller);
    QPointer<PullDownMenu> menuGuard(menu);
    for (const SortType type : SortTypeExt::values()) {
        const bool current = controller->sortType.get() == type;
        const QColor color = current ? ZyContextExtensions::foregroundColor(grid) : ZyContextExtensions::color87(grid);
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // This box keeps its 20 pixels even when it is empty, so the labels of chosen and other
        // cells line up.
        auto *check = new QWidget;
        check->setFixedSize(20, 20);
        if (current) {
            auto *mark = new ZyIconView(AppIcon::check, 20, color, check);
            mark->setGeometry(0, 0, 20, 20);
        }
        row->addWidget(check);
        row->addWidget(PageKit::text(translate(SortTypeExt::desc(type)),
                                     PageKit::TextLook {.size = 14, .weight = 400, .color = color}));
        // The two directions of an order carry the same label; the arrow is what tells them apart.
        row->addWidget(new ZyIconView(
            SortTypeExt::isDescending(type) ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowUp, 14, color));
        row->addStretch(1);
        auto *tap = new ZyGestureDetector(cell, [guard, menuGuard, type] {
            // The task already runs when it is returned, and dropping it does not stop the sound.
            // The tap does not wait for it.
            QCoro::Task<> sound = SoundManager::instance().play();
            Q_UNUSED(sound);
            if (guard)
                guard->sortType.set(type);
            if (menuGuard)
                menuGuard->close();
        });
        tap->setObjectName(QStringLiteral("depositSort_") + SortTypeExt::name(type));
        tap->setAccessibleName(translate(SortTypeExt::desc(type)));
        // Two cells fill the menu exactly: 8 + 113 + 8 + 113 + 8 = 250, the width set in
        // menuOptions. A wider cell or larger spacing would wrap to one cell per row and pull the
        // pairs apart.
        tap->setFixedSize(113, 36);
        layout->addWidget(tap);
    }
    return grid;
}

QWidget *switchItem(const QString &title, const std::optional<QString> &subtitle, Observable<bool> &value,
                    const QString &name)
{
    PullDownMenuCustomItemOptions options;
    options.title = translate(title);
    if (subtitle)
        options.subtitle = translate(*subtitle);
    // The address of the observable is captured, so the controller that holds it must outlive the
    // open menu. Setting the observable is enough: followSettings stores the value, and pages that
    // listen to it rebuild.
    Observable<bool> *flag = &value;
    auto *toggle = new ZyCupertinoSwitch(
        QColor(0x34, 0xC7, 0x59), [flag](bool on) { flag->set(on); }, std::nullopt, value.get());
    toggle->setObjectName(name);
    toggle->setAccessibleName(translate(title));
    options.trailing = toggle;
    // The row and its switch change the setting alike, once per click; the
    // switch follows the setting.
    options.onTap = [flag] { flag->set(!flag->get()); };
    auto *item = new PullDownMenuCustomItem(options);
    // The switch follows the setting while the menu is open.
    value.listen(item, [toggle](bool on) { toggle->setValue(on); });
    return item;
}

QWidget *headingItem(const QString &text)
{
    auto *label = PageKit::text(translate(text), PageKit::TextLook {.size = 12, .weight = 600});
    label->setContentsMargins(16, 8, 16, 0);
    return label;
}

QWidget *actionItem(const QString &title, std::function<void()> onTap, const QString &name)
{
    PullDownMenuCustomItemOptions options;
    options.title = translate(title);
    options.onTap = std::move(onTap);
    auto *item = new PullDownMenuCustomItem(options);
    item->setObjectName(name);
    return item;
}

PullDownMenuOptions menuOptions()
{
    PullDownMenuOptions options;
    // The cells of sortGrid are measured for this width; change the two together.
    options.routeTheme.width = 250;
    options.routeTheme.borderRadius = 8;
    return options;
}

ZyIconButton *menuButtonFor(std::function<void()> open, const QString &key)
{
    ZyIconButton::Options options;
    options.key = key;
    options.color = ZyContextExtensions::color87;
    auto *button = new ZyIconButton(AppIcon::moreHoriz, std::move(open), options);
    button->setAccessibleName(translate(QStringLiteral("更多")));
    return button;
}

QWidget *bookFilterFor(FixedDepositManagerController *controller, std::function<void()> rebuild)
{
    CashBookMenuOptions options;
    // Copies the filter as it is now, so the menu shows the current choice. A later change needs a
    // new menu.
    options.bid = controller->bid;
    QPointer<FixedDepositManagerController> guard(controller);
    options.onChoose = [guard, rebuild = std::move(rebuild)](const BillBookBean &book) {
        if (!guard)
            return;
        // `bid` is a plain field, not an observable, so nobody is told about the change; without
        // the call to `rebuild` the list would go on showing the former book.
        guard->bid = book.bid;
        rebuild();
    };
    auto *menu = new CashBookMenu(options);
    menu->setObjectName(QStringLiteral("depositBookFilter"));
    return menu;
}

// The book filter's slot of the title bar, holding the filter while the
// accounts lie in more than one book; made again whenever the accounts or
// the books change, so that a book renamed, added or deleted meanwhile shows.
QWidget *bookFilterSlot(QWidget *page, FixedDepositManagerController *controller, std::function<void()> rebuild)
{
    auto *slot = new QWidget;
    slot->setObjectName(QStringLiteral("depositBookFilterSlot"));
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    QPointer<FixedDepositManagerController> guard(controller);
    // The same closure makes the first filling and the later ones. It holds the controller weakly,
    // because accounts and books are global and can change after the controller is gone; the slot
    // then just stays empty.
    const auto refill = [row, guard, rebuild = std::move(rebuild)] {
        // Cleared before the test, so a refill replaces the old filter, and the slot ends empty
        // once the accounts no longer spread over several books.
        PageKit::clearLayout(row);
        if (guard && CashManager::instance().isMultiAssets())
            row->addWidget(bookFilterFor(guard, rebuild));
    };
    refill();
    // Bound to the page rather than to the slot, which itself sits in the page's title bar.
    CashManager::instance().observableCashes().listen(page, [refill](const auto &) { refill(); });
    BookManager::instance().observableBooks().listen(page, [refill](const auto &) { refill(); });
    return slot;
}

// The frame of both deposit pages: `header` over the list (made in `list`,
// its column in `column`), the scroll bar's room kept so that the tiles do
// not move when the list grows past the window.
LedgerFrame::ManagerFrame *depositFrame(QWidget *page, LedgerFrame::ManagerFrameOptions options,
                                        DepositHeaderCard *header, QWidget *&list, QVBoxLayout *&column,
                                        const QString &listName)
{
    options.spacing = 10;
    options.keepScrollBarRoom = true;
    auto *frame = new LedgerFrame::ManagerFrame(page, std::move(options));
    frame->setHeader(header);
    // `list` and `column` are references to the page's own members: they are set here once, and
    // later rebuilds empty and refill the column while the frame, the header and the list widget
    // stay.
    list = new QWidget;
    list->setObjectName(listName);
    column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    frame->setRows(list);
    return frame;
}

} // namespace

FixedDepositManagerPage::FixedDepositManagerPage(qint64 bookId, int level, std::function<void()> onBack,
                                                 QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , collapsed_(QString::fromLatin1(kExpandKey))
{
    setObjectName(QStringLiteral("FixedDepositManagerPage"));
    // The registry owns the controller and the page keeps just a pointer to it. The completed page
    // later finds it there by type.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositManagerController>());
    // Has to come before the first rebuildList below, which already reads the filter.
    controller_->setBookOfPage(bookId);

    QPointer<FixedDepositManagerPage> self(this);
    filterSlot_ = bookFilterSlot(this, controller_, [self] {
        if (self)
            self->rebuild();
    });
    menuButton_ = menuButtonFor(
        [self] {
            if (self)
                self->openMenu();
        },
        QStringLiteral("depositMenuButton"));
    auto *add = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self) {
            QCoro::Task<> adding = self->addDeposit();
            Q_UNUSED(adding);
        }
    });
    add->setObjectName(QStringLiteral("depositAdd"));
    add->setAccessibleName(translate(QStringLiteral("添加定期存款")));
    LedgerFrame::ManagerFrameOptions options;
    options.isDialog = false;
    options.title = PageKit::text(translate(QStringLiteral("定期存款")), kDepositCentredTitle);
    options.actions = {filterSlot_, menuButton_};
    options.floatingButton = add;
    // Must be read before the next line moves the callback away; afterwards `onBack` could no
    // longer tell whether there was one. Without a callback the bar has no back button.
    options.showBack = bool(onBack);
    options.onBack = std::move(onBack);
    options.margins = QMargins(8, 8, 8, 80);
    frame_ = depositFrame(this, std::move(options), header_ = new DepositHeaderCard(controller_, false), list_,
                          listColumn_, QStringLiteral("depositList"));

    const auto queue = [self] {
        if (self)
            self->rebuild();
    };
    // The header follows the rows, the order and the masking itself: those
    // changes rebuild the tiles only.
    const auto queueTiles = [self] {
        if (self)
            self->queueRebuild(false);
    };
    controller_->deposits.listen(this, [queueTiles](const auto &) { queueTiles(); });
    controller_->groupByCash.listen(this, [queueTiles](bool) { queueTiles(); });
    controller_->sortType.listen(this, [queueTiles](SortType) { queueTiles(); });
    controller_->showAmount.listen(this, [queueTiles](bool) { queueTiles(); });
    // Accounts decide the currency in which an amount is held and whether a deposit passes the
    // book filter, so this change refreshes the header as well.
    CashManager::instance().observableCashes().listen(this, [queue](const auto &) { queue(); });
    // The first list is built directly, not through the queue, so the page has its content before
    // it is first shown.
    rebuildList();
}

FixedDepositManagerPage::~FixedDepositManagerPage()
{
    // A second manager page may have put its own controller into the registry meanwhile. The
    // comparison makes sure this page removes only the one it made.
    if (PageControllerRegistry::instance().find<FixedDepositManagerController>() == controller_)
        PageControllerRegistry::instance().remove<FixedDepositManagerController>();
}

FixedDepositManagerController *FixedDepositManagerPage::controller() const
{
    return controller_;
}

QWidget *FixedDepositManagerPage::completedLink() const
{
    return frame_->archiveLink();
}

void FixedDepositManagerPage::rebuild()
{
    queueRebuild(true);
}

void FixedDepositManagerPage::queueRebuild(bool header)
{
    // The request is remembered until the rebuild runs: a full request followed by one for the
    // tiles still refreshes the header. This has to stay above the early return, or a full request
    // arriving while a rebuild is queued would be lost.
    headerStale_ = headerStale_ || header;
    // Bursts of changes (rows, then settings) make one rebuild.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QPointer<FixedDepositManagerPage> self(this);
    // A zero timer fires once control is back in the event loop, so the widget whose signal caused
    // the change is not deleted while its handler is still running.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the work starts, so a change made during the rebuild queues another one
        // instead of being swallowed.
        self->rebuildQueued_ = false;
        self->rebuildList();
    });
}

void FixedDepositManagerPage::rebuildList()
{
    if (!controller_)
        return;
    // The old tiles go first, as the code below only adds to the column.
    PageKit::clearLayout(listColumn_);
    QPointer<FixedDepositManagerPage> self(this);
    const auto again = [self] {
        if (self)
            self->rebuild();
    };

    const QList<RecycleBillBean> active = controller_->activeDeposits();
    // The card is made by a callback, so the frame can build it when the empty state is needed. An
    // empty list also means that the chosen book has no active deposit, not just that there is
    // none at all.
    frame_->showEmptyState(active.isEmpty(), [] {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("暂无定期存款"));
        empty.height = 300;
        auto *card = new ZyCard(new EmptyView(empty));
        card->setObjectName(QStringLiteral("depositEmpty"));
        return card;
    });
    if (active.isEmpty()) {
        // The empty state stands in for the list.
    } else if (controller_->groupByCash.get()) {
        // The group list keeps this callback for its totals, so it must bear the controller going
        // away; the total is then 0.
        QPointer<FixedDepositManagerController> controller(controller_);
        listColumn_->addWidget(depositGroupList(
            controller_->depositsGroupedByCash(),
            [controller](qint64 cid) { return controller ? controller->totalAmountForCash(cid) : 0.0; }, controller_,
            expanders_, collapsed_, this, again));
    } else {
        QList<QWidget *> tiles;
        for (const RecycleBillBean &deposit : active)
            tiles << new DepositListTile(deposit, controller_, false);
        listColumn_->addWidget(new DepositTileFlow(tiles));
    }
    // The completed list passes through the same book filter, so the link appears only if the
    // chosen book has completed deposits.
    frame_->showArchiveLink(!controller_->completedDeposits().isEmpty(), [self] {
        auto *link = PageKit::text(translate(QStringLiteral("查看已完成的定期 >")),
                                   PageKit::look(PageKit::TextRole::Caption, 12, 400, ZyContextExtensions::color54));
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        auto *linkButton = new ZyTextButton(link, [self] {
            if (self) {
                QCoro::Task<> opening = self->openCompleted();
                Q_UNUSED(opening);
            }
        });
        linkButton->setObjectName(QStringLiteral("depositCompletedLink"));
        linkButton->setFixedHeight(30);
        return linkButton;
    });
    // Skipped for rebuilds that concern the tiles alone. The flag is cleared in either case, so
    // the next one starts from tiles only.
    if (headerStale_)
        header_->refresh();
    headerStale_ = false;
}

PullDownMenu *FixedDepositManagerPage::openMenu()
{
    if (!controller_)
        return nullptr;
    // The page may be closed while its menu is open, so the entries reach it through a guard and
    // do nothing once it is gone.
    QPointer<FixedDepositManagerPage> self(this);
    FixedDepositManagerController *controller = controller_;
    return PullDownMenu::open(
        menuButton_,
        [self, controller](PullDownMenu *menu) -> QList<QWidget *> {
            QPointer<PullDownMenu> menuGuard(menu);
            // Wraps an action so that the menu closes before it starts; otherwise the picture or
            // colour picker would open with the menu still there. The switches are not wrapped and
            // leave the menu open for further changes.
            const auto closing = [menuGuard](std::function<void()> then) {
                return [menuGuard, then = std::move(then)] {
                    if (menuGuard)
                        menuGuard->close();
                    then();
                };
            };
            return {
                switchItem(QStringLiteral("资产显示"), QStringLiteral("资产页面显示定期版块"), controller->showInAssets,
                           QStringLiteral("depositShowInAssets")),
                switchItem(QStringLiteral("计入总资产"), QStringLiteral("定期存款是否计入总资产"),
                           controller->reckonInAssets, QStringLiteral("depositReckon")),
                actionItem(QStringLiteral("背景图"), closing([self] {
                               // Hands over the window and not the page, because
                               // onFixedDepositBgTap derives the crop ratio from the width of the
                               // widget it is given.
                               if (self && self->controller_) {
                                   QCoro::Task<> picking = self->controller_->onFixedDepositBgTap(self->window());
                                   Q_UNUSED(picking);
                               }
                           }),
                           QStringLiteral("depositBackground")),
                actionItem(QStringLiteral("文字颜色"), closing([self] {
                               if (self && self->controller_) {
                                   QCoro::Task<> picking = self->controller_->onFixedDepositBgColorTap(self);
                                   Q_UNUSED(picking);
                               }
                           }),
                           QStringLiteral("depositTextColor")),
                switchItem(QStringLiteral("按账户分组"), std::nullopt, controller->groupByCash,
                           QStringLiteral("depositGroupByCash")),
                headingItem(QStringLiteral("排序")),
                sortGrid(controller, menu),
            };
        },
        menuOptions());
}

QCoro::Task<> FixedDepositManagerPage::addDeposit()
{
    // std::nullopt opens the form for a new deposit. Nothing is rebuilt afterwards, because a
    // stored deposit comes back through the controller's `deposits`, which this page follows.
    co_await ResponsiveLayoutPush::pushOrShow(this, [](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new FixedDepositEditPage(std::nullopt, level, isDialog, std::move(close)));
    });
}

QCoro::Task<> FixedDepositManagerPage::openCompleted()
{
    QPointer<FixedDepositManagerPage> self(this);
    co_await ResponsiveLayoutPush::pushOrShow(this, [](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new CompletedDepositsPage(level, isDialog, std::move(close)));
    });
    // The completed page shares the controller and may have changed its `bid`, which tells no
    // listener. Without this rebuild the list and header here would still show the former book.
    if (self)
        self->rebuild();
}

// The level is accepted to fit the page builders but not used. The controller is the one
// registered by the manager page and may be missing; the page then has its frame and menu button
// but no filter, no listeners and no rows.
CompletedDepositsPage::CompletedDepositsPage(int, bool isDialog, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , controller_(PageControllerRegistry::instance().find<FixedDepositManagerController>())
    , collapsed_(QString::fromLatin1(kExpandKey))
{
    setObjectName(QStringLiteral("CompletedDepositsPage"));
    QPointer<CompletedDepositsPage> self(this);
    menuButton_ = menuButtonFor(
        [self] {
            if (self)
                self->openMenu();
        },
        QStringLiteral("completedDepositMenuButton"));
    QList<QWidget *> actions;
    if (controller_) {
        QWidget *filter = bookFilterSlot(this, controller_, [self] {
            if (self)
                self->rebuild();
        });
        // Without a filter the slot takes no room in the title bar.
        const auto followFilter = [filter] { filter->setVisible(!filter->layout()->isEmpty()); };
        // The slot has already been filled once by bookFilterSlot, so this sees whether it really
        // holds a filter.
        followFilter();
        // Registered after the slot's own listeners, which refill the row; the test here is about
        // the refilled row, so the two must keep this order.
        CashManager::instance().observableCashes().listen(this, [followFilter](const auto &) { followFilter(); });
        BookManager::instance().observableBooks().listen(this, [followFilter](const auto &) { followFilter(); });
        actions << filter;
    }
    actions << menuButton_;
    LedgerFrame::ManagerFrameOptions options;
    options.isDialog = isDialog;
    options.title = PageKit::text(translate(QStringLiteral("已完成的定期")), kDepositCentredTitle);
    options.actions = actions;
    options.onBack = std::move(onBack);
    // A dialog gets 8 more pixels at each side, 16 in all, against 8 for a full page.
    const int side = isDialog ? 8 : 0;
    options.margins = QMargins(8 + side, 8, 8 + side, 20);
    frame_ = depositFrame(this, std::move(options), header_ = new DepositHeaderCard(controller_, true), list_,
                          listColumn_, QStringLiteral("completedDepositList"));
    if (controller_) {
        const auto queue = [self] {
            if (self)
                self->rebuild();
        };
        // Unlike the manager page this one makes no difference between tiles and header: each of
        // these changes refreshes both.
        controller_->deposits.listen(this, [queue](const auto &) { queue(); });
        controller_->groupByCash.listen(this, [queue](bool) { queue(); });
        controller_->sortType.listen(this, [queue](SortType) { queue(); });
        controller_->showAmount.listen(this, [queue](bool) { queue(); });
    }
    rebuild();
}

// Leaves the controller in the registry, since the manager page put it there and still uses it.
CompletedDepositsPage::~CompletedDepositsPage() = default;

void CompletedDepositsPage::rebuild()
{
    // Requests that come while one is waiting are dropped, as the waiting one reads the newest
    // rows anyway. Without a controller there is nothing to list.
    if (rebuildQueued_ || !controller_)
        return;
    rebuildQueued_ = true;
    QPointer<CompletedDepositsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->controller_)
            return;
        // Released before the work, so that a change during the rebuild can queue the next one.
        self->rebuildQueued_ = false;
        PageKit::clearLayout(self->listColumn_);
        // Taken once for both the empty test and the plain list, so the two cannot disagree. The
        // grouped list is asked for separately, in the same turn of the event loop.
        const QList<RecycleBillBean> completed = self->controller_->completedDeposits();
        // The tiles below share this query of the deposits listed now.
        self->controller_->revenueByDeposit();
        const auto again = [self] {
            if (self)
                self->rebuild();
        };
        self->frame_->showEmptyState(completed.isEmpty(), [] {
            EmptyViewOptions empty;
            empty.title = translate(QStringLiteral("暂无已完成的定期存款"));
            empty.height = 300;
            auto *card = new ZyCard(new EmptyView(empty));
            card->setObjectName(QStringLiteral("completedDepositEmpty"));
            return card;
        });
        if (completed.isEmpty()) {
            // The empty state stands in for the list.
        } else if (self->controller_->groupByCash.get()) {
            // The total is asked for by account id and sums completed deposits, where the manager
            // page's callback sums active ones.
            QPointer<FixedDepositManagerController> controller(self->controller_);
            self->listColumn_->addWidget(depositGroupList(
                self->controller_->completedDepositsGroupedByCash(),
                [controller](qint64 cid) { return controller ? controller->totalCompletedAmountForCash(cid) : 0.0; },
                self->controller_, self->expanders_, self->collapsed_, self, again));
        } else {
            // Completed deposits stand one below the other in a plain column, while the manager
            // page lets its tiles flow.
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(8);
            for (const RecycleBillBean &deposit : completed)
                column->addWidget(new DepositListTile(deposit, self->controller_, false));
            self->listColumn_->addWidget(box);
        }
        self->header_->refresh();
    });
}

PullDownMenu *CompletedDepositsPage::openMenu()
{
    if (!controller_)
        return nullptr;
    FixedDepositManagerController *controller = controller_;
    return PullDownMenu::open(
        menuButton_,
        [controller](PullDownMenu *menu) -> QList<QWidget *> {
            // Grouping and sort order belong to the shared controller, so a change made here also
            // rebuilds the manager page that lies beneath.
            return {switchItem(QStringLiteral("按账户分组"), QStringLiteral("按账户分组显示定期存款"),
                               controller->groupByCash, QStringLiteral("completedDepositGroupByCash")),
                    headingItem(QStringLiteral("排序")), sortGrid(controller, menu)};
        },
        menuOptions());
}

// ---- opening ----

void DepositPages::openDetail(QWidget *context, const RecycleBillBean &deposit)
{
    // The deposit is captured by copy, because the builder may run after the caller's row has been
    // replaced by a rebuild. The task is dropped on purpose of not waiting: nothing here depends
    // on how the page closes.
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShow(
        context, [deposit](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            auto *page = new FixedDepositDetailPage(deposit, level, isDialog, std::move(close));
            // The id makes the name distinct per deposit, for instance fixed_deposit_detail_12; a
            // deposit without an id gets 0.
            page->setObjectName(QStringLiteral("fixed_deposit_detail_%1").arg(deposit.rbid.value_or(0)));
            return page;
        });
    Q_UNUSED(opening);
}

void DepositPages::install()
{
    MorePages::setPageBuilder(MoreEntry::fixedDeposit, [](QWidget *, const QVariant &payload) -> QWidget * {
        // The payload carries the book the page is opened for. The empty callback means no back
        // button, as the constructor shows one only when it is given a callback.
        return new FixedDepositManagerPage(MorePages::bookOfPayload(payload), 0, {});
    });
}
