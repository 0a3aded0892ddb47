/*
 * Builds the project page out of a collapsing header, a card of figures and two tabs, bills and
 * invoices, over a stack of lists and empty views. The controller holds the data; its three
 * observables and the tab controller all lead to refresh(), which sets the widgets again from the
 * controller's current state. Scrolling the bills works the other way, collapsing the header and
 * asking the controller for further pages. The pill, the menu and the add button start coroutines
 * that open sheets or other pages, and code that goes on with the page after a wait checks first
 * that it still exists.
 */
#include "features/functions/reimburse/reimburse_group_detail_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/invoice/widgets/invoice_card_list.h"
#include "features/functions/reimburse/multi_reimburse_sheet.h"
#include "features/functions/reimburse/reimburse_bill_card.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/reimburse_setting_page.h"
#include "platform/pimo_share_util.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/color_palette.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/press_feedback.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/settled_stamp.h"
#include "widgets/zy_card.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The colour follows from the id alone; a missing project takes the one of id 0.
QColor projectColor(const CommonGroupBean &row)
{
    return ColorPalette::staticColorWithId(row.cmgid.value_or(0));
}


// The zip of the last share stays until the next one: the share here only
// opens the file's folder, so deleting it at once would leave nothing.
std::optional<QString> &lastSharedReimburseZip()
{
    // Kept in memory for the whole process and shared by all project pages, so a share from one
    // page removes the zip made by another. A zip from an earlier run is not known here.
    static std::optional<QString> path;
    return path;
}

void removeLastSharedReimburseZip()
{
    if (lastSharedReimburseZip())
        FileUtil::deleteFile(*lastSharedReimburseZip());
    lastSharedReimburseZip().reset();
}

} // namespace

ReimburseInvoiceOpeners &ReimburseInvoiceOpeners::instance()
{
    // The opener is looked up at the moment an invoice is opened, so it can be set after pages
    // exist; while it is unset, openInvoice() shows a toast instead.
    static ReimburseInvoiceOpeners openers;
    return openers;
}

QCoro::Task<> openReimburseGroupPage(QWidget *context, qint64 cmgid)
{
    ReimburseGroup group;
    // Only rows of type 1 are taken as projects. Any other row, or none, leaves the id unset, and
    // the page then opens in its "not found" view.
    if (const std::optional<CommonGroupBean> row = CommonGroupManager::instance().groupOf(cmgid); row && row->type == 1)
        group = ReimburseController::getGroupStats(*row);
    else
        group.bean.type = 1;
    co_await ReimburseGroupDetailPage::pushOrShow(context, group);
}

ReimburseGroupDetailPage::ReimburseGroupDetailPage(const ReimburseGroup &group, std::function<void()> onBack,
                                                   QWidget *parent)
    : GroupDetailPage(std::move(onBack), parent)
    , controller_(std::make_unique<ReimburseGroupDetailController>(group))
{
    setObjectName(QStringLiteral("ReimburseGroupDetailPage"));
    // Archived here, the page takes the new state as its own.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("common_group"),
                                 QStringLiteral("cmgid"),
                                 group.bean.cmgid.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    setFocusPolicy(Qt::StrongFocus);
    // The callbacks below hold this guarded pointer rather than `this`, as some of them may be
    // called after the page is gone.
    QPointer<ReimburseGroupDetailPage> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    header_ = makeHeader([self] {
        if (self)
            self->openMenu();
    });
    header_->setExpandedHeight(300);
    header_->editButton()->setAccessibleName(translate(QStringLiteral("更多")));
    header_->onPill = [self] {
        if (self) {
            // A QCoro task starts at once and runs on when its Task object goes, so the local only
            // takes the return value and nothing waits for it.
            QCoro::Task<> settling = self->onReimbursed();
            Q_UNUSED(settling);
        }
    };
    // The pill is painted; this button over it takes the keyboard.
    auto *pillLabel = new QLabel;
    pillButton_ = new ZyTextButton(pillLabel, [self] {
        // Goes through the header's own callback, so that the painted pill and the button cannot
        // come to do different things.
        if (self && self->header_->onPill)
            self->header_->onPill();
    });
    pillButton_->setParent(header_);
    pillButton_->setObjectName(QStringLiteral("ReimburseGroupSettle"));
    pillButton_->setAccessibleName(translate(QStringLiteral("领款报销")));
    column->addWidget(header_);

    // Room for the longest set of figures, the one with invoices; refresh() hides the fourth place
    // when there are none.
    figuresCard_ = makeFiguresCard(4, QStringLiteral("ReimburseFigure"), figures_);
    stamp_ = new SettledStamp(figuresCard_, 56, 4);
    stamp_->setObjectName(QStringLiteral("ReimburseGroupStamp"));
    column->addWidget(figuresCard_);

    // Index 0 is the bills and 1 the invoices; refresh() and the add button choose by it.
    tabs_ = new TabController(2, 0, this);
    tabHolder_ = makeTabBar(tabs_, QStringLiteral("ReimburseGroupTabs"), &tabBar_);
    column->addWidget(tabHolder_);
    connect(tabs_, &TabController::indexChanged, this, [self] {
        if (self)
            self->refresh();
    });

    stack_ = new QStackedWidget;
    bills_ = new BillListView;
    bills_->setObjectName(QStringLiteral("ReimburseGroupBills"));
    bills_->setKeyboardNavigation(true);
    bills_->billModel()->setRowOptions(ReimburseBillCard::rowOptions());
    bills_->billModel()->setCardFactory(
        [](const BillBean &bill, const std::optional<BillBean> &previous, const std::optional<BillBean> &next) {
            // The card takes the next bill before the previous one, the reverse of the order in
            // which the factory receives them.
            return std::make_unique<ReimburseBillCard>(bill, next, previous, ReimburseBillCard::rowOptions());
        });
    stack_->addWidget(bills_);
    // Scrolling the bills collapses the header down to its bar.
    connect(bills_->verticalScrollBar(), &QScrollBar::valueChanged, this, [self](int value) {
        if (!self)
            return;
        self->header_->collapseBy(value);
        // Read after collapseBy(), since the new height decides whether the expanded content, and
        // with it the pill, still shows.
        self->pillButton_->setVisible(self->header_->content().pillText.has_value() &&
                                      self->header_->showsExpandedContent());
        self->showMoreNearTheEnd();
    });
    // A list too short to scroll never changes its value, so the range is watched too. It also
    // changes when a page of rows arrives, which lets loading go on until enough lies below the
    // view.
    connect(bills_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self)
            self->showMoreNearTheEnd();
    });
    // The invoices scroll as the rows of the invoice list, in one card.
    QVBoxLayout *invoiceColumn = nullptr;
    QScrollArea *invoiceScroll = PageKit::scrollingColumn(invoiceColumn, QMargins(8, 0, 8, 8));
    invoiceScroll->setObjectName(QStringLiteral("ReimburseGroupInvoices"));
    // The stretch holds the rows at the top; showInvoiceRows() inserts its list at index 0, above
    // it.
    invoiceColumn->addStretch(1);
    invoices_ = invoiceScroll;
    stack_->addWidget(invoices_);
    auto makeEmpty = [](const QString &title, const QString &key) {
        EmptyView::Options options;
        options.height = 300;
        options.title = title;
        ZyCardOptions emptyCard;
        emptyCard.margin = QMargins(8, 0, 8, 0);
        auto *box = new QWidget;
        box->setObjectName(key);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ZyCard(new EmptyView(options), emptyCard));
        layout->addStretch(1);
        return box;
    };
    empty_ = makeEmpty(translate(QStringLiteral("项目还没有明细哦～")), QStringLiteral("ReimburseGroupEmpty"));
    stack_->addWidget(empty_);
    invoicesEmpty_ = makeEmpty(QString(), QStringLiteral("ReimburseGroupInvoicesEmpty"));
    stack_->addWidget(invoicesEmpty_);
    column->addWidget(stack_, 1);

    notFound_ = makeEmpty(translate(QStringLiteral("该报销项目不存在")), QStringLiteral("ReimburseGroupNotFound"));
    // Placed beside the stack and not in it, because refresh() hides the whole stack when the
    // project is missing.
    column->addWidget(notFound_, 1);

    fab_ = makeAddButton(projectColor(group.bean), QStringLiteral("ReimburseGroupAdd"), [self] {
        if (!self)
            return;
        QCoro::Task<> opening = self->tabs_->index() == 0 ? self->openAddBill() : self->openAddInvoice();
        Q_UNUSED(opening);
    });

    // The listeners are attached before start(), so that not even a first delivery made during the
    // call is missed.
    ReimburseGroupDetailController &ctl = *controller_;
    const auto changed = [self](const auto &) {
        if (self)
            self->refresh();
    };
    ctl.group.listen(this, changed);
    ctl.bills.listen(this, changed);
    ctl.invoices.listen(this, changed);
    ctl.start();
    // Draws the project passed in at once, without waiting for the streams.
    refresh();
}

ReimburseGroupDetailPage::~ReimburseGroupDetailPage()
{
    // Ends the streams while the page is still whole, so that no delivery runs refresh() on
    // members already being destroyed.
    controller_->close();
}

QStringList ReimburseGroupDetailPage::figureTexts() const
{
    const ReimburseGroup &group = controller_->group.get();
    QStringList values {NumExtension::numCurrencyWithCode(group.total),
                        NumExtension::numCurrencyWithCode(group.reimbursed)};
    // figureLabels() tests the same condition, which keeps values and labels paired by index:
    // three of each without invoices, four with them.
    if (!controller_->invoices.get().isEmpty())
        values.append(QString::number(controller_->invoices.get().size()) + translate(QStringLiteral("张")));
    const double balance = group.balance();
    // Shown without its sign, which the label carries: -20 reads as 20 under the label for a loss.
    // It has to stay the last value, as refresh() colours the last one by the balance.
    values.append(NumExtension::numCurrencyWithCode(balance < 0 ? -balance : balance));
    return values;
}

QStringList ReimburseGroupDetailPage::figureLabels() const
{
    QStringList labels {translate(QStringLiteral("报销总额")), translate(QStringLiteral("已报销"))};
    if (!controller_->invoices.get().isEmpty())
        labels.append(translate(QStringLiteral("发票")));
    const double balance = controller_->group.get().balance();
    labels.append(translate(balance > 0 ? QStringLiteral("盈余")
                                        : balance == 0 ? QStringLiteral("结余") : QStringLiteral("亏损")));
    return labels;
}

void ReimburseGroupDetailPage::showMoreNearTheEnd()
{
    // The next page is read while a screen of rows is still below the view.
    const QScrollBar *bar = bills_->verticalScrollBar();
    // With a page step of 600 and a maximum of 5000, reading starts from 3800 on, when two steps
    // are left below. The lower bound of 1 covers a bar that has no page step yet.
    if (controller_->hasMore() && bar->value() >= bar->maximum() - 2 * std::max(1, bar->pageStep()))
        controller_->showMore();
}

QStringList ReimburseGroupDetailPage::tabTitles() const
{
    const auto titled = [](const QString &plain, const QString &counted, qsizetype count) {
        // The bills are counted by rowCount(), the whole list and not the rows read so far: with
        // 200 of 350 read, the title says 350. A count of 0 leaves the number out.
        return count == 0 ? translate(plain) : translate(counted).replace(QStringLiteral("%s"), QString::number(count));
    };
    return {titled(QStringLiteral("流水"), QStringLiteral("流水 (%s)"), controller_->rowCount()),
            titled(QStringLiteral("发票"), QStringLiteral("发票 (%s)"), controller_->invoices.get().size())};
}

bool ReimburseGroupDetailPage::showsStamp() const
{
    const double balance = controller_->group.get().balance();
    // A project without bills balances at 0 too, so it is ruled out first. The tolerance takes in
    // what adding doubles leaves behind: a balance of -1e-12 still counts as settled.
    return !controller_->bills.get().isEmpty() && (std::abs(balance) < 1e-10 || balance > 0);
}

bool ReimburseGroupDetailPage::showsNotFound() const
{
    return !controller_->exists();
}

bool ReimburseGroupDetailPage::showsAddButton() const
{
    // An archived project takes no new entries from here; refresh() leaves out the pill for the
    // same state.
    return controller_->exists() && !controller_->isArchived();
}

void ReimburseGroupDetailPage::refresh()
{
    const ReimburseGroupDetailController &ctl = *controller_;
    const CommonGroupBean &row = ctl.group.get().bean;
    const QColor theme = projectColor(row);
    const bool exists = ctl.exists();
    header_->setVisible(true);
    header_->editButton()->setVisible(exists);
    figuresCard_->setVisible(exists);
    tabHolder_->setVisible(exists);
    stack_->setVisible(exists);
    notFound_->setVisible(!exists);
    fab_->setVisible(showsAddButton());

    GroupDetailHeader::Content content;
    content.id = row.cmgid.value_or(0);
    content.name = row.name;
    content.icon = row.icon;
    content.theme = theme;
    if (exists && !ctl.isArchived())
        content.pillText = translate(QStringLiteral("领款报销"));
    if (ctl.isArchived())
        content.badge = translate(QStringLiteral("已归档"));
    if (row.date)
        content.footnote = translateArgs(
            QStringLiteral("立项时间 %s"),
            {formatDateSkeleton(row.date->toLocalTime().date(), QStringLiteral("yMd"), DataCenter::instance().languageCode())});
    header_->setContent(content);
    // Only the bills' scrolling collapses the header, so the invoice tab and the "not found" view
    // show it at full height, and returning to the bills restores the height that fits their
    // scroll position.
    header_->collapseBy(exists && tabs_->index() == 0 ? bills_->verticalScrollBar()->value() : 0);
    pillButton_->setVisible(content.pillText.has_value() && header_->showsExpandedContent());
    // The button is laid over the painted pill once the content and the height are set, as both
    // come before the rectangle is read.
    if (content.pillText)
        pillButton_->setGeometry(header_->pillRect().toRect());
    // The widgets filled below are hidden for a missing project, so they simply keep what they
    // last showed.
    if (!exists)
        return;

    // Figures.
    const QStringList values = figureTexts();
    const QStringList labels = figureLabels();
    const QColor secondary = ZyContextExtensions::color54(this);
    const double balance = ctl.group.get().balance();
    QColor balanceColour = secondary;
    if (balance > 0)
        balanceColour = DataCenter::instance().incomeColor().value_or(QColor(0xFF4CAF50));
    else if (balance < 0)
        balanceColour = DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
    // Walks the places rather than the values: with three values the fourth figure is hidden
    // together with its line. The line is looked up by name and may not exist for each index.
    for (int i = 0; i < figures_.size(); ++i) {
        const bool shown = i < values.size();
        figures_[i]->setVisible(shown);
        if (auto *line = figuresCard_->findChild<QWidget *>(QStringLiteral("ReimburseFigureLine%1").arg(i)))
            line->setVisible(shown);
        if (!shown)
            continue;
        showFigure(figures_[i], values[i], labels[i], i == values.size() - 1 ? balanceColour : secondary, secondary);
    }
    stamp_->setVisible(showsStamp());
    if (stamp_->isVisible()) {
        stamp_->move(figuresCard_->width() - stamp_->width() - 4, 4);
        stamp_->raise();
    }
    tabBar_->setTabs(themedTabs(tabTitles(), theme));

    showInvoiceRows(ctl.invoices.get());

    if (tabs_->index() == 0) {
        // The model is given the bills only while their tab shows. Changes that arrive under the
        // invoice tab reach it on the way back, since a tab change runs refresh() as well.
        bills_->billModel()->setBills(ctl.bills.get());
        stack_->setCurrentWidget(ctl.bills.get().isEmpty() ? empty_ : static_cast<QWidget *>(bills_));
    } else {
        stack_->setCurrentWidget(ctl.invoices.get().isEmpty() ? invoicesEmpty_ : invoices_);
    }
}

void ReimburseGroupDetailPage::showInvoiceRows(const QList<InvoiceBean> &invoices)
{
    // The same invoices as shown: a changed invoice patches its row alone.
    if (invoiceRows_ && invoiceRows_->count() == invoices.size()) {
        bool same = true;
        // The ids must match in order as well as in number; one invoice added, removed or moved
        // rebuilds the list below.
        for (int row = 0; same && row < invoices.size(); ++row)
            same = invoiceRows_->invoiceAt(row).invId == invoices.at(row).invId;
        if (same) {
            for (int row = 0; row < invoices.size(); ++row)
                invoiceRows_->setInvoice(row, invoices.at(row));
            return;
        }
    }
    // The casts rest on the constructor: invoices_ is the scroll area made there, and the layout
    // of its inner widget is the column with the stretch.
    auto *column = static_cast<QVBoxLayout *>(static_cast<QScrollArea *>(invoices_)->widget()->layout());
    if (invoiceRows_) {
        column->removeWidget(invoiceRows_);
        // deleteLater() keeps the old list alive until control is back in the event loop, so it is
        // hidden and taken out of the column now; otherwise it could show beside the new one.
        invoiceRows_->hide();
        invoiceRows_->deleteLater();
        invoiceRows_ = nullptr;
    }
    if (invoices.isEmpty())
        return;
    QPointer<ReimburseGroupDetailPage> self(this);
    InvoiceCardList::Hooks hooks;
    // The hook outlives this call, so it guards the page on its own and starts the opening without
    // waiting for it.
    hooks.onOpen = [self](const InvoiceBean &invoice) {
        if (self) {
            QCoro::Task<> opening = self->openInvoice(invoice);
            Q_UNUSED(opening);
        }
    };
    InvoiceCardDelegate::Look look;
    look.checkbox = false;
    look.merchant = false;
    look.roundedEnds = true;
    invoiceRows_ = new InvoiceCardList(invoices, std::move(hooks), nullptr, look);
    invoiceRows_->setObjectName(QStringLiteral("ReimburseGroupInvoiceRows"));
    column->insertWidget(0, invoiceRows_);
}

QStringList ReimburseGroupDetailPage::menuTitles() const
{
    // These are untranslated keys: openMenu() translates them for display, while runMenu()
    // compares the raw text. A title changed here must change there too.
    return {QStringLiteral("编辑"), QStringLiteral("分享附件"),
            controller_->isArchived() ? QStringLiteral("取消归档") : QStringLiteral("归档"), QStringLiteral("解散项目")};
}

void ReimburseGroupDetailPage::runMenu(const QString &title)
{
    QPointer<ReimburseGroupDetailPage> self(this);
    if (title == QStringLiteral("编辑")) {
        // The page comes in as a parameter and not as a capture. Parameters are copied into the
        // coroutine's frame, whereas captures belong to the temporary lambda, which is gone by the
        // time the sheet closes.
        [](QPointer<ReimburseGroupDetailPage> page) -> QCoro::Task<> {
            co_await ReimburseGroupEditSheet::show(page, page->controller_->group.get().bean);
            // The page may have been closed while the sheet was open.
            if (page)
                page->refresh();
        }(self);
    } else if (title == QStringLiteral("分享附件")) {
        QCoro::Task<> sharing = shareInvoiceAttachments();
        Q_UNUSED(sharing);
    } else if (title == QStringLiteral("归档") || title == QStringLiteral("取消归档")) {
        toggleArchive();
    } else if (title == QStringLiteral("解散项目")) {
        QCoro::Task<> disbanding = onDisband();
        Q_UNUSED(disbanding);
    }
}

void ReimburseGroupDetailPage::openMenu()
{
    PullDownMenuOptions options;
    options.routeTheme.width = 150;
    QPointer<ReimburseGroupDetailPage> self(this);
    PullDownMenu::open(header_->editButton(), [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        // The titles are asked for when the menu opens, so the archive entry names the action that
        // fits the current state.
        for (const QString &title : self->menuTitles()) {
            PullDownMenuCustomItemOptions item;
            item.title = translate(title);
            if (title == QStringLiteral("解散项目")) {
                PullDownMenuItemTheme destructive;
                DialogTextStyle red;
                red.color = QColor(0xFFF44336);
                destructive.textStyle = red;
                item.itemTheme = destructive;
            }
            item.onTap = [self, menu, title] {
                PressFeedback::playClickSound();
                // The menu closes before the entry runs, and the page is checked after that, as
                // runMenu() needs it alive.
                menu->close();
                if (self)
                    self->runMenu(title);
            };
            auto *entry = new PullDownMenuCustomItem(item);
            entry->setObjectName(QStringLiteral("ReimburseGroupMenu_") + title);
            entries.append(entry);
        }
        return entries;
    }, options);
}

void ReimburseGroupDetailPage::toggleArchive()
{
    // Nothing is written when the record is no longer there.
    if (!ensureRecordPresent(this))
        return;
    // A copy is handed over, so the controller's own group is not touched here; it follows the
    // project row through its stream.
    ReimburseGroup group = controller_->group.get();
    if (group.bean.del == 1)
        ReimburseController::unarchiveGroup(group);
    else
        ReimburseController::archiveGroup(group);
    // `del` is among the columns the watch was given, and this change of it is the page's own, so
    // the watch takes its state anew.
    if (RecordPresenceWatch *watch = RecordPresenceWatch::of(this))
        watch->retake();
}

QCoro::Task<> ReimburseGroupDetailPage::onReimbursed()
{
    const ReimburseGroupDetailController &ctl = *controller_;
    // Also protects first() below, which must not be called on an empty list.
    if (ctl.bills.get().isEmpty()) {
        showToast(translate(QStringLiteral("还没有报销明细")));
        co_return;
    }
    MultiReimburseSheet::Inputs inputs;
    // The sheet starts in the book of the topmost bill, although a project can hold bills of
    // several books. The amount is 0 when nothing is outstanding.
    inputs.bookId = ctl.bills.get().first().bid;
    inputs.group = ctl.group.get();
    inputs.amount = ctl.outstanding();
    co_await MultiReimburseSheet::show(this, inputs);
}

QCoro::Task<> ReimburseGroupDetailPage::onDisband()
{
    QPointer<ReimburseGroupDetailPage> self(this);
    const bool done = co_await ReimburseGroupManagerPage::onDelete(this, controller_->group.get());
    // Goes back only when the project was really disbanded, and only if the page has lasted
    // through the wait.
    if (self && done)
        self->goBack();
}

QCoro::Task<> ReimburseGroupDetailPage::openAddBill()
{
    if (!controller_->exists())
        co_return;
    BillBean bill;
    bill.canReimbursement = true;
    bill.income = BillKind::expense;
    bill.noStatistics = ReimurseSettingPage::reckonOut();
    // This id ties the new bill to the project: the controller's query selects bills by it, so a
    // saved bill turns up in the list.
    bill.reimburseGroup = controller_->groupId();
    BillEditPageArgs args;
    args.bill = bill;
    args.pinIncome = true;
    co_await BillEditPage::show(this, std::move(args));
}

QCoro::Task<> ReimburseGroupDetailPage::openAddInvoice()
{
    if (!controller_->exists())
        co_return;
    InvoiceBean invoice;
    // The invoice stream is filtered by this id, so it brings the saved invoice into the tab. A
    // new invoice then takes the same way as an existing one, through openInvoice().
    invoice.rgId = controller_->groupId();
    invoice.status = 0;
    invoice.invoiceTime = Clock::now();
    invoice.createTime = Clock::now();
    co_await openInvoice(invoice);
}

// The invoice is taken by value so that the coroutine owns it; a reference from the list could
// dangle once the call is suspended.
QCoro::Task<> ReimburseGroupDetailPage::openInvoice(InvoiceBean invoice)
{
    if (const auto &open = ReimburseInvoiceOpeners::instance().openInvoice)
        co_await open(this, std::move(invoice));
    else
        showToast(translate(QStringLiteral("发票页面暂不可用")));
}

QCoro::Task<> ReimburseGroupDetailPage::shareInvoiceAttachments()
{
    QList<InvoiceBean> invoices;
    for (const InvoiceBean &invoice : controller_->invoices.get()) {
        // Invoices marked as deleted are left out, so a project with only such invoices ends at
        // the toast below.
        if (invoice.del != 1)
            invoices.append(invoice);
    }
    if (invoices.isEmpty()) {
        showToast(translate(QStringLiteral("没有可分享的发票附件")));
        co_return;
    }
    QPointer<ReimburseGroupDetailPage> self(this);
    // Measured before the first wait, while the page certainly exists; the code after it uses only
    // this copy.
    const QRect origin(mapToGlobal(QPoint(0, 0)), size());
    LoadingGuard loading;
    try {
        const PrepareShareFilesResult prepared = co_await InvoiceHelper::prepareShareFiles(invoices);
        if (prepared.localPaths.isEmpty()) {
            showToast(translate(QStringLiteral("没有可分享的发票附件")));
        } else {
            ShareRequest request;
            request.origin = origin;
            QString failedText;
            // A single file is shared as it is, and only two or more are packed. The earlier zip
            // is therefore deleted only when a new one is about to be made.
            if (prepared.localPaths.size() == 1) {
                request.files = prepared.localPaths;
                failedText = QStringLiteral("部分附件下载失败，已分享可用文件");
            } else {
                removeLastSharedReimburseZip();
                const QString name = QStringLiteral("reimburse_invoices_") +
                                     Clock::now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                     QStringLiteral(".zip");
                const QString zip
                    = InvoiceHelper::zipFilesForShare(prepared.localPaths, QStringLiteral("reimburse_invoice_share"), name);
                // Remembered before the share begins, so the next zip can replace this one even if
                // sharing throws.
                lastSharedReimburseZip() = zip;
                request.files = {zip};
                failedText = QStringLiteral("部分附件下载失败，已打包其余文件");
            }
            co_await PimoShareUtil::share(std::move(request));
            // Partial failures are told after the share of what did arrive. If no file arrived,
            // the branch above has already said that there is nothing to share.
            if (!prepared.failedUrls.isEmpty())
                showToast(translate(failedText));
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("project invoices not shared"), error);
        showToast(translate(QStringLiteral("分享失败")));
    }
    // Reached after success and after a caught error alike, so the loading display does not stay
    // up behind the error toast.
    loading.hide();
    Q_UNUSED(self);
}

QCoro::Task<> ReimburseGroupDetailPage::pushOrShow(QWidget *context, ReimburseGroup group)
{
    // A project without id gets -1, which gives its page an object name of its own.
    const qint64 key = group.bean.cmgid.value_or(-1);
    ResponsivePushOptions<bool> options;
    // The dialog's page is built without a back callback and yields no result, hence the empty
    // optional.
    options.fallback = [context, group]() -> QCoro::Task<std::optional<bool>> {
        co_await GroupDetailPages::showAsDialog(context, new ReimburseGroupDetailPage(group));
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        context,
        [group, key](int, bool, std::function<void()> close) -> QWidget * {
            // The host's `close` becomes the page's back action, which lets goBack() after
            // disbanding leave this place.
            auto *page = new ReimburseGroupDetailPage(group, close);
            page->setObjectName(QStringLiteral("ReimburseGroupDetailPage_%1").arg(key));
            return page;
        },
        options);
}
