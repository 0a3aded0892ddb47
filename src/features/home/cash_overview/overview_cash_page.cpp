/*
 * Shows the account overview of the current book and hosts it as the root column of a layout that
 * opens further pages beside it. Data listeners in CashManagerPage do not write to the cards; they
 * call scheduleRebuild, and one queued rebuild reads the newest statistics, switches and gold
 * price and hands them to the net-asset card, the quick blocks and the group cards. Clicks either
 * change view state, which takes the same queued path, or open another page. OverviewCashPage
 * wraps that page, adapts the column count to the width and closes opened pages when the book
 * changes.
 */
#include "features/home/cash_overview/overview_cash_page.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/watched_query.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/app_page.h"
#include "features/home/cash/cash_page.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_hide_page.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "features/home/cash_overview/cash_quick_blocks.h"
#include "features/home/cash_overview/cash_setting_page.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/empty_view.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

const QString kOverviewDefaultGroupRow = QStringLiteral("CashGroupHeader_default");

// The name has to come out the same after every rebuild, because restoreFocus finds the new header
// by the name of the deleted one. Group 7 gives CashGroupHeader_7; the group without an id gets
// the fixed default name.
QString overviewHeaderName(const std::optional<qint64> &cgid)
{
    return cgid ? QStringLiteral("CashGroupHeader_%1").arg(*cgid) : kOverviewDefaultGroupRow;
}

// Serves restoreFocus in the same way: account 12 gives CashRow_12, and an account without an id
// gives CashRow_-1.
QString overviewRowName(const CashBean &cash)
{
    return QStringLiteral("CashRow_%1").arg(cash.cid.value_or(-1));
}

// The switch has no default label, so a compiler can warn when a new block is not mapped. The
// return after it is reached only by a value outside the listed ones.
MoreEntry overviewMoreEntryOf(CashQuickBlock block)
{
    switch (block) {
    case CashQuickBlock::loan:
        return MoreEntry::loan;
    case CashQuickBlock::reimburse:
        return MoreEntry::reimburse;
    case CashQuickBlock::gold:
        return MoreEntry::goldPrice;
    case CashQuickBlock::fixedDeposit:
        return MoreEntry::fixedDeposit;
    }
    return MoreEntry::loan;
}

// Takes a widget because the theme is looked up at its place. A dark theme yields that theme's
// surface colour, a light one a fixed grey.
QColor overviewBottomButtonColor(const QWidget *place)
{
    return ZyContextExtensions::isDarkAt(place) ? standardThemeAt(place).schemeSurface : QColor(0xFFBDBDBD);
}

} // namespace

// The order matters: the stored state and the controller come first, then the listeners, then the
// widgets, and rebuild last because it dereferences all of them. A listener that fires in between
// does no harm to unbuilt widgets, since scheduleRebuild only queues a timer for the event loop.
CashManagerPage::CashManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CashManagerPage"));
    // 1. Lifecycle changes: a resumed application asks for a fresh gold price.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        logInfo(QStringLiteral("cashmanager app state ")
                    + QString::fromLatin1(QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state)),
                QStringLiteral("debug"));
        if (state == Qt::ApplicationActive)
            CashManager::instance().refreshGoldPrice();
    });
    // 2. The eye and the collapsed groups, from the device store.
    KeyValueStore &store = KeyValueStore::instance();
    const QString showKey = QString::fromLatin1(CashOverviewModel::kShowAmountKey);
    // A missing key has to be told apart from a stored false. With nothing stored the first test
    // is true and amounts are shown; with false stored both tests are false and they are hidden.
    showAmount_ = !store.hasData(showKey) || store.readBool(showKey);
    collapsedGroups_ = CashOverviewModel::parseCollapsedGroups(
        store.readString(QString::fromLatin1(CashOverviewModel::kExpandStateKey)));
    // 3. The controller of the current book, following it.
    DataCenter &center = DataCenter::instance();
    controller_ = std::make_unique<CashController>(center.currentBookId().get());
    center.currentBookId().listen(this, [this](qint64 bookId) {
        // The comparison is made on optionals, so a controller without a book id differs from
        // every id and takes the new one. The rebuild is scheduled even when the ids already
        // match.
        if (controller_->bookId().get() != std::optional<qint64>(bookId))
            controller_->bookId().set(bookId);
        scheduleRebuild();
    });
    // 4. The block switches and backgrounds of the database key-value table.
    readStoredSwitches();
    // Comes after the first read, so the page has its switches even when following them fails.
    followStoredSwitches();

    CashManager &manager = CashManager::instance();
    // The reported value is ignored: a notification only says that something changed, and rebuild
    // fetches the newest values itself. The lambda is generic because the observables carry
    // different types.
    const auto follow
        = [this](auto &observable) { observable.listen(this, [this](const auto &) { scheduleRebuild(); }); };
    follow(manager.statistics());
    follow(manager.bookStatistics());
    follow(manager.goldPrice());
    follow(manager.goldStat());
    follow(manager.fixedDepositReckon());
    follow(manager.loanReckon());
    follow(manager.unbaoxiaoReckonToCash());
    follow(manager.observableCashGroups());
    // The profile is followed too, because rebuild takes the shadow setting of the net-asset
    // card's text from it.
    follow(center.profile());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 30);
    column->setSpacing(0);

    // The callbacks capture this guarded pointer instead of the bare page. It turns null when the
    // page is destroyed, and a late call then does nothing.
    QPointer<CashManagerPage> self(this);
    CashNetAssetCard::Options card;
    card.onToggleAmount = [self] {
        if (self)
            self->setShowAmount(!self->showAmount_);
    };
    card.onLongPress = [self] {
        if (self)
            self->onTitleLongPress();
    };
    card.onHelp = [self] {
        if (self)
            self->openHelp();
    };
    netCard_ = new CashNetAssetCard(card);
    column->addWidget(netCard_);

    blocks_ = new CashQuickBlocks([self](CashQuickBlock block) {
        if (self)
            self->openQuickBlock(block);
    });
    column->addSpacing(8);
    column->addWidget(blocks_);

    auto *addInEmpty = new ZyCupertinoButton(new QLabel(translate(QStringLiteral("添加账户"))), [self] {
        if (self)
            self->onAddCash();
    });
    addInEmpty->setObjectName(QStringLiteral("CashEmptyAdd"));
    EmptyView::Options empty;
    empty.title = translate(QStringLiteral("还没有资产账户，试试添加一个吧~"));
    empty.bottom = addInEmpty;
    empty.height = 220;
    ZyCard::Options emptyCardOptions;
    emptyCardOptions.margin = QMargins(0, 8, 0, 0);
    // Built once and kept in the column for good; rebuild only switches its visibility, depending
    // on whether the chosen statistics hold accounts.
    emptyCard_ = new ZyCard(new EmptyView(empty), emptyCardOptions);
    emptyCard_->setObjectName(QStringLiteral("CashEmptyCard"));
    column->addWidget(emptyCard_);

    // The cards get a container of their own, so replacing them leaves the order of the
    // surrounding column alone, and the focus search in restoreFocus stays within them.
    groupsBox_ = new QWidget;
    groupsLayout_ = new QVBoxLayout(groupsBox_);
    groupsLayout_->setContentsMargins(0, 0, 0, 0);
    groupsLayout_->setSpacing(10);
    column->addSpacing(10);
    column->addWidget(groupsBox_);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addStretch(1);
    auto *plus = new QLabel(AppIcons::glyph(AppIcon::add));
    plus->setFont(AppIcons::font(20));
    plus->setAlignment(Qt::AlignCenter);
    plus->setStyleSheet(QStringLiteral("color: white;"));
    ZyCupertinoButton::Options round;
    round.color = overviewBottomButtonColor(this);
    round.padding = QMargins(0, 0, 0, 0);
    // Half of the 30 height: the 30 by 30 add button becomes a circle, and the 60 by 30 settings
    // button, which copies these options, gets fully rounded ends.
    round.borderRadius = CornerRadii::circular(15);
    addButton_ = new ZyCupertinoButton(
        plus,
        [self] {
            if (self)
                self->onAddCash();
        },
        round);
    addButton_->setObjectName(QStringLiteral("CashAddButton"));
    // The button's label holds just an icon glyph, so assistive tools need the words from here.
    addButton_->setAccessibleName(translate(QStringLiteral("添加账户")));
    addButton_->setFixedSize(30, 30);
    auto *settingText = new QLabel(translate(QStringLiteral("设置")));
    settingText->setAlignment(Qt::AlignCenter);
    PageKit::style(settingText, PageKit::TextLook {.size = 14, .weight = -1});
    settingText->setStyleSheet(QStringLiteral("color: white;"));
    ZyCupertinoButton::Options pill = round;
    settingButton_ = new ZyCupertinoButton(
        settingText,
        [self] {
            if (self)
                self->openSetting();
        },
        pill);
    settingButton_->setObjectName(QStringLiteral("CashSettingButton"));
    settingButton_->setFixedSize(60, 30);
    // Their fill is a shade of the theme.
    for (ZyCupertinoButton *button : {addButton_, settingButton_})
        ThemeFollow::apply(button, [button] { button->setColor(overviewBottomButtonColor(button)); });
    bottom->addWidget(addButton_);
    bottom->addWidget(settingButton_);
    bottom->addStretch(1);
    column->addSpacing(10);
    column->addLayout(bottom);
    column->addStretch(1);
    scroll_ = PageKit::scrollingBody(content);
    scroll_->setObjectName(QStringLiteral("CashManagerScroll"));
    outer->addWidget(scroll_);

    // Called directly rather than scheduled, so the figures are in place when the constructor
    // returns. It also clears the flag, which makes a timer queued during construction do nothing.
    rebuild();
}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those types forward.
CashManagerPage::~CashManagerPage() = default;

// An unchanged value returns before the store is written. A new one is saved at once, so the next
// page created starts with it.
void CashManagerPage::setShowAmount(bool show)
{
    if (showAmount_ == show)
        return;
    showAmount_ = show;
    KeyValueStore::instance().write(QString::fromLatin1(CashOverviewModel::kShowAmountKey), KeyValueStore::Json(show));
    scheduleRebuild();
}

// Runs at construction and again on each report of the stream. Backgrounds are read for all
// blocks, not just the ones switched on, so a block that gets switched on already has its
// background; insert replaces the earlier entry.
void CashManagerPage::readStoredSwitches()
{
    blockSwitches_ = CashBlockSwitches::stored();
    for (const CashQuickBlock block : CashOverviewModel::allBlocks())
        blockBackgrounds_.insert(int(block), CashOverviewModel::storedBlockBackground(block));
}

void CashManagerPage::followStoredSwitches()
{
    // Each stream follows the whole table, so one per key would only read
    // the same change eight times.
    try {
        std::unique_ptr<WatchedQuery<std::optional<QString>>> stream
            = KVManager::instance().readStream(CashOverviewModel::blockSwitchKey(CashQuickBlock::loan));
        // The value of the watched key is dropped, because the change may concern another key;
        // everything is read again instead.
        stream->listen(this, [this](const std::optional<QString> &) {
            readStoredSwitches();
            scheduleRebuild();
        });
        // The vector owns the stream for as long as the page lives. Moving the pointer leaves the
        // stream object where it is, so the listener attached above stays valid.
        storedSwitchStreams_.push_back(std::move(stream));
    } catch (const std::exception &error) {
        // A failure is logged and not passed on: the page goes on with the switches it has already
        // read and just does not follow later changes.
        logInfo(QStringLiteral("cash overview follows no settings: %1").arg(QString::fromUtf8(error.what())),
                QStringLiteral("cash"));
    }
}

// Joins a burst of changes into one rebuild: if the statistics, the gold price and the loans
// change in one go, the first call starts the timer and the other two return at the flag.
void CashManagerPage::scheduleRebuild()
{
    if (rebuildScheduled_)
        return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is tested again because a direct rebuild may have run since the timer was
        // started; it cleared the flag, and this pass has nothing left to do.
        if (rebuildScheduled_)
            rebuild();
    });
}

void CashManagerPage::rebuild()
{
    // Cleared before the work starts, so a change that arrives during the rebuild can queue
    // another one.
    rebuildScheduled_ = false;
    // Chosen before anything is drawn, since the net-asset card, the blocks, the empty card and
    // the groups all read this one copy and so agree with each other.
    statistics_ = CashOverviewModel::chooseStatistics(controller_->bookId().get());
    const CashCountingSwitches counting = CashCountingSwitches::current();

    const auto &config = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    // A profile without a background config, or a config without a shadow value, counts as no
    // shadow.
    netCard_->setTextStyle(DataCenter::instance().cashColor(), config && config->shadow.value_or(false));
    netCard_->setFigures(statistics_, counting, showAmount_);

    const bool shared = controller_->isShare();
    QList<CashQuickBlockData> blocks;
    const double goldPrice = CashManager::instance().goldPrice().get();
    for (const CashQuickBlock block : CashOverviewModel::shownBlocks(blockSwitches_, shared))
        blocks.append({block, CashOverviewModel::blockRows(block, statistics_, goldPrice, showAmount_),
                       blockBackgrounds_.value(int(block))});
    blocks_->setBlocks(blocks);

    emptyCard_->setVisible(statistics_.cashs.isEmpty());
    rebuildGroups();
}

// Prepares the options of every card first, then tries to hand them to the existing cards by
// position, and replaces all cards if one of them cannot take its options.
void CashManagerPage::rebuildGroups()
{
    const CashManager &manager = CashManager::instance();
    // Book id 0 means all books, and the rows then name their book. An empty id is not equal to 0
    // and does not count as all books.
    const bool allBooks = controller_->bookId().get() == qint64(0);
    const QList<CashGroupSection> sections = CashOverviewModel::groupSections(controller_->groups(), statistics_.cashs);
    QPointer<CashManagerPage> self(this);
    const bool hide = !showAmount_;
    QList<CashGroupCard::Options> cards;
    for (const CashGroupSection &section : sections) {
        const std::optional<qint64> cgid = section.group.cgid;
        CashGroupCard::Options options;
        options.section = section;
        options.total = manager.groupTotal(section.cashes);
        // The set holds collapsed groups, so an unknown one starts expanded. With {3} stored,
        // group 3 is collapsed and group 5 expanded; the default group has no id and uses its own
        // flag.
        options.expanded = cgid ? !collapsedGroups_.contains(*cgid) : !defaultCollapsed_;
        options.showAmount = showAmount_;
        options.onToggle = [self, cgid] {
            if (self)
                self->toggleGroup(cgid);
        };
        // Captures by value because the cards keep these callbacks after this function has
        // returned. Building and updating share it, so a row gets the same options either way.
        const auto rowOptions = [allBooks, hide](const CashBean &cash) {
            CashCardInList::Options row;
            row.cash = cash;
            row.showBook = allBooks;
            row.hideAmount = hide;
            row.showStateMark = true;
            return row;
        };
        options.buildRow = [self, rowOptions](const CashBean &cash) -> QWidget * {
            const std::optional<qint64> cid = cash.cid;
            // The account is looked up when the tap happens: a row updated in place still carries
            // the copy from its creation, whose figures may be old. That copy serves only when the
            // lookup finds nothing.
            auto *control = new ZyGestureDetector(new CashCardInList(rowOptions(cash)), [self, cid, cash] {
                if (self)
                    CashPage::pushOrShow(self, self->shownCash(cid).value_or(cash));
            });
            control->setObjectName(overviewRowName(cash));
            control->setAccessibleName(cash.name);
            return control;
        };
        // Returns false when the widget is not a row made by buildRow or when the account was
        // renamed. A rename cannot be applied here, because the accessible name is set only while
        // a row is built.
        options.updateRow = [rowOptions](QWidget *row, const CashBean &cash) {
            auto *control = qobject_cast<ZyGestureDetector *>(row);
            auto *face = control ? qobject_cast<CashCardInList *>(control->child()) : nullptr;
            // The name is also the row's accessible name.
            return face && face->options().cash.name == cash.name && face->setOptions(rowOptions(cash));
        };
        cards.append(std::move(options));
    }

    // The same groups with the same accounts, as after a saved bill: the
    // cards take their new figures in place, and only the totals and rows
    // that changed are drawn again.
    bool inPlace = cards.size() == groupCards_.size();
    // Asks all cards before the first one is changed. The loop stops at the first refusal, and a
    // different number of cards skips both loops.
    for (qsizetype index = 0; inPlace && index < cards.size(); ++index)
        inPlace = groupCards_[index]->canTake(cards[index]);
    // The options are passed without a move, because the replacement below still needs them if a
    // card returns false here.
    for (qsizetype index = 0; inPlace && index < cards.size(); ++index)
        inPlace = groupCards_[index]->take(cards[index]);
    if (inPlace) {
        // The quick blocks were set again just before, so the tab order is chained anew even
        // though the cards stayed.
        orderTabs();
        return;
    }

    // Remembers the name rather than the pointer, since the focused widget is about to be deleted.
    // Focus outside the cards is left alone.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && groupsBox_->isAncestorOf(focus))
        focused = focus->objectName();
    // Deletes the cards at once, which also takes them out of the layout; the list is cleared
    // right after so that no dangling pointer stays in it.
    qDeleteAll(groupCards_);
    groupCards_.clear();
    for (CashGroupCard::Options &options : cards) {
        // Copied out first, because the move in the next statement takes the section along with
        // the options.
        const std::optional<qint64> cgid = options.section.group.cgid;
        auto *card = new CashGroupCard(std::move(options));
        card->header()->setObjectName(overviewHeaderName(cgid));
        groupsLayout_->addWidget(card);
        groupCards_.append(card);
    }
    groupsBox_->setVisible(!groupCards_.isEmpty());
    // Shown now rather than on the next pass of the event loop, so that the
    // keyboard reaches them at once.
    for (CashGroupCard *card : std::as_const(groupCards_))
        card->setVisible(true);

    orderTabs();
    if (!focused.isEmpty())
        restoreFocus(focused);
}

void CashManagerPage::orderTabs()
{
    // The keyboard walks the page from top to bottom although the cards are
    // made after the buttons below them.
    QList<QWidget *> order {netCard_->titleControl()};
    // The tip and the help control can be absent, and a null entry must not get into the chain.
    if (netCard_->tip())
        order.append(netCard_->tip()->anchor());
    if (netCard_->helpControl())
        order.append(netCard_->helpControl());
    for (QWidget *block : blocks_->controls())
        order.append(block);
    for (CashGroupCard *card : std::as_const(groupCards_)) {
        order.append(card->header());
        order.append(card->rows());
    }
    order.append(addButton_);
    order.append(settingButton_);
    // Each call places one widget behind its predecessor, so the pairs have to run from front to
    // back: A, B, C is chained as A-B and then B-C.
    for (int index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

// Returns a copy, so the result outlives the next rebuild. The test of cid is needed because two
// empty optionals compare equal: without it, a row lacking an id would open the first account that
// lacks one.
std::optional<CashBean> CashManagerPage::shownCash(std::optional<qint64> cid) const
{
    for (const CashBean &cash : statistics_.cashs) {
        if (cid && cash.cid == cid)
            return cash;
    }
    return std::nullopt;
}

// Does nothing when the group or account that had the focus is no longer among the new cards.
void CashManagerPage::restoreFocus(const QString &name)
{
    if (QWidget *target = groupsBox_->findChild<QWidget *>(name))
        target->setFocus(Qt::TabFocusReason);
}

void CashManagerPage::toggleGroup(std::optional<qint64> cgid)
{
    if (!cgid) {
        // The default group's state lasts as long as the page.
        defaultCollapsed_ = !defaultCollapsed_;
    } else {
        if (collapsedGroups_.contains(*cgid))
            collapsedGroups_.remove(*cgid);
        else
            collapsedGroups_.insert(*cgid);
        // The whole set is written each time: with {3} collapsed, toggling 5 stores 3 and 5, and
        // toggling 3 after that stores just 5.
        KeyValueStore::instance().write(
            QString::fromLatin1(CashOverviewModel::kExpandStateKey),
            KeyValueStore::Json(CashOverviewModel::joinCollapsedGroups(collapsedGroups_).toStdString()));
    }
    // Queued rather than run here, because the call comes from a card's own header, and a rebuild
    // may delete that card while its handler is still running.
    scheduleRebuild();
}

void CashManagerPage::onAddCash()
{
    controller_->addCash(std::nullopt, true, this);
}

void CashManagerPage::openHidden()
{
    ResponsiveLayoutPush::pushOrShow<QVariant>(this, [](int level, bool isDialog, std::function<void()> close) {
        return new CashHidePage(level, isDialog, std::move(close));
    });
}

void CashManagerPage::onTitleLongPress()
{
    // Both flags come from the statistics of the last rebuild, so the answer matches the figures
    // on screen.
    if (statistics_.hasHideCash || statistics_.hasArchiveCash)
        openHidden();
    else
        showToast(translate(QStringLiteral("没有隐藏/归档的账户~")));
}

void CashManagerPage::openSetting()
{
    ResponsiveLayoutPush::pushOrShow<QVariant>(this, [](int level, bool isDialog, std::function<void()> close) {
        return new CashSettingPage(level, isDialog, std::move(close));
    });
}

void CashManagerPage::openQuickBlock(CashQuickBlock block)
{
    const std::optional<qint64> bookId = controller_->bookId().get();
    // Without a book id an invalid QVariant is passed, which the receiver can tell apart from book
    // 0.
    HomeShellController::goToMore(overviewMoreEntryOf(block), bookId ? QVariant(*bookId) : QVariant());
}

void CashManagerPage::openHelp()
{
    jumpDocument(this, translate(QStringLiteral("资产常见问题")), DataCenter::instance().links().cashDocUrl());
}

// A theme switch can deliver both events; scheduling merges them into one rebuild.
void CashManagerPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        scheduleRebuild();
}

OverviewCashPage::OverviewCashPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OverviewCashPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ResponsiveLayoutScopeOptions options;
    // The scope calls this factory when it needs the root column, so the overview may not exist
    // yet when the options are filled.
    options.roots = {[](QWidget *context) -> QWidget * { return new CashManagerPage(context); }};
    options.columnWidth = kColumnWidth;
    options.spacing = kSpacing;
    options.minColumns = kMinColumns;
    options.maxColumns = kMaxColumns;
    scope_ = new ResponsiveLayoutScope(std::move(options), this);
    layout->addWidget(scope_);
    DataCenter &center = DataCenter::instance();
    // Stored before listening starts, so a notification that repeats the current book is
    // recognised by followBook and closes nothing.
    lastBookId_ = center.currentBookId().get();
    center.currentBookId().listen(this, [this](qint64 bookId) { followBook(bookId); });
}

OverviewCashPage::~OverviewCashPage() = default;

// Searches the scope's descendants at each call and gives null as long as no overview is among
// them.
CashManagerPage *OverviewCashPage::overview() const
{
    return scope_->findChild<CashManagerPage *>();
}

void OverviewCashPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Two columns only once both fit: a narrow window gives the overview its
    // whole width instead of half of it beside an empty column.
    const bool twoFit = width() >= 2 * kColumnWidth + 3 * kSpacing;
    scope_->setMinColumns(twoFit ? kMinColumns : 1);
}

// A repeated id returns early and keeps the opened pages.
void OverviewCashPage::followBook(qint64 bookId)
{
    if (bookId == lastBookId_)
        return;
    lastBookId_ = bookId;
    // The pages opened for the previous book close once the switch has
    // gone through everywhere.
    QPointer<ResponsiveLayoutScope> scope(scope_);
    QTimer::singleShot(0, this, [scope] {
        if (scope)
            scope->state().popToRoots();
    });
}
