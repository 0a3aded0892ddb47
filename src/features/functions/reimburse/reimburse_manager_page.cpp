/*
 * Lists reimbursable bills by month, with their projects above, for the pending, reimbursed and
 * archived tabs. refresh or refreshNamed reads data into content_ and monthStats_, rebuildList
 * turns it into widgets, and refreshBar brings the selection bar into line. Writes are gathered in
 * flags, and one delayed run chooses between a whole reading and a patch of the named bills.
 * Outside the archived tab, months are read in pages as they near the view, with a blank widget
 * standing in for the unread rows. A failed reading clears listed_, so the next scheduled run
 * reads everything.
 */
#include "features/functions/reimburse/reimburse_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "common/keyed_timers.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/reimburse/multi_reimburse_sheet.h"
#include "features/functions/reimburse/refund_page.h"
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/functions/reimburse/reimburse_month_header.h"
#include "features/functions/reimburse/reimburse_setting_page.h"
#include "platform/key_value_store.h"
#include "widgets/book_menu.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/moving_scroll_area.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/theme_follow.h"
#include "widgets/tip_view.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The stored choice between amounts and profit or loss in the month headers, read in the
// constructor and written on a header click.
const QString kShowProfitLossKey = QStringLiteral("show_profit_loss");

QString reimburseMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

// Words a balance by its sign: 12.5 reads as 盈余 with 12.5, and -12.5 as 亏损 with 12.5, the sign
// being carried by the word. A balance that counts as zero gives an empty text, which leaves the
// summary blank.
QString profitOrLoss(double x)
{
    if (NumExtension::isZero(x))
        return {};
    return x >= 0 ? translateArgs(QStringLiteral("盈余 %s"), {reimburseMoney(x)})
                  : translateArgs(QStringLiteral("亏损 %s"), {reimburseMoney(std::abs(x))});
}

// The short bar in the theme's tint before a section's title.
QWidget *reimburseAccentBar()
{
    auto *bar = new QWidget;
    bar->setFixedSize(3, 14);
    bar->setAttribute(Qt::WA_StyledBackground);
    ThemeFollow::setStyleSheet(bar, [](const QWidget *place) {
        return QStringLiteral("background: %1; border-radius: 1px;").arg(ZyContextExtensions::tintColor(place).name());
    });
    return bar;
}

// A section row: the accent bar, the title and, at the right, the summary.
QLabel *reimburseSection(const QString &title, const QString &summary, QWidget *&row)
{
    // The row comes back through the reference parameter and has no parent until the caller puts
    // it in a layout; the return value is the summary label inside it.
    row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(reimburseAccentBar(), 0, Qt::AlignVCenter);
    layout->addWidget(PageKit::text(title, PageKit::TextLook {.size = 14, .weight = QFont::Bold}));
    layout->addStretch(1);
    QLabel *right = PageKit::text(summary,
                                  PageKit::TextLook {.size = 10,
                                                     .color = ZyContextExtensions::color54,
                                                     .name = QStringLiteral("reimburseSummary")});
    layout->addWidget(right);
    return right;
}

// The select-all area of the selection bar: the box and the two lines.
class ReimburseSelectArea : public QWidget
{
public:
    // Only lays out the parts. Their values are set by refreshBar, so a tick here reflects the
    // page's selection and holds no state of its own.
    ReimburseSelectArea()
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        box = new ZyCheckbox(false);
        // The box takes neither mouse nor focus, so a click on it reaches the button around the
        // area and runs toggleSelectAll once, instead of flipping the box alone.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        count = PageKit::text(QString(),
                              PageKit::TextLook {.size = 13,
                                                 .color = ZyContextExtensions::color87,
                                                 .name = QStringLiteral("reimburseSelectionText")});
        total = PageKit::text(QString(),
                              PageKit::TextLook {.size = 11,
                                                 .color = ZyContextExtensions::color54,
                                                 .name = QStringLiteral("reimburseSelectedTotal")});
        texts->addWidget(count);
        texts->addWidget(total);
        row->addLayout(texts);
    }

    ZyCheckbox *box;
    QLabel *count;
    QLabel *total;
};

} // namespace

// Builds the frame that lasts: title or tabs, scroll area, pinned month and selection bar. The
// list inside column_ is left to rebuildList. On the archived page tabs_ and addButton_ stay null,
// and the users of those pointers test them.
ReimburseManagerPage::ReimburseManagerPage(std::optional<qint64> bookId, int tab, QWidget *parent)
    : QWidget(parent)
    , bookId_(bookId)
    , tab_(tab)
    , rowHeights_(std::make_shared<ReimburseRowHeights>())
    , context_(new QObject(this))
{
    setObjectName(QStringLiteral("reimburseManagerPage"));
    const nlohmann::ordered_json stored = KeyValueStore::instance().read(kShowProfitLossKey);
    // Reading a bool from JSON of another type throws, so the type is tested first; a missing or
    // odd value means amounts are shown.
    showProfitLoss_ = stored.is_boolean() && stored.get<bool>();
    // The callbacks below are handed to other widgets and dialogs, so they hold this guarded
    // pointer and do nothing once the page is gone.
    QPointer<ReimburseManagerPage> self(this);

    AdaptiveScaffoldOptions scaffold;
    scaffold.centerTitle = true;
    // The book filter; it hides itself while accounts lie in one book.
    CashBookMenuOptions bookOptions;
    bookOptions.bid = bookId_;
    bookOptions.onChoose = [self](const BillBookBean &book) {
        if (self)
            self->setBookFilter(book.bid);
    };
    auto *bookMenu = new CashBookMenu(bookOptions);
    bookMenu->setObjectName(QStringLiteral("reimburseBooks"));
    scaffold.actions.append(bookMenu);
    if (tab_ == ReimburseController::archived) {
        scaffold.title = PageKit::text(translate(QStringLiteral("已归档报销")), PageKit::TextRole::Title);
    } else {
        scaffold.showBack = false;
        ZySlidingControlOptions tabOptions;
        tabOptions.fixedWidth = 80;
        tabs_ = new ZySlidingControl(
            tab_,
            [self](const QVariant &value) {
                if (self)
                    self->setTab(value.toInt());
            },
            {{ReimburseController::pending, translate(QStringLiteral("待报销"))},
             {ReimburseController::reimbursedTab, translate(QStringLiteral("已报销"))}},
            tabOptions);
        tabs_->setObjectName(QStringLiteral("reimburseTabs"));
        scaffold.title = tabs_;
        auto *settings = new ZyIconButton(AppIcon::settings, [self] {
            // The page is passed as a parameter and not captured: a coroutine copies its
            // parameters into its own frame, while captures would vanish with this temporary
            // lambda at the first suspension.
            [](QPointer<ReimburseManagerPage> page) -> QCoro::Task<> {
                ZyDialogOptions options;
                options.title = translate(QStringLiteral("报销设置"));
                co_await showZyDialog(page, new ReimurseSettingPage, options);
                // The settings decide what a reading takes in, such as whether partly reimbursed
                // bills are kept, so the lists are read again when the dialog closes.
                if (page)
                    page->refresh();
            }(self);
        });
        settings->setObjectName(QStringLiteral("reimburseSettings"));
        settings->setAccessibleName(translate(QStringLiteral("报销设置")));
        settings->setToolTip(settings->accessibleName());
        scaffold.actions.append(settings);
        auto *add = new ZyFloatingActionButton(AppIcon::add, [self] {
            if (!self)
                return;
            BillEditPageArgs args;
            args.bill = newReimburseBill();
            args.pinIncome = true;
            QCoro::Task<std::optional<BillBean>> editing = BillEditPage::show(self, args);
            Q_UNUSED(editing);
        });
        add->setObjectName(QStringLiteral("reimburseAdd"));
        add->setAccessibleName(translate(QStringLiteral("记一笔")));
        // Kept so that refreshBar can hide the button while bills are selected.
        addButton_ = add;
        scaffold.floatingButton = add;
    }

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (tab_ == ReimburseController::archived) {
        // Closed once, the hint stays closed on this device.
        TipView::Options tip;
        tip.dismissKey = QStringLiteral("archived_reimburse");
        auto *band = new TipView(translate(QStringLiteral("侧滑可取消归档")), tip);
        band->setObjectName(QStringLiteral("reimburseArchivedBillsTip"));
        layout->addWidget(band);
    }
    auto *scroll = new MovingScrollArea;
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // The month of the bills at the top stays in view above them.
    auto *pinned = new ReimburseMonthHeader;
    // The pinned header belongs to the viewport and not to the scrolled content, so it stays still
    // while the content moves under it. updatePinnedMonth sets its geometry, as no layout does.
    pinned->setParent(scroll->viewport());
    pinned->setOpaque(true);
    pinnedMonth_ = pinned;
    pinnedMonth_->setObjectName(QStringLiteral("reimbursePinnedMonth"));
    pinnedMonth_->hide();
    // A click on the pinned copy is passed on to the real header, found by the object name that
    // updatePinnedMonth stored. The copy thus needs no toggling code of its own.
    connect(pinnedMonth_, &QPushButton::clicked, this, [this] {
        const QString name = pinnedMonth_->property("reimburseMonth").toString();
        for (const QPointer<QPushButton> &header : monthHeaders_) {
            if (header && header->objectName() == name) {
                header->click();
                return;
            }
        }
    });
    // Scrolling both changes the month at the top and brings unread months near enough to be read.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        updatePinnedMonth();
        loadMonthsInView();
    });
    // Lets eventFilter notice when the content is laid out anew, since header positions can change
    // without any scrolling.
    content->installEventFilter(this);

    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("reimburseSelectionBar"));
    bar_->setMinimumHeight(50);
    bar_->setAutoFillBackground(true);
    ThemeFollow::setColor(bar_, QPalette::Window,
                          ThemeColor([](const QWidget *) { return AppTheme::instance().installed().card; }));
    auto *barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(14, 6, 14, 6);
    selectArea_ = new ReimburseSelectArea;
    selectAll_ = new ZyTextButton(selectArea_, [self] {
        if (self)
            self->toggleSelectAll();
    });
    selectAll_->setObjectName(QStringLiteral("reimburseSelectAll"));
    barLayout->addWidget(selectAll_);
    barLayout->addStretch(1);
    // Makes one action button of the bar. The page is handed to run as an argument, so the action
    // lambdas capture nothing and run only while the page exists.
    auto addAction = [&](AppIcon icon, const QString &text, const QString &name, auto run) {
        auto *button = new ZyBottomActionButton(icon, translate(text), [self, run] {
            if (self)
                run(self.data());
        });
        button->setObjectName(name);
        button->setAccessibleName(translate(text));
        barLayout->addWidget(button);
        return button;
    };
    addAction(AppIcon::folder, QStringLiteral("归档"), QStringLiteral("reimburseArchive"),
              [](ReimburseManagerPage *page) { page->archiveBills(); });
    addAction(AppIcon::swapHoriz, QStringLiteral("迁移"), QStringLiteral("reimburseMove"),
              [](ReimburseManagerPage *page) { page->moveToReimburseGroup(); });
    // This button and the next are kept because refreshBar shows one on the pending tab and the
    // other on the reimbursed tab. Archiving and moving serve both tabs.
    nextButton_ = addAction(AppIcon::attachMoney, QStringLiteral("报销"), QStringLiteral("reimburseNext"),
                            [](ReimburseManagerPage *page) { page->onNextBtn(); });
    cancelButton_ = addAction(AppIcon::restore, QStringLiteral("取消报销"), QStringLiteral("reimburseCancelReimburse"),
                              [](ReimburseManagerPage *page) { page->cancelSelectedReimburse(); });
    layout->addWidget(bar_);
    bar_->setVisible(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, scaffold));

    // The listeners are tied to context_, a child of the page, so they end together with it.
    AppEventBus::instance().listen<EventBill>(context_, [this](const EventBill &event) { onBillWrite(event); });
    // A project changed: its figures are read again, the bills stay.
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, context_, [this] {
        projectsDue_ = true;
        scheduleRefresh();
    });
    // The archived ids must be known before the first refresh below, because they are passed to
    // every reading of bills in it.
    archivedIds_ = ReimburseController::parseArchivedIds(
        KVManager::instance().read<QString>(QStringLiteral("kv_archived_reimburse")));
    archiveStream_ = KVManager::instance().readStream(QStringLiteral("kv_archived_reimburse"));
    // An archive change can move bills in or out of any month and names no bill to patch, so it
    // asks for a whole reading.
    archiveStream_->listen(context_, [this](const std::optional<QString> &value) {
        archivedIds_ = ReimburseController::parseArchivedIds(value);
        debounceRefresh();
    });
    refresh();
}

// A refresh already scheduled still runs; its guard finds the page gone. The
// keys are process-wide, so cancelling here could drop another page's refresh.
ReimburseManagerPage::~ReimburseManagerPage() = default;

// The starting values for a bill added from this page: an expense marked as reimbursable, with the
// statistics flag taken from the reimbursement settings.
BillBean ReimburseManagerPage::newReimburseBill()
{
    BillBean bill;
    bill.canReimbursement = true;
    bill.income = BillKind::expense;
    bill.noStatistics = ReimurseSettingPage::reckonOut();
    return bill;
}

void ReimburseManagerPage::setTab(int tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    if (tabs_)
        tabs_->setValue(tab);
    // The selection belongs to the tab left behind. Clearing it before refresh also lets the new
    // tab be read in pages, which a selection would prevent.
    selectedIds_.clear();
    refresh();
}

// The selection is kept here. With one present refresh reads all bills of the new book and drops
// the selected ids that are not among them.
void ReimburseManagerPage::setBookFilter(std::optional<qint64> bookId)
{
    bookId_ = bookId;
    if (auto *menu = findChild<CashBookMenu *>(QStringLiteral("reimburseBooks")))
        menu->setBid(bookId);
    refresh();
}

namespace {

// Past these a write is read as a whole list again: one query over every
// listed bill costs less than one lookup per named bill.
constexpr qsizetype kReimburseMostNamed = 200;
// Both limits are compared with a greater-than, so 200 named bills or 1000 affected ones are still
// patched and one more brings the whole reading.
constexpr qsizetype kReimburseMostAffected = 1000;
// The bills the first reading takes, newest months first, and each reading
// of a month as it scrolls in after: more than a tall window shows, so that
// the first scroll finds rows standing, and no more however long a month
// grows.
constexpr int kReimburseFirstRows = 100;
// The height a row not yet read is given in its month's room until it is.
constexpr int kReimburseRowHeightGuess = 44;

} // namespace

// For changes that cannot be told bill by bill; the flag stays set until a refresh runs.
void ReimburseManagerPage::debounceRefresh()
{
    fullRefreshDue_ = true;
    scheduleRefresh();
}

// Calls following one another within 500 ms end in a single run: writes at 0, 200 and 400 ms lead
// to one at about 900 ms. What has to be read is kept in the flags and namedRids_, so the calls
// that were merged lose nothing.
void ReimburseManagerPage::scheduleRefresh()
{
    QPointer<ReimburseManagerPage> self(this);
    KeyedTimers::debounce(QStringLiteral("reimburse_controller_") + QString::number(tab_),
                          std::chrono::milliseconds(500), [self] {
                              if (self)
                                  self->runScheduledRefresh();
                          });
}

// A write that names its bills adds them to the set to patch. A broad write, a bulk insert or one
// without ids gives nothing to patch by, so it asks for a whole reading.
void ReimburseManagerPage::onBillWrite(const EventBill &event)
{
    if (event.isBroad() || event.kind == BillChange::insertedBulk || event.rids.isEmpty())
        fullRefreshDue_ = true;
    else
        namedRids_.unite(QSet<qint64>(event.rids.cbegin(), event.rids.cend()));
    scheduleRefresh();
}

void ReimburseManagerPage::runScheduledRefresh()
{
    // A whole reading covers the named bills as well, so it wins when both are due. It is also
    // needed after a failure, since a patch requires a list that is known to be right.
    if (fullRefreshDue_ || !listed_) {
        refresh();
        return;
    }
    // The set is emptied as it is handed over. It may be empty when only a project changed;
    // refreshNamed then finds its work in projectsDue_.
    refreshNamed(std::exchange(namedRids_, {}));
}

// Reads the tab from the start and lays it out. Everything goes into locals first and reaches the
// members after the last query, so an exception leaves the shown list with the data it was built
// from.
void ReimburseManagerPage::refresh()
{
    // Everything gathered so far is read with the rest.
    fullRefreshDue_ = false;
    projectsDue_ = false;
    namedRids_.clear();
    keepUnReimbursed_ = ReimurseSettingPage::keepUnReimbursed();
    // The pending and reimbursed tabs read their months' figures grouped and
    // the bills of the newest months only; the others as they scroll into
    // view. A selection keeps every month read, so that its total and ticks
    // hold (it is made from rows the page has read).
    const bool paged = tab_ != ReimburseController::archived && selectedIds_.isEmpty();
    std::optional<QList<qint64>> cids;
    QList<ReimburseBillMonthStats> months;
    try {
        cids = ReimburseController::accountFilter(bookId_);
        ReimburseTabContent read;
        ReimburseController::loadTabGroups(read, tab_, bookId_, keepUnReimbursed_, cids);
        if (paged) {
            months = ReimburseController::loadTabMonths(read, tab_, bookId_, keepUnReimbursed_, archivedIds_, cids);
            // Shares the first rows out from the front of the list. With months of 60, 70 and 30
            // bills the first is asked for up to 100 and gives 60, the second is asked for 40, and
            // the third is left with its figures alone.
            int rows = 0;
            for (ReimburseBillMonthStats &month : months) {
                if (rows >= kReimburseFirstRows)
                    break;
                ReimburseController::loadMonthPage(month, kReimburseFirstRows - rows, tab_, bookId_, keepUnReimbursed_,
                                                   archivedIds_, cids);
                rows += int(month.bills.size());
            }
            // A month can turn out to have no bill once its page is read, and it would otherwise
            // stand as a header over nothing.
            months.removeIf([](const ReimburseBillMonthStats &month) { return month.billCount() == 0; });
        } else {
            ReimburseController::loadTabBills(read, tab_, bookId_, keepUnReimbursed_, archivedIds_, cids);
        }
        content_ = std::move(read);
    } catch (const std::exception &error) {
        // The lists stay as they were; the next write reads them whole.
        listed_ = false;
        return;
    }
    if (paged) {
        monthStats_ = std::move(months);
    } else {
        QSet<qint64> listed;
        listed.reserve(content_.bills.size());
        // The ids are gathered before getMonthStats takes the bills over by move.
        for (const BillBean &bill : std::as_const(content_.bills))
            listed.insert(bill.rid.value_or(0));
        // The bills are held once, by month.
        monthStats_ = ReimburseController::getMonthStats(std::move(content_.bills));
        // Bills that left the list, by a write or by another book filter, leave the selection too.
        // The paged branch needs no such step because it runs with an empty selection.
        selectedIds_.removeIf([&](qint64 rid) { return !listed.contains(rid); });
    }
    content_.bills.clear();
#if defined(__GLIBC__)
    // The rows read before are gone; without this the heap would keep the
    // room of both readings for as long as the page is open.
    malloc_trim(0);
#endif
    listed_ = true;
    // Remembered so that later pages use the same accounts as these figures, and so that
    // refreshNamed can tell when the accounts have changed.
    listedCids_ = cids;
    rebuildList();
    refreshBar();
}

// Reads the next page of the due months, or all that is left of them when whole is set. Returns
// false after a failed query, and callers then skip the layout; listed_ is cleared because some
// months may already have been extended.
bool ReimburseManagerPage::loadMonths(const QSet<QDateTime> &due, bool whole)
{
    const std::optional<int> rows = whole ? std::nullopt : std::optional<int>(kReimburseFirstRows);
    try {
        for (ReimburseBillMonthStats &month : monthStats_) {
            if (!month.loaded && due.contains(month.month))
                ReimburseController::loadMonthPage(month, rows, tab_, bookId_, keepUnReimbursed_, archivedIds_,
                                                   listedCids_);
        }
    } catch (const std::exception &error) {
        listed_ = false;
        return false;
    }
    // Months found empty go here as well, so callers must lay the list out again after a true
    // result.
    monthStats_.removeIf([](const ReimburseBillMonthStats &month) { return month.billCount() == 0; });
    return true;
}

// Called on scrolling and after each layout of the content. A reading changes the layout, which
// calls this again, so pages follow one another until no unread room is near the view.
void ReimburseManagerPage::loadMonthsInView()
{
    if (!listed_ || !isVisible() || roomOfMonth_.isEmpty())
        return;
    // The months whose room lies within a screen of the view are read now,
    // so that a scroll finds their rows standing.
    const int top = scroll_->verticalScrollBar()->value();
    const int height = scroll_->viewport()->height();
    QSet<QDateTime> due;
    for (auto room = roomOfMonth_.cbegin(); room != roomOfMonth_.cend(); ++room) {
        const QWidget *widget = room.value();
        // With the view at 1000 and 600 high, a room counts when it starts above 2200 and ends
        // below 400, which is the view and one more screen on either side.
        if (widget && widget->y() < top + 2 * height && widget->y() + widget->height() > top - height)
            due.insert(room.key());
    }
    if (due.isEmpty() || !loadMonths(due))
        return;
    // The due months are passed as the changed ones, so the rows of the others are kept as they
    // stand.
    rebuildList(&due);
}

// Needed before selecting everything, because the selection is made from rows and an unread month
// has only its count. Nothing happens when all months are already read to their end.
void ReimburseManagerPage::loadEveryMonth()
{
    QSet<QDateTime> due;
    for (const ReimburseBillMonthStats &month : std::as_const(monthStats_)) {
        if (!month.loaded)
            due.insert(month.month);
    }
    if (due.isEmpty() || !loadMonths(due, true))
        return;
    rebuildList(&due);
}

// Brings the list up to date after writes to known bills, reading only those and what hangs on
// them. It falls back to refresh when the setting or the accounts have changed, when too many
// bills are concerned, or when month figures cannot be read again.
void ReimburseManagerPage::refreshNamed(const QSet<qint64> &named)
{
    const bool keep = ReimurseSettingPage::keepUnReimbursed();
    ReimburseTabContent read;
    QSet<qint64> affected;
    bool whole = keep != keepUnReimbursed_ || named.size() > kReimburseMostNamed;
    // Taken and cleared at once. If a query below fails the request is not lost, since listed_ is
    // then false and the next scheduled run reads the projects with the rest.
    bool projects = std::exchange(projectsDue_, false);
    try {
        const std::optional<QList<qint64>> cids = ReimburseController::accountFilter(bookId_);
        whole = whole || cids != listedCids_;
        if (!whole) {
            bool touchesProjects = false;
            // The affected bills can be more than the named ones, so they are counted against a
            // limit of their own.
            affected = ReimburseController::affectedByWrite(named, monthStats_, &touchesProjects);
            projects = projects || touchesProjects;
            whole = affected.size() > kReimburseMostAffected;
        }
        if (!whole && projects)
            ReimburseController::loadTabGroups(read, tab_, bookId_, keepUnReimbursed_, cids);
        if (!whole) {
            if (!affected.isEmpty())
                ReimburseController::loadTabBills(read, tab_, bookId_, keepUnReimbursed_, archivedIds_, cids,
                                                  &affected);
        }
    } catch (const std::exception &error) {
        listed_ = false;
        return;
    }
    // Nothing has been stored yet at this point, so refresh starts from consistent members.
    if (whole) {
        refresh();
        return;
    }
    if (projects) {
        content_.groups = std::move(read.groups);
        content_.archivedGroup = read.archivedGroup;
    }
    // The affected ids are taken out and those still archived put back, which removes a bill that
    // is archived no longer without reading the whole set.
    content_.archivedBills.subtract(affected);
    content_.archivedBills.unite(read.archivedBills);
    content_.hasArchived = content_.archivedGroup || !content_.archivedBills.isEmpty();
    // A bill not among the read rows may have left a month not read yet
    // (whose, no one knows): every month's figures are read again.
    bool figuresDue = false;
    if (!affected.isEmpty()) {
        QSet<qint64> rows;
        bool unread = false;
        for (const ReimburseBillMonthStats &month : std::as_const(monthStats_)) {
            unread = unread || !month.loaded;
            for (const BillBean &bill : month.bills)
                rows.insert(bill.rid.value_or(0));
        }
        if (unread) {
            // With every month read to its end this is skipped, as the rows then tell which month
            // a bill left. Otherwise one affected id without a row, perhaps a newly added bill or
            // one in the unread part, is enough to make the figures due.
            for (const qint64 rid : std::as_const(affected))
                figuresDue = figuresDue || !rows.contains(rid);
        }
    }
    // Collected before read.bills is moved into the patch below; the selection is checked against
    // it afterwards.
    QSet<qint64> stillListed;
    for (const BillBean &bill : std::as_const(read.bills))
        stillListed.insert(bill.rid.value_or(0));
    QSet<QDateTime> changed = ReimburseController::patchMonthStats(monthStats_, affected, std::move(read.bills));
    // Otherwise only the months not read to their end that the write
    // touched.
    QSet<QDateTime> touchedUnread;
    for (const ReimburseBillMonthStats &month : std::as_const(monthStats_)) {
        if (!month.loaded && changed.contains(month.month))
            touchedUnread.insert(month.month);
    }
    // With figuresDue the statement covers all months, otherwise just the touched ones. On failure
    // the months are already patched but their figures are not, so everything is read from the
    // start.
    if ((figuresDue || !touchedUnread.isEmpty())
        && !rereadMonthFigures(changed, figuresDue ? nullptr : &touchedUnread)) {
        refresh();
        return;
    }
    // An affected bill missing from the new reading has left the tab. Selected bills that the
    // write did not concern are left alone.
    selectedIds_.removeIf([&](qint64 rid) { return affected.contains(rid) && !stillListed.contains(rid); });
    rebuildList(&changed);
    refreshBar();
}

// Fetches month figures again and merges them into monthStats_, adding the months whose figures
// were taken to changed. A null only means all months. The query comes before any change, so a
// false result leaves monthStats_ as it was.
bool ReimburseManagerPage::rereadMonthFigures(QSet<QDateTime> &changed, const QSet<QDateTime> *only)
{
    ReimburseTabContent scratch;
    QList<ReimburseBillMonthStats> fresh;
    try {
        fresh = ReimburseController::loadTabMonths(scratch, tab_, bookId_, keepUnReimbursed_, archivedIds_, listedCids_,
                                                   only);
    } catch (const std::exception &error) {
        return false;
    }
    // The months read to their end keep their rows and the figures their
    // rows give; the months read in part keep their rows and take the
    // statement's figures; the others take the statement's. Read for a few
    // months, the statement says nothing of the rest.
    QHash<QDateTime, qsizetype> read;
    for (qsizetype at = 0; at < monthStats_.size(); ++at) {
        const ReimburseBillMonthStats &month = monthStats_.at(at);
        // Collects the months whose present entry must survive: read to the end, read in part, or
        // not asked for. The rest are unread months that the fresh figures replace outright.
        if (month.loaded || !month.bills.isEmpty() || (only && !only->contains(month.month)))
            read.insert(month.month, at);
    }
    QList<ReimburseBillMonthStats> merged;
    for (ReimburseBillMonthStats &month : fresh) {
        const auto held = read.constFind(month.month);
        if (held == read.cend()) {
            changed.insert(month.month);
            merged.append(std::move(month));
            continue;
        }
        ReimburseBillMonthStats &kept = monthStats_[*held];
        // For a month read in part, say 100 of 250 bills, the rows stay and just the count and
        // sums are replaced. If the count is now 249, the room below shrinks by one row.
        if (!kept.loaded) {
            changed.insert(month.month);
            kept.count = month.count;
            kept.total = month.total;
            kept.reimbursed = month.reimbursed;
        }
        merged.append(std::move(kept));
        // What is still in the map after this loop are the months that the statement did not
        // return.
        read.erase(held);
    }
    for (const qsizetype at : std::as_const(read)) {
        ReimburseBillMonthStats &month = monthStats_[at];
        // A month the statement was asked for and left out has no listed
        // bill now.
        if (only ? !only->contains(month.month) : month.loaded && !month.bills.isEmpty())
            merged.append(std::move(month));
        else
            changed.insert(month.month);
    }
    // Kept and fresh months were appended in two passes, so the order from newest to oldest is
    // restored here; the layout follows this order.
    std::sort(merged.begin(), merged.end(),
              [](const ReimburseBillMonthStats &a, const ReimburseBillMonthStats &b) { return a.month > b.month; });
    monthStats_ = std::move(merged);
    return true;
}

// The test for an id already present keeps the selection free of duplicates. allSelected compares
// sizes, and a repeated id would throw that off.
void ReimburseManagerPage::setSelected(qint64 rid, bool selected)
{
    if (selected && !selectedIds_.contains(rid))
        selectedIds_.append(rid);
    if (!selected)
        selectedIds_.removeAll(rid);
    refreshBar();
}

// Counts by billCount and not by rows, so bills in months not yet read are included.
int ReimburseManagerPage::reimburseBillCount() const
{
    int count = 0;
    for (const ReimburseBillMonthStats &month : monthStats_)
        count += month.billCount();
    return count;
}

// An empty list is not counted as fully selected. With 250 bills listed and 100 rows read, ticking
// those 100 gives false, as the unread ones count too.
bool ReimburseManagerPage::allSelected() const
{
    return reimburseBillCount() > 0 && reimburseBillCount() == selectedIds_.size();
}

// Sums over the rows read, which is enough because selected ids come from such rows. The set
// spares a search through the id list for each bill.
double ReimburseManagerPage::selectedReimburseTotal() const
{
    const QSet<qint64> selected(selectedIds_.cbegin(), selectedIds_.cend());
    double total = 0;
    for (const ReimburseBillMonthStats &month : monthStats_) {
        for (const BillBean &bill : month.bills) {
            if (selected.contains(bill.rid.value_or(0)))
                total += bill.realAmount();
        }
    }
    return total;
}

void ReimburseManagerPage::toggleSelectAll()
{
    // Asked before the selection is cleared, since afterwards the answer would be false for any
    // list.
    const bool wereAll = allSelected();
    selectedIds_.clear();
    if (!wereAll) {
        // Every bill ticked is a row read, with what its total takes.
        loadEveryMonth();
        for (const ReimburseBillMonthStats &month : monthStats_) {
            for (const BillBean &bill : month.bills)
                selectedIds_.append(bill.rid.value_or(0));
        }
    }
    refreshBar();
}

// Brings all that depends on the selection into line: the bar, its texts, the row ticks and the
// add button. Code that changes selectedIds_ has to end here, either directly or through refresh.
void ReimburseManagerPage::refreshBar()
{
    const bool shown = !selectedIds_.isEmpty() && tab_ != ReimburseController::archived;
    // isHidden is used because isVisible is also false while the page itself is not shown yet. The
    // comparison lets the fade start when the bar appears and not on each further tick.
    if (shown != !bar_->isHidden()) {
        bar_->setVisible(shown);
        // The bar fades in over 300 ms.
        if (shown) {
            auto *effect = new QGraphicsOpacityEffect(bar_);
            bar_->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", bar_);
            fade->setDuration(300);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            // Taking the effect off at the end stops the bar from being painted through it, and
            // setGraphicsEffect deletes it.
            connect(fade, &QPropertyAnimation::finished, bar_, [this] { bar_->setGraphicsEffect(nullptr); });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // A gap under the last row while the bar stands below the list.
    column_->setContentsMargins(0, 0, 0, selectedIds_.isEmpty() ? 0 : 8);
    const QString count = QString::number(selectedIds_.size());
    auto *area = static_cast<ReimburseSelectArea *>(selectArea_);
    area->box->setValue(allSelected());
    area->count->setText(allSelected() ? translateArgs(QStringLiteral("全选 (%s)"), {count})
                                       : translateArgs(QStringLiteral("已选 (%s)"), {count}));
    area->total->setText(translateArgs(QStringLiteral("报销总额 %s"), {reimburseMoney(selectedReimburseTotal())}));
    selectAll_->setAccessibleName(area->count->text());
    // The rows' boxes follow a selection changed from elsewhere (the bar, a
    // refresh): the lists paint them from it.
    selectedSet_ = QSet<qint64>(selectedIds_.cbegin(), selectedIds_.cend());
    // The lists ask selectedSet_ while painting, so a repaint is enough and no row has to be
    // rebuilt.
    for (const QPointer<ReimburseBillList> &list : std::as_const(billLists_)) {
        if (list)
            list->viewport()->update();
    }
    if (addButton_)
        addButton_->setVisible(selectedIds_.isEmpty());
    nextButton_->setVisible(tab_ == ReimburseController::pending);
    cancelButton_->setVisible(tab_ == ReimburseController::reimbursedTab);
}

// Wraps a project's card in a cell with a single action behind it, archiving on the two main tabs
// and bringing back on the archived page.
QWidget *ReimburseManagerPage::groupRow(const ReimburseGroup &group)
{
    const int style = tab_ == ReimburseController::pending ? 1 : 0;
    auto *card = new ReimburseGroupCard(group, style);
    card->setObjectName(QStringLiteral("reimburseGroup_%1").arg(group.bean.cmgid.value_or(-1)));
    // One button behind the row: archive it, or on the archived page bring
    // it back; either way the row slides out at once, before the refresh
    // that follows the stored change lays the list out without it.
    const bool archivedTab = tab_ == ReimburseController::archived;
    SwipeCellAction action = reimburseArchiveAction(group, !archivedTab, true);
    SwipeActionCell::Keys keys;
    keys.deleteAction = 0;
    keys.editAction = -1;
    // The cell is made with its action, which then folds that cell away.
    auto row = std::make_shared<QPointer<QWidget>>();
    const std::function<void()> change = action.onPress;
    // The stored change comes first and the slide second. The pointer to the cell is filled in
    // after the cell exists and reads as null if it has gone by the time of the press.
    action.onPress = [row, change] {
        change();
        slideReimburseRowOut(*row);
    };
    SwipeActionCell *cell = reimburseGroupCell(card, {action}, keys);
    *row = cell;
    return cell;
}

// Joins both parts into one string, which rebuildList compares with a header's text to see whether
// it can be kept.
QString ReimburseManagerPage::monthHeaderText(const ReimburseBillMonthStats &month) const
{
    const auto [name, figures] = monthHeaderParts(month);
    return name + QStringLiteral("    ") + figures;
}

std::pair<QString, QString> ReimburseManagerPage::monthHeaderParts(const ReimburseBillMonthStats &month) const
{
    QString name
        = formatDateSkeleton(month.month.date(), QStringLiteral("yMMM"), DataCenter::instance().languageCode());
    QString figures;
    // Positive when more came back than was spent: a total of 300 with 280 reimbursed gives -20.
    const double x = month.reimbursed - month.total;
    // In this mode the header shows just the difference, so the -20 above reads as 亏损 with 20. A
    // difference of zero falls on the 盈余 side.
    if (tab_ == ReimburseController::reimbursedTab && showProfitLoss_) {
        figures = x >= 0 ? translateArgs(QStringLiteral("盈余 %s"), {reimburseMoney(x)})
                         : translateArgs(QStringLiteral("亏损 %s"), {reimburseMoney(std::abs(x))});
    } else {
        if (tab_ == ReimburseController::pending && keepUnReimbursed_ && NumExtension::isNotZero(month.reimbursed))
            figures
                += translateArgs(QStringLiteral("已报 %s"), {reimburseMoney(month.reimbursed)}) + QStringLiteral("  ");
        // The received amount is shown only where it differs from the total, as 280 beside 300;
        // when both are equal the total alone says enough.
        if (tab_ == ReimburseController::reimbursedTab && NumExtension::isNotZero(x))
            figures
                += translateArgs(QStringLiteral("实报 %s"), {reimburseMoney(month.reimbursed)}) + QStringLiteral("  ");
        figures += translateArgs(QStringLiteral("总额 %s"), {reimburseMoney(month.total)});
    }
    return {std::move(name), std::move(figures)};
}

// The object name carries year and month, for instance reimburseMonth_202403, which is what the
// pinned copy uses to find the real header.
QWidget *ReimburseManagerPage::monthHeader(const ReimburseBillMonthStats &month)
{
    auto *header = new ReimburseMonthHeader;
    header->setObjectName(QStringLiteral("reimburseMonth_%1").arg(month.month.toString(QStringLiteral("yyyyMM"))));
    const auto [name, figures] = monthHeaderParts(month);
    header->setParts(name, figures);
    if (tab_ == ReimburseController::reimbursedTab) {
        // A tap flips the figures between the amounts and profit or loss.
        header->setFocusPolicy(Qt::StrongFocus);
        connect(header, &QPushButton::clicked, this, [this] {
            showProfitLoss_ = !showProfitLoss_;
            // Stored at once, so the next page opened starts in the same mode.
            KeyValueStore::instance().write(kShowProfitLossKey, showProfitLoss_);
            // Only the headers read differently; the bill rows stay.
            const QSet<QDateTime> noBillChanged;
            // The pointer to an empty set means that no month's bills changed, so the lists are
            // reused; a null pointer would rebuild them all.
            rebuildList(&noBillChanged);
        });
    }
    return header;
}

// monthHeaders_ is in layout order, so the search can stop at the first header below the top. With
// headers at 0, 700 and 1500 and the view at 900, the one at 700 is pinned.
void ReimburseManagerPage::updatePinnedMonth()
{
    // The last month header that has reached the top of the view is pinned
    // there, unless it lies exactly in its own place.
    const int top = scroll_->verticalScrollBar()->value();
    QPushButton *current = nullptr;
    for (const QPointer<QPushButton> &header : monthHeaders_) {
        if (!header || header->isHidden())
            continue;
        if (header->y() > top)
            break;
        current = header;
    }
    // Hidden when no month has reached the top, for instance while the projects are in view, and
    // when the real header sits exactly there and a copy would only cover it.
    if (!current || current->y() == top) {
        pinnedMonth_->hide();
        return;
    }
    static_cast<ReimburseMonthHeader *>(pinnedMonth_)->copyParts(*static_cast<ReimburseMonthHeader *>(current));
    pinnedMonth_->setProperty("reimburseMonth", current->objectName());
    pinnedMonth_->setGeometry(0, 0, scroll_->viewport()->width(), current->height());
    pinnedMonth_->show();
    pinnedMonth_->raise();
}

bool ReimburseManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    // The list's content laid out anew: the pinned month follows it.
    if (scroll_ && watched == scroll_->widget()
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        QPointer<ReimburseManagerPage> self(this);
        // The filter sees the event before the content handles it, so the headers still have their
        // old positions. The queued call runs once the layout has settled.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->updatePinnedMonth();
                self->loadMonthsInView();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the list for one month's rows and registers it in billLists_. The hooks read the page's
// selection and report back to it, so the list keeps no selection itself.
ReimburseBillList *ReimburseManagerPage::billList(const QList<BillBean> &bills)
{
    const bool archivedTab = tab_ == ReimburseController::archived;
    QPointer<ReimburseManagerPage> self(this);
    ReimburseBillList::Hooks hooks;
    // Asked per row during painting, hence the set and not the id list.
    hooks.isSelected = [self](qint64 rid) { return self && self->selectedSet_.contains(rid); };
    hooks.onChecked = [self](qint64 rid, bool on) {
        if (self)
            self->setSelected(rid, on);
    };
    hooks.onOpen = [self](qint64 rid) {
        if (!self)
            return;
        QCoro::Task<> opened = BillDetailSheet::show(self, rid);
        Q_UNUSED(opened);
    };
    ReimburseBillList *list = nullptr;
    if (archivedTab) {
        const auto unarchive = [self](qint64 rid) {
            if (self)
                self->unarchiveBill(rid);
        };
        // Archived rows get a way back out of the archive in place of the selection box's purpose
        // on the other tabs. Both kinds share rowHeights_ with the page's other lists.
        list = new ReimburseArchivedBillList(bills, std::move(hooks), unarchive, scroll_->widget(), rowHeights_);
    } else {
        list = new ReimburseBillList(bills, true, std::move(hooks), scroll_->widget(), rowHeights_);
    }
    billLists_.append(list);
    return list;
}

// Takes the average row height of a list already standing: 20 rows with a height of 1040 give 52.
// The result is at least 1, and the constant serves when there is no list with rows, as on the
// first layout.
int ReimburseManagerPage::guessedRowHeight(const QHash<QDateTime, QPointer<ReimburseBillList>> &lists) const
{
    for (const QPointer<ReimburseBillList> &list : lists) {
        if (list && list->count() > 0)
            return std::max(1, list->sizeHint().height() / list->count());
    }
    return kReimburseRowHeightGuess;
}

// Lays out the whole column from content_ and monthStats_. A null changedMonths makes every part
// anew; otherwise the named months get new rows and the others keep theirs. Widgets are reused or
// replaced, but the layout items are made afresh in either case.
void ReimburseManagerPage::rebuildList(const QSet<QDateTime> *changedMonths)
{
    // The bill that had the keyboard keeps it in the new list.
    std::optional<qint64> focusedRid;
    if (auto *focused = qobject_cast<ReimburseBillList *>(focusWidget()); focused && focused->currentRow() >= 0)
        focusedRid = focused->ridAt(focused->currentRow());
    // The old rows go once the new ones stand in their place, so that the
    // list never shrinks in between and the scroll position holds.
    const int place = scroll_->verticalScrollBar()->value();
    QList<QWidget *> replaced;
    // Deleting the layout item leaves its widget alive and still a child of the content, so it can
    // be added again further down.
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *widget = item->widget())
            replaced.append(widget);
        delete item;
    }
    QWidget *section = nullptr;
    if (!content_.groups.isEmpty()) {
        double x = 0;
        for (const ReimburseGroup &group : content_.groups)
            x += group.balance();
        QString summary;
        // Projects that balance out to zero leave the summary blank. On the pending tab the amount
        // is shown without its sign, as the word already says it is outstanding.
        if (NumExtension::isNotZero(x))
            summary = tab_ == ReimburseController::pending
                ? translateArgs(QStringLiteral("待报销 %s"), {reimburseMoney(std::abs(x))})
                : profitOrLoss(x);
        reimburseSection(translate(QStringLiteral("报销项目")), summary, section);
        column_->addWidget(section);
        for (const ReimburseGroup &group : content_.groups)
            column_->addWidget(groupRow(group));
    }
    QString billSummary;
    double pendingSum = 0;
    double x = 0;
    for (const ReimburseBillMonthStats &month : monthStats_) {
        // Held at zero month by month, so a surplus in one does not hide what is open in another:
        // 100 spent with 150 back and 80 spent with 30 back leave 50 pending, whereas x comes to
        // 0.
        pendingSum += std::max(0.0, month.total - month.reimbursed);
        x += month.reimbursed - month.total;
    }
    if (tab_ == ReimburseController::pending)
        billSummary = pendingSum > 0 && NumExtension::isNotZero(pendingSum)
            ? translateArgs(QStringLiteral("待报销 %s"), {reimburseMoney(pendingSum)})
            : QString();
    else
        billSummary = profitOrLoss(x);
    reimburseSection(translate(QStringLiteral("报销流水")), billSummary, section);
    column_->addWidget(section);
    if (monthStats_.isEmpty()) {
        const QString which = tab_ == ReimburseController::pending ? translate(QStringLiteral("待报销"))
            : tab_ == ReimburseController::reimbursedTab           ? translate(QStringLiteral("已报销"))
                                                         : translate(QStringLiteral("已归档的报销流水"));
        EmptyViewOptions emptyOptions;
        emptyOptions.title = translateArgs(QStringLiteral("还没有%s账单~"), {which});
        auto *empty = new EmptyView(emptyOptions);
        empty->setObjectName(QStringLiteral("reimburseEmpty"));
        if (tab_ == ReimburseController::archived)
            empty->setFixedHeight(300);
        column_->addWidget(empty);
    }
    monthHeaders_.clear();
    billLists_.clear();
    selectedSet_ = QSet<qint64>(selectedIds_.cbegin(), selectedIds_.cend());
    // A month whose bills did not change keeps its rows (measured, with the
    // keyboard and the pointer where they were) and, reading the same, its
    // header.
    const QHash<QDateTime, QPointer<ReimburseBillList>> oldLists = std::exchange(listOfMonth_, {});
    const QHash<QDateTime, QPointer<QPushButton>> oldHeaders = std::exchange(headerOfMonth_, {});
    QSet<QWidget *> kept;
    roomOfMonth_.clear();
    // Worked out once from the old lists, before the new ones replace them, and used for all the
    // rooms of this layout.
    const int rowHeight = guessedRowHeight(oldLists);
    for (const ReimburseBillMonthStats &month : monthStats_) {
        QPushButton *header = changedMonths ? oldHeaders.value(month.month) : nullptr;
        if (!header || header->text() != monthHeaderText(month))
            header = static_cast<QPushButton *>(monthHeader(month));
        // The rows read, then the room the rest will take, read a page at a
        // time once it comes near the view.
        ReimburseBillList *rows = nullptr;
        if (month.loaded || !month.bills.isEmpty()) {
            // A month read in part has both a list and a room, and one not read at all has just
            // the room. A reused list has to be added to billLists_ here, which billList does
            // itself for a new one.
            rows = changedMonths && !changedMonths->contains(month.month) ? oldLists.value(month.month) : nullptr;
            if (rows)
                billLists_.append(rows);
            else
                rows = billList(month.bills);
            listOfMonth_.insert(month.month, rows);
        }
        QWidget *room = nullptr;
        if (!month.loaded) {
            room = new QWidget;
            room->setObjectName(QStringLiteral("reimburseMonthRoom"));
            // The height the missing rows are expected to take: 250 bills with 100 read and 44 per
            // row give 6600 pixels. The scroll bar thus keeps roughly its final range before the
            // rows are read.
            room->setFixedHeight(std::max(0, month.count - int(month.bills.size())) * rowHeight);
            roomOfMonth_.insert(month.month, room);
        }
        // Whatever is not entered here and stood in the old column is removed at the end, so a
        // reused widget missing from this set would vanish.
        kept.insert(header);
        monthHeaders_.append(header);
        headerOfMonth_.insert(month.month, header);
        column_->addWidget(header);
        for (QWidget *part : {static_cast<QWidget *>(rows), room}) {
            if (part) {
                kept.insert(part);
                column_->addWidget(part);
            }
        }
    }
    // The archived page has no such link to itself. Elsewhere it appears when an archived project
    // or bill exists, and it passes the book filter on.
    if (content_.hasArchived && tab_ != ReimburseController::archived) {
        QLabel *label = PageKit::text(translate(QStringLiteral("查看已归档报销 >")),
                                      PageKit::TextLook {.size = 13, .color = ZyContextExtensions::color54});
        QPointer<ReimburseManagerPage> self(this);
        auto *link = new ZyTextButton(label, [self] {
            if (!self)
                return;
            ZyDialogOptions options;
            options.showHeader = false;
            QCoro::Task<std::optional<QVariant>> shown
                = showZyDialog(self, new ArchivedReimburseManagerPage(self->bookId_), options);
            Q_UNUSED(shown);
        });
        link->setObjectName(QStringLiteral("reimburseArchivedLink"));
        link->setAccessibleName(label->text());
        column_->addWidget(link, 0, Qt::AlignHCenter);
    }
    column_->addStretch(1);
    // Qt would show children added to a visible parent only later, from the event loop, and a
    // layout skips hidden widgets. Showing them now gives the content its full height in the
    // layout pass below.
    if (isVisible()) {
        for (int index = 0; index < column_->count(); ++index) {
            QWidget *widget = column_->itemAt(index)->widget();
            // Widgets that were shown or hidden on purpose keep that state.
            if (widget && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        }
    }
    for (QWidget *widget : std::as_const(replaced)) {
        if (kept.contains(widget))
            continue;
        widget->hide();
        // Deleted later because the rebuild may have been started by a click on one of these very
        // widgets, such as a month header.
        widget->deleteLater();
    }
    // Runs the pending layout now, so the scroll bar's range fits the new content; with the old
    // range setValue could cut the position short.
    QCoreApplication::sendPostedEvents(scroll_->widget(), QEvent::LayoutRequest);
    scroll_->verticalScrollBar()->setValue(place);
    // The row is looked up by bill id, as its position or its month may have changed. If the bill
    // is no longer listed, the focus is left where it is.
    if (focusedRid) {
        for (const QPointer<ReimburseBillList> &list : std::as_const(billLists_)) {
            const int row = list ? list->rowOf(*focusedRid) : -1;
            if (row >= 0) {
                list->setCurrentRow(row);
                list->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// Asks first, then undoes the reimbursement of the selected bills. The selection is not cleared
// here; the next reading drops the bills that are no longer on this tab.
QCoro::Task<> ReimburseManagerPage::cancelSelectedReimburse()
{
    if (selectedIds_.isEmpty()) {
        showToast(translate(QStringLiteral("请选择账单")));
        co_return;
    }
    QPointer<ReimburseManagerPage> self(this);
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("确定要取消选中账单的报销记录吗？")));
    if (!self || answer != true)
        co_return;
    LoadingGuard loading;
    try {
        ReimburseController::cancelReimburse(selectedIds_);
        // Hidden by hand in both branches, so the message does not appear beneath the loading
        // cover.
        loading.hide();
        showToast(translate(QStringLiteral("操作成功")));
    } catch (const std::exception &) {
        loading.hide();
        showToast(translate(QStringLiteral("取消报销失败")));
    }
}

// Puts the selected bills into another project. The chooser is opened without the entry for no
// choice, so a result without an id is treated like a dismissal.
QCoro::Task<> ReimburseManagerPage::moveToReimburseGroup()
{
    if (selectedIds_.isEmpty()) {
        showToast(translate(QStringLiteral("请选择账单")));
        co_return;
    }
    QPointer<ReimburseManagerPage> self(this);
    const std::optional<CommonGroupBean> chosen = co_await ReimburseGroupSheet::show(this, std::nullopt, false);
    if (!self)
        co_return;
    if (!chosen || !chosen->cmgid) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    ReimburseController::moveBillsToGroup(selectedIds_, *chosen->cmgid);
    selectedIds_.clear();
    refresh();
    showToast(translate(QStringLiteral("已迁移完成")));
}

// Archiving is kept as a list of bill ids in the key-value store; the bills themselves are not
// written to here.
QCoro::Task<> ReimburseManagerPage::archiveBills()
{
    if (selectedIds_.isEmpty()) {
        showToast(translate(QStringLiteral("请选择账单")));
        co_return;
    }
    QPointer<ReimburseManagerPage> self(this);
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("提示")),
        translate(QStringLiteral("确定要归档选中的账单吗？已归档的账单可以在列表底部进入查看")));
    if (!self || answer != true)
        co_return;
    // Ids already present are skipped to keep the stored list free of repeats. The member is
    // changed before the write, so the refresh after it works with the new list.
    for (const qint64 rid : selectedIds_) {
        if (!archivedIds_.contains(rid))
            archivedIds_.append(rid);
    }
    selectedIds_.clear();
    // The page may be closed while the write is awaited, so self is tested again before the
    // refresh. The archive stream schedules a refresh of its own, but this one does not wait out
    // the 500 ms.
    co_await KVManager::instance().write(QStringLiteral("kv_archived_reimburse"),
                                         ReimburseController::archivedIdsText(archivedIds_));
    if (self)
        self->refresh();
}

QCoro::Task<> ReimburseManagerPage::unarchiveBill(qint64 rid)
{
    QPointer<ReimburseManagerPage> self(this);
    archivedIds_.removeAll(rid);
    co_await KVManager::instance().write(QStringLiteral("kv_archived_reimburse"),
                                         ReimburseController::archivedIdsText(archivedIds_));
    if (self)
        self->refresh();
}

// A single bill opens the refund page, several open the sheet for a joint reimbursement. Closing
// either without saving keeps the selection, so the user can go on from where they were.
QCoro::Task<> ReimburseManagerPage::onNextBtn()
{
    if (tab_ != ReimburseController::pending || selectedIds_.isEmpty())
        co_return;
    QPointer<ReimburseManagerPage> self(this);
    if (selectedIds_.size() == 1) {
        const std::optional<BillBean> bill = BillController::instance().billOf(selectedIds_.first());
        // The bill may have been deleted since it was ticked. The selection then points at
        // nothing, so it is cleared and the list is read again.
        if (!bill) {
            showToast(translate(QStringLiteral("账单未找到")));
            selectedIds_.clear();
            refresh();
            co_return;
        }
        const std::optional<BillBean> saved = co_await RefundPage::show(this, *bill);
        if (self && saved) {
            self->selectedIds_.clear();
            self->refresh();
        }
        co_return;
    }
    MultiReimburseSheet::Inputs inputs;
    inputs.bookId = bookId_;
    inputs.billIds = selectedIds_;
    // The same total the bar shows, computed from the rows read and so in step with the ids passed
    // beside it.
    inputs.amount = selectedReimburseTotal();
    const std::optional<bool> done = co_await MultiReimburseSheet::show(this, inputs);
    if (self && done == true) {
        self->selectedIds_.clear();
        self->refresh();
    }
}
