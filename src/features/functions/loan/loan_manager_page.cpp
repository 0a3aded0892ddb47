/*
 * Shows the loans of one direction, narrowed by a book filter, as swipeable cards under a totals
 * card, and on a second page the archived ones. A change of tab, filter, sort order or loan list
 * leads to rebuild(), which drops the views and makes them again, while bill writes go to
 * refreshFigures(), which keeps the cells and replaces the numbers if the list is unchanged. A
 * long list is built in two stages: rebuild() makes the first cells and finishBuild() the ones
 * left in pendingLoans_. Edits go to CashManager, whose observable loan list both pages listen to.
 * Callbacks hold a QPointer to their page, because timers, dialogs and menus can outlast it.
 */
#include "features/functions/loan/loan_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/functions/loan/loan_card.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/book_menu.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Holds the source text: deleteLoan() translates it when the question is asked, so it follows the
// language in use at that moment.
const QString kLoanDeleteMessage = QStringLiteral("删除后不可恢复，关联的借款账单将被删除，关联的利息账单会被设置为普通收入或支出账单，确定要删除该借款吗？");

// Runs `reload` once on the event loop after any burst of writes to the
// bill table (a repayment writes two bills and announces each).
void followBillWrites(QObject *owner, std::function<void()> reload)
{
    // With no open database nothing is connected, and the caller depends on its other listeners
    // alone.
    if (!DB::instance().isOpen())
        return;
    // Shared between the change handler and the timer it starts, so that both see one flag. Two
    // bill writes in the same pass: the first sets it and queues the timer, the second finds it
    // set and returns, and `reload` runs once.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(&DB::instance().streamController(), &ChangeStream::tableChanged, owner,
                     [owner, pending, reload = std::move(reload)](const QString &table) {
                         if (*pending || table.compare(QStringLiteral("bill_record"), Qt::CaseInsensitive) != 0)
                             return;
                         *pending = true;
                         // `owner` is the timer's context, so a queued reload is dropped if the
                         // page goes first. The flag is cleared before `reload` runs; a bill write
                         // made during the reload then queues another one instead of being lost.
                         QTimer::singleShot(0, owner, [pending, reload] {
                             *pending = false;
                             reload();
                         });
                     });
}

// Starts the sound and does not wait for it: a QCoro task runs on after its handle is dropped, so
// the caller continues at once.
void playLoanListSound()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// `place` is only measured and does not become the parent, so the caller has to put the returned
// view somewhere. The icon takes half the window's width but at least 70: a window 1000 wide gives
// 500, one 120 wide gives 70 rather than 60.
QWidget *emptyLoans(const QString &title, const QWidget *place)
{
    EmptyViewOptions options;
    options.title = title;
    const QWidget *window = place->window();
    options.iconWidth = std::max(70, (window ? window->width() : 400) / 2);
    auto *view = new EmptyView(options);
    view->setObjectName(QStringLiteral("LoanEmpty"));
    return view;
}

// A card for the list: the loan card on the application's card, in a row
// whose actions lie behind it.
QWidget *loanInCard(const LoanBean &loan, bool sideMargins, const std::optional<LoanStatistics> &statistics = {})
{
    ZyCardOptions options;
    options.margin = QMargins(sideMargins ? 12 : 0, 10, sideMargins ? 12 : 0, 0);
    // Figures are passed where the caller already has them, as buildLoan() does from figures_; the
    // archived page and the reorder dialog hand over the loan alone. The result has no parent yet.
    return new ZyCard(statistics ? new LoanCard(loan, *statistics) : new LoanCard(loan), options);
}

// What the cards show of the accounts: their names and icons.
QString cashSignature(const QList<CashBean> &cashes)
{
    // One line per account in list order, so an added, removed or moved account changes the
    // signature as a new name does. Whatever a card starts to show of an account has to be added
    // here, or its change will not lead to a rebuild.
    QStringList parts;
    parts.reserve(cashes.size());
    for (const CashBean &cash : cashes) {
        parts.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(cash.cid.value_or(0))
                         .arg(cash.name, cash.customIcon.value_or(QString()))
                         .arg(cash.customColor.value_or(0))
                         .arg(cash.bankInfo.value_or(QString()))
                         .arg(cash.ctid));
    }
    return parts.join(QLatin1Char('\n'));
}

// The views just laid out show now rather than on the next pass of the
// event loop, so that the keyboard reaches them at once.
void showBuilt(QLayout *layout)
{
    // Spacers and nested layouts have no widget and are passed over.
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *widget = layout->itemAt(i)->widget())
            widget->show();
    }
}

} // namespace

namespace LoanLists {

namespace {

// The filter has three meanings: 0 is all books, an empty value is the loans without a book, and
// another number is that book alone. A loan whose bid is 7 while BookManager finds no book 7 is
// listed with those without a book, so it can still be reached. With separate loan books switched
// off the filter has no effect.
bool inBookFilter(const LoanBean &loan, std::optional<qint64> bookFilter)
{
    if (!CashManager::instance().isMultiLoan() || bookFilter == 0)
        return true;
    if (!bookFilter)
        return !loan.bid || !BookManager::instance().bookOfOrNull(*loan.bid);
    return loan.bid == bookFilter;
}

} // namespace

// Returns copies in the manager's own order; a caller that wants the chosen sort order applies
// sortLoans() itself, as LoanManagerPage::listed() does.
QList<LoanBean> loansOf(qint64 loanType, std::optional<qint64> bookFilter, bool archived)
{
    QList<LoanBean> result;
    for (const LoanBean &loan : CashManager::instance().loans()) {
        // Any direction other than borrowed counts as lent.
        if (LoanFigures::isBorrowed(loan) != LoanFigures::isBorrowed(loanType))
            continue;
        if (archived ? !LoanFigures::isArchived(loan) : !LoanFigures::isActive(loan))
            continue;
        if (inBookFilter(loan, bookFilter))
            result.append(loan);
    }
    return result;
}

// Stops at the first match, since rebuild() needs to know only whether to offer the link to the
// archived page.
bool hasArchived(qint64 loanType, std::optional<qint64> bookFilter)
{
    for (const LoanBean &loan : CashManager::instance().loans()) {
        if (LoanFigures::isBorrowed(loan) == LoanFigures::isBorrowed(loanType) && loan.del
            && inBookFilter(loan, bookFilter))
            return true;
    }
    return false;
}

} // namespace LoanLists

// ---- LoanManagerPage ----

LoanManagerPage::LoanManagerPage(qint64 bookId, bool isDialog, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , isDialog_(isDialog)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("LoanManagerPage"));
    const KeyValueStore::Json storedTab = KeyValueStore::instance().read(QString::fromLatin1(kTabKey));
    // Only a stored integer 1 opens the lent tab. Nothing stored, another number or another JSON
    // type gives the borrowed one.
    loanType_ = storedTab.is_number_integer() && storedTab.get<int>() == 1 ? LoanFigures::kLent : LoanFigures::kBorrowed;
    const KeyValueStore::Json storedSort = KeyValueStore::instance().read(QString::fromLatin1(kSortKey));
    // The number is not checked here, because sortLoans() leaves the order alone for a value
    // outside 1..5; the menu then marks no entry.
    sortOrder_ = storedSort.is_number_integer() ? storedSort.get<int>() : 5;
    // Without separate books the filter starts at 0, which inBookFilter() reads as all books.
    bookFilter_ = CashManager::instance().isMultiAssets() ? bookId : 0;
    // A switch that was never stored counts as on. Both switches live in KVManager, whereas the
    // tab and the sort order are read from KeyValueStore.
    loanShow_ = KVManager::instance().read<bool>(QString::fromLatin1(kShowKey)).value_or(true);
    loanReckon_ = KVManager::instance().read<bool>(QString::fromLatin1(kReckonKey)).value_or(true);

    // The handlers below capture this guarded pointer, which becomes null when the page is
    // destroyed, and test it before each use.
    QPointer<LoanManagerPage> self(this);
    ZySlidingControlOptions segments;
    segments.fixedWidth = 80;
    tabs_ = ZySlidingControl::create<qint64>(
        loanType_,
        [self](const qint64 &type) {
            if (self)
                self->setLoanType(type);
        },
        {{LoanFigures::kBorrowed, translate(QStringLiteral("借入"))}, {LoanFigures::kLent, translate(QStringLiteral("借出"))}},
        segments);
    tabs_->setObjectName(QStringLiteral("LoanManagerTabs"));

    CashBookMenuOptions bookOptions;
    bookOptions.bid = bookFilter_;
    bookOptions.isLoan = true;
    bookOptions.onChoose = [self](const BillBookBean &book) {
        if (self)
            self->setBookFilter(book.bid);
    };
    auto *bookMenu = new CashBookMenu(bookOptions);
    bookMenu->setObjectName(QStringLiteral("LoanManagerBooks"));
    bookButton_ = bookMenu;

    ZyIconButtonOptions menuOptions;
    menuOptions.key = QStringLiteral("LoanManagerMenu");
    menuButton_ = new ZyIconButton(
        AppIcon::sort,
        [self] {
            if (self)
                self->openMenu();
        },
        menuOptions);
    menuButton_->setAccessibleName(translate(QStringLiteral("排序")));

    ZyFloatingActionButtonOptions fabOptions;
    auto *fab = new ZyFloatingActionButton(
        AppIcon::add,
        [self] {
            if (self) {
                QCoro::Task<> adding = self->addLoan();
                Q_UNUSED(adding);
            }
        },
        fabOptions);
    fab->setObjectName(QStringLiteral("LoanManagerAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加借款")));

    LedgerFrame::ManagerFrameOptions frame;
    frame.title = tabs_;
    frame.actions = {bookButton_, menuButton_};
    frame.floatingButton = fab;
    frame.isDialog = isDialog_;
    // The back button depends on a close handler being given, as onBack has nothing to call
    // without one.
    frame.showBack = bool(onClose_);
    frame.onBack = [self] {
        if (self && self->onClose_)
            self->onClose_();
    };
    frame.margins = QMargins(8, 0, 8, 0);
    frame.spacing = 0;
    frame.emptyPlace = LedgerFrame::ManagerFrameOptions::EmptyPlace::centre;
    frame.bottomRoom = 90;
    frame.pinned = true;
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(frame));
    frame_->body()->setObjectName(QStringLiteral("LoanManagerContent"));
    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    frame_->setPinned(new TipView(translate(QStringLiteral("侧滑可对借款项进行归档、删除和排序")), tip));

    CashManager &manager = CashManager::instance();
    // Adding, editing, archiving, deleting and reordering need no direct call to the page: it
    // redraws when the manager's loan list reports a change.
    manager.observableLoans().listen(this, [self](const QList<LoanBean> &) {
        if (self)
            self->rebuild();
    });
    // A repayment changes the totals without touching a loan row: the
    // account figures' recomputation follows every bill write.
    manager.statistics().listen(this, [self](const CashStatistics &) {
        if (self)
            self->refreshFigures();
    });
    // A renamed account or a new icon: the cards show them.
    cashSignature_ = cashSignature(manager.observableCashes().get());
    manager.observableCashes().listen(this, [self](const QList<CashBean> &cashes) {
        if (!self)
            return;
        const QString signature = cashSignature(cashes);
        // An equal signature means that what the cards show of the accounts is as before, so the
        // making of every cell anew is spared.
        if (signature == self->cashSignature_)
            return;
        self->cashSignature_ = signature;
        // Forgetting the signatures makes rebuild() query the statistics again, which also renews
        // figures_, from which the new cards take their numbers.
        self->signatures_.clear();
        self->rebuild();
    });
    // A repayment or an addition shows at once, without waiting for that
    // debounced recomputation: every write of the bill table is announced.
    followBillWrites(this, [self] {
        if (self)
            self->refreshFigures();
    });
    // Comes last because rebuild() uses frame_ and bookButton_, which are made above.
    rebuild();
}

// The light path after a bill write: the totals card is replaced and the cells get new numbers in
// place, so focus and scroll position are not disturbed by a rebuild. Anything that changes which
// cells are shown or how they are laid out goes to rebuild() instead.
void LoanManagerPage::refreshFigures()
{
    const QList<LoanBean> loans = listed();
    QList<qint64> lids;
    lids.reserve(loans.size());
    for (const LoanBean &loan : loans)
        lids.append(loan.lid.value_or(0));
    // The signature is made from the loans alone, and a repayment changes no loan row. Without
    // this, statisticsFor() would find an equal signature and return the totals from before the
    // repayment.
    signatures_.clear();
    // The comparison covers order as well as membership: [3, 8] against a shown [8, 3] rebuilds,
    // because cells are not moved here. An empty list or a missing totals card also needs the full
    // path, which chooses between the list and the empty state.
    if (loans.isEmpty() || lids != shownLids_ || !statisticsCard_ || isWide() != wasWide_) {
        rebuild();
        return;
    }
    statisticsCard_ = buildStatisticsCard(statisticsFor(loans));
    frame_->setHeader(statisticsCard_);
    statisticsCard_->show();
    // Reaches the cards built so far. Those still waiting in pendingLoans_ need nothing, since
    // buildLoan() reads figures_ when it makes them, and statisticsFor() has just renewed it.
    for (LoanCard *card : rows_->findChildren<LoanCard *>()) {
        const auto found = figures_.constFind(card->loan().lid.value_or(0));
        if (found != figures_.constEnd())
            card->setStatistics(*found);
    }
}

LoanManagerPage::~LoanManagerPage() = default;

void LoanManagerPage::setLoanType(qint64 loanType)
{
    // Other values are folded to lent, as in loansOf(), so the comparison below and the stored
    // value know just the two directions.
    loanType = LoanFigures::isBorrowed(loanType) ? LoanFigures::kBorrowed : LoanFigures::kLent;
    if (loanType_ == loanType)
        return;
    loanType_ = loanType;
    KeyValueStore::instance().write(QString::fromLatin1(kTabKey), KeyValueStore::Json(int(loanType)));
    // loanType_ is already set at this point, so if the control reports the new value back through
    // its handler, the nested call ends at the equality test above. The control lags behind when
    // the change came from an arrow key.
    if (tabs_->value().toLongLong() != loanType)
        tabs_->setValue(loanType);
    rebuild();
}

// The choice lasts as long as the page: it is not stored, and a new page starts from the book it
// is given. The menu is told too, because the call need not come from it.
void LoanManagerPage::setBookFilter(std::optional<qint64> bid)
{
    bookFilter_ = bid;
    if (auto *menu = qobject_cast<CashBookMenu *>(bookButton_))
        menu->setBid(bid);
    rebuild();
}

void LoanManagerPage::onSort(int order)
{
    // A choice that arrives while the page is hidden is ignored and not stored either.
    if (!isVisible())
        return;
    sortOrder_ = order;
    KeyValueStore::instance().write(QString::fromLatin1(kSortKey), KeyValueStore::Json(order));
    rebuild();
}

void LoanManagerPage::setLoanShow(bool on)
{
    // The member is set before the write has finished, so a menu reopened at once shows the new
    // state. Nothing is rebuilt, as the list does not depend on this switch; it is read again for
    // the menu entry.
    loanShow_ = on;
    QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kShowKey), on);
    Q_UNUSED(writing);
}

void LoanManagerPage::setLoanReckon(bool on)
{
    // Handled like the switch above: the list and its totals here do not use it, so storing it is
    // enough.
    loanReckon_ = on;
    QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kReckonKey), on);
    Q_UNUSED(writing);
}

// Gives the order that the cells, the totals and shownLids_ share. refreshFigures() compares a
// fresh result with shownLids_, so both have to come from here.
QList<LoanBean> LoanManagerPage::listed() const
{
    QList<LoanBean> loans = LoanLists::loansOf(loanType_, bookFilter_, false);
    LoanFigures::sortLoans(loans, sortOrder_, Clock::now());
    return loans;
}

// Keeps one signature and one result per direction, so going back to a tab whose list is unchanged
// costs no queries. It also has a side effect that the cells rely on: a fresh run stores each
// loan's statistics in figures_ under its lid. On a hit figures_ is left alone and still holds
// what earlier runs put there.
LoanFigures::ListStatistics LoanManagerPage::statisticsFor(const QList<LoanBean> &loans)
{
    const QString signature = LoanFigures::statisticsSignature(loans);
    if (signatures_.contains(loanType_) && signatures_.value(loanType_) == signature)
        return results_.value(loanType_);
    QList<LoanStatistics> statistics;
    statistics.reserve(loans.size());
    CashManager &manager = CashManager::instance();
    for (const LoanBean &loan : loans) {
        try {
            statistics.append(manager.queryLoanStatistics(loan));
        } catch (const std::exception &error) {
            logError(QStringLiteral("loan list statistics"), error);
            // An empty entry stands in for the loan that failed. The two lists are matched by
            // index below and in calculateStatistics(), so skipping it would shift the figures of
            // the loans after it onto the wrong rows.
            statistics.append(LoanStatistics());
        }
    }
    for (qsizetype i = 0; i < loans.size(); ++i)
        figures_.insert(loans.at(i).lid.value_or(0), statistics.at(i));
    const LoanFigures::ListStatistics result = LoanFigures::calculateStatistics(loans, statistics, Clock::now().date());
    signatures_.insert(loanType_, signature);
    results_.insert(loanType_, result);
    return result;
}

bool LoanManagerPage::isWide() const
{
    // Measures the viewport in which the cells lie rather than the whole page. Just after a resize
    // it still has the old width, hence the delay in resizeEvent().
    return frame_->scroll()->viewport()->width() >= kWideLayout;
}

QList<SwipeActionCell *> LoanManagerPage::cells() const
{
    // Callers expect the complete list, so cells that still wait are built first. That changes the
    // page from a const method, which is what the cast is for.
    if (!pendingLoans_.isEmpty())
        const_cast<LoanManagerPage *>(this)->finishBuild();
    QList<SwipeActionCell *> shown;
    if (!rows_)
        return shown;
    for (SwipeActionCell *cell : rows_->findChildren<SwipeActionCell *>()) {
        // Visibility is judged relative to rows_, so a cell counts even while the page itself is
        // not on the screen; one hidden on its own does not.
        if (cell->isVisibleTo(rows_))
            shown.append(cell);
    }
    return shown;
}

QWidget *LoanManagerPage::buildStatisticsCard(const LoanFigures::ListStatistics &figures)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("LoanStatisticsCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(15, 12, 15, 12);
    column->setSpacing(8);
    const ThemeColor strong = ZyContextExtensions::color87;
    const ThemeColor secondary = ZyContextExtensions::color54;
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(PageKit::text(
        translate(LoanFigures::isBorrowed(loanType_) ? QStringLiteral("总借入") : QStringLiteral("总借出")),
        PageKit::TextLook {.size = 12, .color = secondary}));
    QLabel *total
        = PageKit::text(NumExtension::numCurrencyWithCode(figures.total, figures.displayCurrencyCode),
                        PageKit::TextLook {.size = 20, .weight = QFont::Bold, .color = strong, .numberFont = true});
    total->setObjectName(QStringLiteral("LoanStatisticsTotal"));
    left->addWidget(total);
    columns->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(
        PageKit::text(translate(QStringLiteral("剩余未还")), PageKit::TextLook {.size = 12, .color = secondary}));
    QLabel *remain = nullptr;
    // An amount still open is shown in orange; at zero the words for "paid off" take its place, in
    // a smaller size.
    if (figures.remain > 0)
        remain = PageKit::text(
            NumExtension::numCurrencyWithCode(figures.remain, figures.displayCurrencyCode),
            PageKit::TextLook {.size = 20, .weight = QFont::Bold, .color = QColor(0xFFFF9800), .numberFont = true});
    else
        remain = PageKit::text(translate(QStringLiteral("已还清")),
                               PageKit::TextLook {.size = 16, .weight = QFont::Bold, .color = QColor(0xFF4CAF50)});
    remain->setObjectName(QStringLiteral("LoanStatisticsRemain"));
    right->addWidget(remain);
    columns->addLayout(right, 1);
    column->addLayout(columns);
    // The test for a positive total comes first because it guards the division. With nothing lent
    // or borrowed, or with everything paid back, neither the bar nor the percentage is made.
    if (figures.total > 0 && figures.paid / figures.total < 1) {
        const double share = figures.paid / figures.total;
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("LoanStatisticsProgress"));
        // A range of 1000 lets the bar move in tenths of a percent, matching the one decimal of
        // the text: 250 paid of 1000 is a share of 0.25, a bar value of 250 and "25.0%".
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(share * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        ThemeFollow::setStyleSheet(bar, [=](const QWidget *place) {
            return QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                  "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                .arg(ZyContextExtensions::color12(place).name(QColor::HexArgb),
                     ZyContextExtensions::tintColor(place).name(QColor::HexArgb));
        });
        column->addWidget(bar);
        auto *progressRow = new QHBoxLayout;
        progressRow->addWidget(
            PageKit::text(translate(QStringLiteral("还款进度")), PageKit::TextLook {.size = 10, .color = secondary}));
        progressRow->addStretch(1);
        progressRow->addWidget(PageKit::text(QString::number(share * 100, 'f', 1) + QLatin1Char('%'),
                                             PageKit::TextLook {.size = 10,
                                                                .weight = QFont::Normal,
                                                                .color = secondary,
                                                                .name = QStringLiteral("LoanStatisticsPercent")}));
        column->addLayout(progressRow);
    }
    // The two counts are independent: the box appears if either is positive and holds one line for
    // each that is.
    if (figures.expired > 0 || figures.soonExpire > 0) {
        auto *alert = new QWidget;
        alert->setObjectName(QStringLiteral("LoanStatisticsAlert"));
        // The selector names this one widget, so the background and the rounded corners do not
        // pass to the labels inside it.
        alert->setStyleSheet(QStringLiteral("#LoanStatisticsAlert { background: rgba(255, 82, 82, 26); border-radius: 6px; }"));
        auto *alertRow = new QHBoxLayout(alert);
        alertRow->setContentsMargins(8, 6, 8, 6);
        auto *icon = new QLabel;
        // Uses the page's pixel ratio, since the label is not in a window yet and could not tell
        // the screen's own.
        icon->setPixmap(AppIcons::pixmap(AppIcon::errorOutline, 18, QColor(0xFFFF5252), devicePixelRatioF()));
        alertRow->addWidget(icon);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        if (figures.expired > 0)
            lines->addWidget(PageKit::text(
                translateArgs(QStringLiteral("有 %s 笔借款已逾期，请及时处理"), {QString::number(figures.expired)}),
                PageKit::TextLook {.size = 10,
                                   .weight = QFont::Normal,
                                   .color = QColor(0xFFFF5252),
                                   .name = QStringLiteral("LoanStatisticsExpired")}));
        if (figures.soonExpire > 0)
            lines->addWidget(PageKit::text(
                translateArgs(QStringLiteral("有 %s 笔借款即将到期"), {QString::number(figures.soonExpire)}),
                PageKit::TextLook {.size = 10,
                                   .weight = QFont::Normal,
                                   .color = QColor(0xFFFF9800),
                                   .name = QStringLiteral("LoanStatisticsSoon")}));
        alertRow->addLayout(lines, 1);
        column->addWidget(alert);
    }
    ZyCardOptions card;
    card.margin = QMargins(0, 10, 0, 0);
    return new ZyCard(box, card);
}

// Makes one row with its swipe actions. `list` is the whole shown list, not just the loans built
// so far, because the reorder action works on all of it. The handlers hold copies of the loan and
// the list, as they run long after the caller's references have ended.
QWidget *LoanManagerPage::buildLoan(const LoanBean &loan, const QList<LoanBean> &list)
{
    QPointer<LoanManagerPage> self(this);
    QList<SwipeCellAction> actions;
    SwipeCellAction remove = LedgerFrame::rowAction(LedgerFrame::RowAction::remove);
    remove.onPress = [self, loan] {
        playLoanListSound();
        // The work waits for the next pass of the event loop, so that the cell's own handler has
        // returned first: a deletion leads to rebuild(), which takes the rows, this cell among
        // them, off the page. The other actions wait for the same reason.
        QTimer::singleShot(0, self, [self, loan] {
            if (self) {
                QCoro::Task<bool> deleting = self->deleteLoan(loan);
                Q_UNUSED(deleting);
            }
        });
    };
    actions.append(remove);
    SwipeCellAction archive = LedgerFrame::rowAction(LedgerFrame::RowAction::archive);
    archive.onPress = [self, loan] {
        playLoanListSound();
        QTimer::singleShot(0, self, [self, loan] {
            if (self) {
                QCoro::Task<> archiving = self->archiveLoan(loan);
                Q_UNUSED(archiving);
            }
        });
    };
    actions.append(archive);
    // A single loan has no order to change, so the action is left out.
    if (list.size() >= 2) {
        SwipeCellAction order = LedgerFrame::rowAction(LedgerFrame::RowAction::reorder);
        order.onPress = [self, list] {
            playLoanListSound();
            QTimer::singleShot(0, self, [self, list] {
                if (self) {
                    QCoro::Task<> ordering = self->reorder(list);
                    Q_UNUSED(ordering);
                }
            });
        };
        actions.append(order);
    }
    // rebuild() calls statisticsFor() before it makes cells, so the figures are normally there and
    // the card gets them at once; otherwise it is given the loan alone.
    auto *cell = new SwipeActionCell(
        loanInCard(loan, false,
                   figures_.contains(loan.lid.value_or(0)) ? std::optional(figures_.value(loan.lid.value_or(0)))
                                                           : std::nullopt),
        actions,
        [self, loan] {
            if (self) {
                QCoro::Task<bool> opening = LoanDetailPage::pushOrShow(self, loan);
                Q_UNUSED(opening);
            }
        },
        SwipeActionCell::Keys {.deleteAction = 0, .editAction = -1, .enterTaps = true});
    // A loan keeps this name from one build to the next, which is how rebuild() finds the focused
    // cell again. A changed name pattern has to stay unique per loan.
    cell->setObjectName(QStringLiteral("LoanCell_%1").arg(loan.lid.value_or(0)));
    cell->setAccessibleName(LoanParts::contactOf(loan).name);
    return cell;
}

// Makes the whole content again from the current direction, filter, order and width. The order of
// steps matters: note the focus, drop the old views and the pointers to them, compute the totals,
// build the first cells, show them, arrange for the rest and give the focus back.
void LoanManagerPage::rebuild()
{
    QWidget *content = frame_->body();
    QWidget *focused = QApplication::focusWidget();
    // The name is taken before the views go, because the focused widget goes with them. It stays
    // empty when the focus is outside the content, and then the focus is not touched at the end.
    const QString focusedName = focused && content->isAncestorOf(focused) ? focused->objectName() : QString();
    bookButton_->setVisible(CashManager::instance().isMultiLoan());
    // The direction's words and the window's width change the empty state
    // and the link: both are made again.
    frame_->setHeader(nullptr);
    frame_->setRows(nullptr);
    frame_->showEmptyState(false, {});
    frame_->showArchiveLink(false, {});
    // These pointed into the views just dropped. refreshFigures(), cells() and appendCell() read
    // them as "not there" when null, so they must not keep old addresses.
    statisticsCard_ = nullptr;
    emptyView_ = nullptr;
    archivedLink_ = nullptr;
    rows_ = nullptr;
    rowsColumn_ = nullptr;
    // Loans still waiting from the previous build belong to a list that is no longer shown.
    pendingLoans_.clear();
    lastCell_ = nullptr;
    flow_ = nullptr;
    // Remembers the layout this build is made for; resizeEvent() and refreshFigures() compare
    // against it.
    wasWide_ = isWide();
    const QList<LoanBean> loans = listed();
    shownLids_.clear();
    for (const LoanBean &loan : loans)
        shownLids_.append(loan.lid.value_or(0));
    const bool archived = LoanLists::hasArchived(loanType_, bookFilter_);
    const QString word = translate(LoanFigures::directionWord(loanType_));
    QPointer<LoanManagerPage> self(this);
    if (loans.isEmpty()) {
        frame_->showEmptyState(true, [&] {
            return emptyLoans(translateArgs(QStringLiteral("还没有%s信息，赶紧添加试试吧~"), {word}), this);
        });
        emptyView_ = frame_->emptyState();
    } else {
        // Has to come before the cells are made: statisticsFor() fills figures_, from which
        // buildLoan() takes each card's numbers.
        statisticsCard_ = buildStatisticsCard(statisticsFor(loans));
        frame_->setHeader(statisticsCard_);
        // The cards the window shows at once are made now, the others on the
        // next pass of the event loop, so the page paints without waiting for
        // a long list.
        const qsizetype eager = std::min<qsizetype>(loans.size(), std::max(4, height() / 60 + 2));
        // A page 600 high makes 600 / 60 + 2 = 12 cells at once, so of 30 loans 18 wait here. A
        // page 100 high would give 3 and is raised to 4, and with 5 loans on the high page mid()
        // returns an empty list and nothing waits.
        pendingLoans_ = loans.mid(eager);
        // The full list, not the waiting part: appendCell() passes it to buildLoan(), so that a
        // cell made in either stage offers to reorder all shown loans.
        pendingList_ = loans;
        lastCell_ = nullptr;
        rows_ = new QWidget;
        rowsColumn_ = new QVBoxLayout(rows_);
        rowsColumn_->setContentsMargins(0, 0, 0, 0);
        rowsColumn_->setSpacing(0);
        // In the wide layout the cells share a wrapping container inside the column; appendCell()
        // chooses between the two by whether flow_ is set.
        if (wasWide_) {
            flow_ = new QWidget;
            auto *wrap = new WrapLayout(flow_, 10, 0);
            wrap->setContentsMargins(0, 0, 0, 0);
            rowsColumn_->addWidget(flow_);
        }
        for (qsizetype i = 0; i < eager; ++i)
            appendCell(loans.at(i));
        frame_->setRows(rows_);
        frame_->showEmptyState(false, {});
    }
    // Decided apart from the list above, so that the archived loans can be reached even when no
    // active one is left.
    if (archived) {
        // The builder borrows `word` from this call and so has to run before rebuild() returns.
        // The click handler inside it lives as long as the link and therefore holds its own
        // `self`.
        frame_->showArchiveLink(true, [&] {
            QWidget *link
                = GroupManagerParts::archiveLink(translateArgs(QStringLiteral("查看已归档的%s >"), {word}), [self] {
                      if (self) {
                          QCoro::Task<> opening = self->openArchived();
                          Q_UNUSED(opening);
                      }
                  });
            link->setObjectName(QStringLiteral("LoanArchivedLink"));
            return link;
        });
        archivedLink_ = frame_->archiveLink();
    }
    // The views just laid out show now rather than on the next pass of the
    // event loop, so that the keyboard reaches them at once.
    for (QWidget *piece : {statisticsCard_, emptyView_, archivedLink_, rows_}) {
        if (piece)
            piece->show();
    }
    if (rowsColumn_)
        showBuilt(rowsColumn_);
    // Marks the timers of earlier builds as outdated. If a second rebuild follows within 50 ms,
    // the first one's timer carries 4, finds 5 and leaves the new build to its own timers.
    const quint64 generation = ++buildGeneration_;
    if (!pendingLoans_.isEmpty()) {
        // The widget that had the focus may be among the waiting cells, so all of them are made
        // now; otherwise the search by name below could miss it.
        if (!focusedName.isEmpty()) {
            finishBuild();
        } else {
            // Right after the first paint (see paintEvent), at the latest soon.
            QTimer::singleShot(50, this, [self, generation] {
                if (self && self->buildGeneration_ == generation)
                    self->finishBuild();
            });
        }
    }
    if (!focusedName.isEmpty()) {
        // Finds nothing if the loan has left the list, and the focus then stays where Qt has put
        // it.
        if (auto *again = content->findChild<QWidget *>(focusedName))
            again->setFocus(Qt::OtherFocusReason);
    }
}

void LoanManagerPage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Once a build is complete, painting queues nothing more.
    if (pendingLoans_.isEmpty())
        return;
    QPointer<LoanManagerPage> self(this);
    const quint64 generation = buildGeneration_;
    // Queued from the paint, so the first cells are on the screen before the rest are made.
    // Several paints may queue several calls: the first empties pendingLoans_, and the later ones
    // find nothing to build.
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->buildGeneration_ == generation)
            self->finishBuild();
    });
}

void LoanManagerPage::appendCell(const LoanBean &loan)
{
    QWidget *cell = buildLoan(loan, pendingList_);
    if (flow_) {
        cell->setMaximumWidth(kCardMaxWidth);
        // Half of the viewport less 30, at least 280 and at most kCardMaxWidth: a viewport of 900
        // asks for (900 - 30) / 2 = 435, subject to that upper limit.
        cell->setMinimumWidth(std::min(kCardMaxWidth, std::max(280, (frame_->scroll()->viewport()->width() - 30) / 2)));
        flow_->layout()->addWidget(cell);
    } else {
        rowsColumn_->addWidget(cell);
    }
    // Chains the cells in list order, across both build stages, since lastCell_ is kept between
    // them. It has to follow the insertion above, because setTabOrder() needs both widgets in the
    // same window.
    if (lastCell_)
        QWidget::setTabOrder(lastCell_, cell);
    lastCell_ = cell;
}

void LoanManagerPage::finishBuild()
{
    // Emptied before the first cell is made, so that a second timer, a paint or cells() arriving
    // later does not build the same loans twice.
    const QList<LoanBean> rest = std::exchange(pendingLoans_, {});
    for (const LoanBean &loan : rest) {
        appendCell(loan);
        // The rows are already on the page, so each late cell is shown explicitly instead of
        // waiting for the layout's next pass.
        lastCell_->show();
    }
    if (flow_)
        flow_->show();
}

void LoanManagerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scroll area's viewport takes its new width only once the layouts
    // have run: it is read on the next pass.
    QPointer<LoanManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        // Widths on the same side of kWideLayout keep the cells. While the window is dragged
        // several of these checks may be queued; the first that rebuilds updates wasWide_, and the
        // rest see no difference.
        if (self && self->isWide() != self->wasWide_)
            self->rebuild();
    });
}

QCoro::Task<> LoanManagerPage::addLoan()
{
    LoanBean loan;
    loan.name = QString();
    loan.loanType = loanType_;
    loan.amount = 0;
    loan.reckon = true;
    loan.date = Clock::now();
    // A new loan is put in the filtered book. With the filter on all books (0) or on loans without
    // a book (empty) it starts without one.
    if (bookFilter_ && *bookFilter_ != 0)
        loan.bid = bookFilter_;
    QPointer<LoanManagerPage> self(this);
    const std::optional<LoanBean> saved = co_await LoanEditPage::pushOrShow(this, loan);
    // The page may have been closed while the editor was open, so `self` is tested after the wait.
    // An empty result means nothing was saved and the list stays as it is.
    if (self && saved)
        self->rebuild();
}

QCoro::Task<> LoanManagerPage::openArchived()
{
    // Hands over the direction and filter of this moment. A filter changed on the archived page
    // does not come back to this one.
    co_await LoanHidePage::pushOrShow(this, loanType_, bookFilter_);
}

// `loan` is taken by value, as the coroutine rests while the dialog is open and a reference could
// outlive its source by then. After the wait only the manager and the copy are used, not the page.
QCoro::Task<bool> LoanManagerPage::deleteLoan(LoanBean loan)
{
    const std::optional<bool> confirmed
        = co_await PinCodeConfirmDialog::show(translate(QStringLiteral("删除")), translate(kLoanDeleteMessage));
    // Covers both a refusal and a dialog closed without an answer, which leaves the optional
    // empty.
    if (confirmed != true)
        co_return false;
    co_return co_await CashManager::instance().deleteLoan(loan);
}

QCoro::Task<> LoanManagerPage::archiveLoan(LoanBean loan)
{
    // Archiving is a mark on the row: del set to 1 moves the loan from loansOf() with `archived`
    // false to the one with `archived` true, and unarchive() clears it again.
    loan.del = 1;
    CashManager::instance().updateLoan(loan);
    showToast(translate(QStringLiteral("归档后的借款可在页面底部点击查看")));
    co_return;
}

// Numbers the given loans by position: C, A, B are stored with sort 0, 1 and 2. Loans outside this
// list, of the other direction or another book, keep their numbers, so sort values may repeat
// between lists.
void LoanManagerPage::saveOrder(QList<LoanBean> loans)
{
    for (int i = 0; i < loans.size(); ++i)
        loans[i].sort = i;
    CashManager::instance().updateLoans(loans);
}

QCoro::Task<> LoanManagerPage::reorder(QList<LoanBean> loans)
{
    const std::optional<QList<LoanBean>> ordered = co_await ReorderDialog<LoanBean>::show(
        this, loans, [](QWidget *, const LoanBean &loan, int) -> QWidget * { return loanInCard(loan, false); });
    // An empty result means the dialog gave no new order, and nothing is written.
    if (ordered)
        saveOrder(*ordered);
}

void LoanManagerPage::openMenu()
{
    QPointer<LoanManagerPage> self(this);
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        // Shared by the two switches. It writes to `entries` by reference, so it is usable only
        // while this builder runs; the handlers passed to it live on in the menu and hold `self`
        // by value.
        const auto switchEntry = [&](const QString &title, const QString &subtitle, bool value, const QString &name,
                                     std::function<void(bool)> onChanged) {
            PullDownMenuCustomItemOptions item;
            item.title = translate(title);
            item.subtitle = translate(subtitle);
            auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(self), std::move(onChanged),
                                                 std::nullopt, value);
            toggle->setObjectName(name);
            toggle->setAccessibleName(translate(title));
            item.trailing = toggle;
            // The change is made by the switch itself, so the row around it does not act as a menu
            // choice.
            item.tappable = false;
            entries.append(new PullDownMenuCustomItem(item));
        };
        switchEntry(QStringLiteral("资产显示"), QStringLiteral("资产页面显示借款版块"), self->loanShow_,
                    QStringLiteral("LoanMenuShow"), [self](bool on) {
                        if (self)
                            self->setLoanShow(on);
                    });
        switchEntry(QStringLiteral("计入总资产"), QStringLiteral("借款是否计入总资产"), self->loanReckon_,
                    QStringLiteral("LoanMenuReckon"), [self](bool on) {
                        if (self)
                            self->setLoanReckon(on);
                    });
        // The position is the stored order number less one: order 1 is the custom order and order
        // 5, the default, is the last text. A new text has to match the numbers that sortLoans()
        // knows, and the loop's limit has to grow with it.
        const char *orders[] = {"自定义排序", "金额从大到小", "金额从小到大", "时间正序", "时间倒序"};
        for (int order = 1; order <= 5; ++order) {
            entries.append(LedgerFrame::menuChoice(translate(QString::fromUtf8(orders[order - 1])),
                                                   self->sortOrder_ == order, ZyContextExtensions::tintColor(self),
                                                   menu, QStringLiteral("LoanSort_%1").arg(order), [self, order] {
                                                       playLoanListSound();
                                                       if (self)
                                                           self->onSort(order);
                                                   }));
        }
        return entries;
    });
}

void LoanManagerPage::keyPressEvent(QKeyEvent *event)
{
    // The arrows choose a side rather than toggle, following the tabs from left to right, so
    // pressing the same one again ends in setLoanType()'s equality test.
    switch (event->key()) {
    case Qt::Key_Left:
        setLoanType(LoanFigures::kBorrowed);
        return;
    case Qt::Key_Right:
        setLoanType(LoanFigures::kLent);
        return;
    case Qt::Key_Escape:
        if (onClose_) {
            onClose_();
            return;
        }
        // Without a close handler the key goes on to QWidget, which leaves it to the parent.
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// ---- LoanHidePage ----

namespace {

QString loanHideTitle(qint64 loanType)
{
    return translate(LoanFigures::isBorrowed(loanType) ? QStringLiteral("已归档借入") : QStringLiteral("已归档借出"));
}

// Runs before the page exists, since its result feeds the base class constructor. The callbacks
// therefore hold a shared slot for the page instead of the page itself; the constructor fills it
// later, and each callback tests it first.
LedgerFrame::ArchivePageOptions loanHideOptions(const std::shared_ptr<QPointer<LoanHidePage>> &self, qint64 loanType,
                                                std::optional<qint64> bookFilter, bool isDialog)
{
    CashBookMenuOptions bookOptions;
    bookOptions.bid = bookFilter;
    bookOptions.isLoan = true;
    bookOptions.onChoose = [self](const BillBookBean &book) {
        if (LoanHidePage *page = *self)
            page->setBookFilter(book.bid);
    };
    auto *bookMenu = new CashBookMenu(bookOptions);
    // Set once, when the page is made, whereas LoanManagerPage checks it again on each rebuild.
    bookMenu->setVisible(CashManager::instance().isMultiLoan());

    LedgerFrame::ArchivePageOptions options;
    options.title = loanHideTitle(loanType);
    options.inScaffold = true;
    options.isDialog = isDialog;
    PageKit::TextLook barTitle = PageKit::look(PageKit::TextRole::BarTitle);
    barTitle.name = QStringLiteral("LoanPageTitle");
    options.barTitle = PageKit::text(options.title, barTitle);
    options.actions = {bookMenu};
    options.margins = QMargins(0, 0, 0, 10);
    options.spacing = 0;
    options.listSpacing = 0;
    options.centreEmpty = true;
    options.roomBelowEmpty = 1;
    // The picture takes half the window's width.
    options.makeEmpty = [self, loanType]() -> QWidget * {
        // The slot is null before the constructor has filled it and after the page is gone; no
        // view is made then.
        LoanHidePage *page = *self;
        if (!page)
            return nullptr;
        return emptyLoans(
            translateArgs(QStringLiteral("还没有归档的%s信息~"), {translate(LoanFigures::directionWord(loanType))}),
            page);
    };
    return options;
}

} // namespace

// Creates the empty slot and delegates, because the options need it before the base class is
// built, and `this` can be stored in it only afterwards.
LoanHidePage::LoanHidePage(qint64 loanType, std::optional<qint64> bookFilter, bool isDialog, QWidget *parent)
    : LoanHidePage(std::make_shared<QPointer<LoanHidePage>>(), loanType, bookFilter, isDialog, parent)
{
}

// The base class is constructed while the slot is still null. The body fills it first, ahead of
// the listeners and the first rebuild(), whose callbacks reach the page through it.
LoanHidePage::LoanHidePage(std::shared_ptr<QPointer<LoanHidePage>> self, qint64 loanType,
                           std::optional<qint64> bookFilter, bool isDialog, QWidget *parent)
    : LedgerFrame::ArchivePage(loanHideOptions(self, loanType, bookFilter, isDialog), parent)
    , loanType_(LoanFigures::isBorrowed(loanType) ? LoanFigures::kBorrowed : LoanFigures::kLent)
    , bookFilter_(bookFilter)
    , isDialog_(isDialog)
{
    *self = this;
    setObjectName(pageKey(loanType_, bookFilter_));
    CashManager::instance().observableLoans().listen(this, [self](const QList<LoanBean> &) {
        if (LoanHidePage *page = *self)
            page->rebuild();
    });
    // A repayment on an archived loan changes no loan row, so the listener above would not notice
    // it; the cards are made again after bill writes too.
    followBillWrites(this, [self] {
        if (LoanHidePage *page = *self)
            page->rebuild();
    });
    rebuild();
}

QString LoanHidePage::pageKey(qint64 loanType, std::optional<qint64> bookFilter)
{
    // An empty filter is written as 0, so a borrowed page with an empty filter and one with filter
    // 0 are both "loan_hide_2_0". The page takes the name at construction and keeps it when its
    // filter changes.
    return QStringLiteral("loan_hide_%1_%2").arg(loanType).arg(bookFilter.value_or(0));
}

QCoro::Task<> LoanHidePage::pushOrShow(QWidget *context, qint64 loanType, std::optional<qint64> bookFilter)
{
    // Resumes when open() has finished. Of what it offers, the page uses just the flag that tells
    // whether it stands in a dialog.
    co_await LoanParts::open(context, [loanType, bookFilter](int, bool isDialog, std::function<void()>) -> QWidget * {
        return new LoanHidePage(loanType, bookFilter, isDialog);
    });
}

QString LoanHidePage::title() const
{
    return loanHideTitle(loanType_);
}

QList<LoanBean> LoanHidePage::listed() const
{
    // Archived loans stay in the manager's order; the sort order chosen on the main page is not
    // applied to them.
    return LoanLists::loansOf(loanType_, bookFilter_, true);
}

void LoanHidePage::setBookFilter(std::optional<qint64> bid)
{
    bookFilter_ = bid;
    rebuild();
}

QCoro::Task<> LoanHidePage::unarchive(LoanBean loan)
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
    // Emptied rather than set to 0: isActive() tests whether the field holds a value, so a stored
    // 0 would leave the loan off the active list.
    loan.del.reset();
    CashManager::instance().updateLoan(loan);
    co_return;
}

// Makes a new row for each archived loan and passes them to the base class together. Unlike the
// main page it builds everything in one go and gives the cards no figures.
void LoanHidePage::rebuild()
{
    QPointer<LoanHidePage> self(this);
    QList<LedgerFrame::ArchiveRow> rows;
    for (const LoanBean &loan : listed()) {
        SwipeCellAction restore = LedgerFrame::rowAction(LedgerFrame::RowAction::restore);
        restore.onPress = [self, loan] {
            // Waits for the next pass of the event loop, as restoring changes the loan list and so
            // leads back here, where the row whose handler is running is replaced.
            QTimer::singleShot(0, self, [self, loan] {
                if (self) {
                    QCoro::Task<> restoring = self->unarchive(loan);
                    Q_UNUSED(restoring);
                }
            });
        };
        LedgerFrame::ArchiveRow row;
        // In a dialog the card brings its own 12 pixels at each side; otherwise it has none there.
        row.content = loanInCard(loan, isDialog_);
        row.actions = {restore};
        row.open = [self, loan] {
            if (self) {
                QCoro::Task<bool> opening = LoanDetailPage::pushOrShow(self, loan);
                Q_UNUSED(opening);
            }
        };
        // Restoring is the single action of these rows and is not tied to the delete or the edit
        // key.
        row.keys = SwipeActionCell::Keys {.deleteAction = -1, .editAction = -1, .enterTaps = true};
        row.name = QStringLiteral("LoanHideCell_%1").arg(loan.lid.value_or(0));
        row.spoken = LoanParts::contactOf(loan).name;
        rows.append(std::move(row));
    }
    showRows(std::move(rows));
}
