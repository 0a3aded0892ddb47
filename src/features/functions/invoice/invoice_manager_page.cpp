/*
 * Draws a controller's observable values as month blocks, a total line, an empty card and a
 * selection bar. Taps either write to the controller or start a coroutine that opens a dialog,
 * sheet or page. The listeners set up in the constructor then redraw what depends on the changed
 * value, so the handlers rarely touch the widgets themselves. `shownMonths_` remembers which
 * blocks stand in the column and has to match the column's order, because a refresh walks the two
 * side by side. The frame, bar and column must exist before a listener can run.
 */
#include "features/functions/invoice/invoice_manager_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_hide_page.h"
#include "features/functions/invoice/invoice_share.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "features/functions/invoice/widgets/invoice_card_list.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/home/home_shell_controller.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The underlined "查看已归档的发票 >".
QWidget *invoiceArchivedLink(QWidget *, std::function<void()> onTap)
{
    auto *label = PageKit::text(translate(QStringLiteral("查看已归档的发票 >")), PageKit::TextLook {.size = 13});
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // The colour comes from a function of the widget, so it can be worked out again for another
    // theme. HexArgb keeps the alpha in the name; the default format would drop it and give a
    // solid colour.
    ThemeFollow::setStyleSheet(label, [=](const QWidget *place) {
        return QStringLiteral("color: %1;").arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
    });
    auto *button = new ZyTextButton(label, std::move(onTap));
    button->setObjectName(QStringLiteral("invoiceArchivedLink"));
    button->setAccessibleName(label->text());
    return button;
}

// The selection area of the bar: a tap selects all or none.
class InvoiceSelectionArea : public QWidget
{
public:
    // May be empty; it is tested before each call.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onTap)
            onTap();
    }
};

// The rows' hooks of the page's month blocks.
InvoiceCardList::Hooks invoiceMonthRowHooks(QPointer<InvoiceManagerPage> self)
{
    // The hooks hold a guarded pointer to the page. Once the page is gone `isSelected` answers
    // false and the other two do nothing.
    InvoiceCardList::Hooks hooks;
    hooks.isSelected = [self](qint64 id) { return self && self->controller().selectedIds.get().contains(id); };
    // A plain callback cannot wait, so the task is started and let go; the coroutine runs on after
    // the local task object is destroyed.
    hooks.onOpen = [self](const InvoiceBean &invoice) {
        if (self) {
            QCoro::Task<> opening = self->openEditor(invoice);
            Q_UNUSED(opening);
        }
    };
    // The selection is keyed by id, so an invoice without one cannot join it. The set is copied,
    // changed and written back whole, since the redraw hangs on `set()`.
    hooks.onChecked = [self](const InvoiceBean &invoice, bool on) {
        if (!self || !invoice.invId)
            return;
        QSet<qint64> ids = self->controller().selectedIds.get();
        if (on)
            ids.insert(*invoice.invId);
        else
            ids.remove(*invoice.invId);
        self->controller().selectedIds.set(ids);
    };
    return hooks;
}

// Around the list: the bottom keeps room under the last block, more while
// a selection's bar shows.
QMargins invoiceListMargins(bool selecting)
{
    return QMargins(10, 8, 10, selecting ? 100 : 20);
}

} // namespace

ZySlidingControl *InvoiceManagerPage::statusTabs(QObject *owner, std::function<void(qint64)> onPick,
                                                 const QString &name)
{
    ZySlidingControlOptions options;
    options.mini = true;
    options.height = 30;
    QPointer<QObject> guard(owner);
    // A null guard alone cannot tell "never had an owner" from "the owner has been destroyed".
    // With no owner `owned` is false and taps go through; with an owner since deleted it is true,
    // the guard is null and the tap is dropped.
    const bool owned = owner != nullptr;
    auto *tabs = new ZySlidingControl(
        qint64(0),
        [guard, owned, onPick = std::move(onPick)](const QVariant &value) {
            if (guard || !owned)
                onPick(value.toLongLong());
        },
        {{qint64(0), translate(QStringLiteral("待开票"))}, {qint64(1), translate(QStringLiteral("已开票"))}}, options);
    tabs->setObjectName(name);
    tabs->setFixedWidth(160);
    return tabs;
}

// Builds the widgets, hands them to the frame, then connects the controller and draws the first
// state. The listeners use `frame_`, `bottom_` and `total_`, so they come after all of these.
InvoiceManagerPage::InvoiceManagerPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<InvoiceController>(0))
{
    setObjectName(QStringLiteral("InvoiceManagerPage"));
    QPointer<InvoiceManagerPage> self(this);
    // Capturing bare `this` is enough here: the page is also the owner, so `statusTabs()` drops a
    // tap that comes after the page is gone.
    tabs_ = statusTabs(
        this, [this](qint64 tab) { setTab(tab); }, QStringLiteral("invoiceTabs"));

    // The bar of a selection.
    bottom_ = new QWidget;
    bottom_->setObjectName(QStringLiteral("invoiceBottomBar"));
    bottom_->setMinimumHeight(50);
    auto *bar = new QHBoxLayout(bottom_);
    bar->setContentsMargins(14, 6, 14, 6);
    auto *area = new InvoiceSelectionArea;
    area->setObjectName(QStringLiteral("invoiceSelectionArea"));
    area->onTap = [self] {
        if (self)
            self->toggleSelectAll();
    };
    auto *areaRow = new QHBoxLayout(area);
    areaRow->setContentsMargins(0, 0, 0, 0);
    selectionBox_ = PageKit::text(QString(), PageKit::TextLook {.size = 18});
    areaRow->addWidget(selectionBox_);
    auto *texts = new QVBoxLayout;
    selection_ = PageKit::text(QString(), PageKit::TextLook {.size = 13});
    selection_->setObjectName(QStringLiteral("invoiceSelectionText"));
    selectionAmount_ = PageKit::text(QString(), PageKit::TextLook {.size = 11});
    selectionAmount_->setObjectName(QStringLiteral("invoiceSelectionAmount"));
    texts->addWidget(selection_);
    texts->addWidget(selectionAmount_);
    areaRow->addLayout(texts);
    bar->addWidget(area);
    bar->addStretch(1);
    // Turns a coroutine method into a button callback that does nothing once the page is gone.
    // `data()` is needed because `->*` works on a raw pointer, not on a QPointer.
    const auto step = [self](QCoro::Task<> (InvoiceManagerPage::*action)()) {
        return [self, action] {
            if (self) {
                QCoro::Task<> running = (self.data()->*action)();
                Q_UNUSED(running);
            }
        };
    };
    share_ = new ZyBottomActionButton(AppIcon::share, translate(QStringLiteral("分享附件")),
                                      step(&InvoiceManagerPage::shareSelectedFiles));
    share_->setObjectName(QStringLiteral("invoiceShareButton"));
    bar->addWidget(share_);
    auto *archive = new ZyBottomActionButton(AppIcon::folder, translate(QStringLiteral("归档")),
                                             step(&InvoiceManagerPage::archiveSelected));
    archive->setObjectName(QStringLiteral("invoiceArchiveButton"));
    bar->addWidget(archive);
    auto *remove = new ZyBottomActionButton(AppIcon::deleteOutline, translate(QStringLiteral("删除")),
                                            step(&InvoiceManagerPage::deleteSelected));
    remove->setObjectName(QStringLiteral("invoiceDeleteButton"));
    bar->addWidget(remove);
    // Hidden explicitly, so that showing the page does not show the bar along with its other
    // children. `rebuildBottom()` brings it up with the first selected invoice.
    bottom_->setVisible(false);

    auto *search = new ZyIconButton(AppIcon::search, [self] {
        if (self)
            self->onSearchTap();
    });
    search->setObjectName(QStringLiteral("invoiceSearch"));
    search->setAccessibleName(translate(QStringLiteral("搜索")));
    auto *fab = new ZyFloatingActionButton(AppIcon::add, step(&InvoiceManagerPage::addInvoice));
    fab->setObjectName(QStringLiteral("invoiceAdd"));
    fab->setAccessibleName(translate(QStringLiteral("新建发票")));
    fab_ = fab;

    LedgerFrame::ManagerFrameOptions options;
    options.title = tabs_;
    options.actions = {search};
    options.floatingButton = fab;
    options.showBack = false;
    options.margins = invoiceListMargins(false);
    options.spacing = 12;
    options.bottomBar = bottom_;
    options.emptyPlace = LedgerFrame::ManagerFrameOptions::EmptyPlace::fill;
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(options));
    // Needed even with no invoices yet: `showMonths()` writes to `total_` in every case and builds
    // a column of its own only when there are months to fill it.
    newMonthColumn();
    frame_->setRows(months_);

    // The months go first: filling a new column switches the empty state off, and
    // `showEmptyAndLink()` then settles it from the same list.
    controller_->monthStats.listen(this, [this](const QList<InvoiceMonthStats> &) {
        showMonths();
        showEmptyAndLink();
    });
    controller_->hasArchived.listen(this, [this](bool) { showEmptyAndLink(); });
    controller_->selectedIds.listen(this, [this](const QSet<qint64> &) {
        // The rows stay; only their boxes and the bar follow.
        for (const ShownMonth &shown : std::as_const(shownMonths_))
            shown.rows->checksChanged();
        rebuildBottom();
    });
    // Starts only after the listeners are in place, so no change slips past them. The three calls
    // below draw the present values without relying on a first notification.
    controller_->startListening();
    showMonths();
    showEmptyAndLink();
    rebuildBottom();
}

// The body runs while the members and child widgets still exist. The controller is freed after it,
// and the children go last, in the base class.
InvoiceManagerPage::~InvoiceManagerPage()
{
    controller_->dispose();
}

// Also serves calls that do not come from the control, hence `tabs_->setValue()`. The selection is
// emptied because its ids were picked under the other status. No listener here watches
// `statusFilter`, so `rebuildBottom()` is called directly to bring the share button in line.
void InvoiceManagerPage::setTab(qint64 status)
{
    controller_->statusFilter.set(status);
    controller_->selectedIds.set({});
    tabs_->setValue(status);
    rebuildBottom();
}

// With 3 ids selected this reads "全选 (3)" when the controller says that is all of them, else "已选
// (3)".
QString InvoiceManagerPage::selectionText() const
{
    const QString count = QString::number(controller_->selectedIds.get().size());
    return translateArgs(controller_->allSelected() ? QStringLiteral("全选 (%s)") : QStringLiteral("已选 (%s)"),
                         {count});
}

QString InvoiceManagerPage::selectionAmountText() const
{
    return translateArgs(QStringLiteral("发票总额 %s"), {controller_->selectedAmountDisplay()});
}

// Reads the bar's own hidden flag, not `isVisible()`, which would also be false whenever the page
// itself is off screen.
bool InvoiceManagerPage::isBottomBarShown() const
{
    return !bottom_->isHidden();
}

// The button's own flag again: on the issued tab this is true even while the bar around it is
// hidden.
bool InvoiceManagerPage::isShareShown() const
{
    return !share_->isHidden();
}

// Clears the selection when everything is selected, else fills it up. With ids 4 and 5 listed and
// 4 selected, a tap gives {4, 5}; an invoice without an id is passed over.
void InvoiceManagerPage::toggleSelectAll()
{
    if (controller_->allSelected()) {
        controller_->selectedIds.set({});
        return;
    }
    QSet<qint64> all = controller_->selectedIds.get();
    for (const InvoiceMonthStats &month : controller_->monthStats.get()) {
        for (const InvoiceBean &invoice : month.invoices) {
            if (invoice.invId)
                all.insert(*invoice.invId);
        }
    }
    // Written once after the loop, so the listeners work on the finished set and not on each added
    // id.
    controller_->selectedIds.set(all);
}

// Points `months_`, `monthColumn_` and `total_` at new widgets and leaves the former ones alone;
// the caller passes `months_` to the frame. The total line is added first and stays last, because
// blocks are inserted at indexes before it.
void InvoiceManagerPage::newMonthColumn()
{
    months_ = new QWidget;
    months_->setObjectName(QStringLiteral("invoiceMonths"));
    monthColumn_ = new QVBoxLayout(months_);
    monthColumn_->setContentsMargins(0, 0, 0, 0);
    monthColumn_->setSpacing(12);
    total_ = PageKit::text(QString(), PageKit::TextLook {.size = 13});
    total_->setObjectName(QStringLiteral("invoiceTotalLine"));
    total_->setAlignment(Qt::AlignCenter);
    monthColumn_->addWidget(total_);
}

// Builds the block and also records it at the end of `shownMonths_`, so it has to be called in
// month order.
QWidget *InvoiceManagerPage::makeMonthBlock(const InvoiceMonthStats &month)
{
    auto *rows = new InvoiceCardList(month.invoices, invoiceMonthRowHooks(this));
    QWidget *block = invoiceMonthBlock(month, month.totalDisplay(), rows);
    // The summary label is found by the object name that `invoiceMonthBlock()` gives it. It is
    // kept so that a refresh can rewrite the text without a new block.
    shownMonths_.append({month.month, block, rows, block->findChild<QLabel *>(QStringLiteral("invoiceMonthSummary"))});
    return block;
}

// Makes a new link on each call, since the empty card and the frame's archive link each need a
// widget of their own.
QWidget *InvoiceManagerPage::makeArchivedLink()
{
    QPointer<InvoiceManagerPage> self(this);
    return invoiceArchivedLink(this, [self] {
        if (self) {
            QCoro::Task<> opening = self->openArchivedPage();
            Q_UNUSED(opening);
        }
    });
}

// Drops the blocks of vanished months, then walks the new list, reusing or inserting as it goes.
// With March, February, January shown and April, March, January coming, February is removed, April
// is inserted at 0, and March and January are taken from `kept` in turn. This relies on months
// that stay keeping their order among themselves.
void InvoiceManagerPage::showMonths()
{
    const QList<InvoiceMonthStats> &months = controller_->monthStats.get();
    QSet<QDateTime> now;
    for (const InvoiceMonthStats &month : months)
        now.insert(month.month);
    // Months that went first, so that the kept blocks stand in order.
    QList<ShownMonth> kept;
    for (const ShownMonth &shown : std::as_const(shownMonths_)) {
        if (now.contains(shown.month)) {
            kept.append(shown);
            continue;
        }
        // The block leaves the layout and the screen at once, but is destroyed only back in the
        // event loop. A refresh set off from one of its own rows therefore does not delete that
        // row under its running handler.
        monthColumn_->removeWidget(shown.block);
        shown.block->hide();
        shown.block->deleteLater();
    }
    // Emptied here and refilled in month order by the loop below, from kept and new blocks alike.
    shownMonths_.clear();
    // True when there are months but none of the shown ones stays, as on the first load or when a
    // tab change shares no month with the old list.
    const bool filling = kept.isEmpty() && !months.isEmpty();
    // A column filled afresh is built off the page and put in whole: its
    // lists are measured once, at the page's width, rather than as each
    // block joins the page.
    if (filling)
        newMonthColumn();
    QList<InvoiceBean> all;
    for (int at = 0; at < months.size(); ++at) {
        const InvoiceMonthStats &month = months.at(at);
        all += month.invoices;
        if (kept.isEmpty() || kept.first().month != month.month) {
            // Indexes 0 to `at` - 1 already hold the earlier months, so `at` places the block
            // right after them and before the kept blocks and the total line.
            monthColumn_->insertWidget(at, makeMonthBlock(month));
            continue;
        }
        const ShownMonth shown = kept.takeFirst();
        // Only the contents change; the block and its list widget stay where they are.
        shown.rows->setInvoices(month.invoices);
        if (shown.summary)
            shown.summary->setText(invoiceMonthSummaryText(int(month.invoices.size()), month.totalDisplay()));
        shownMonths_.append(shown);
    }
    // Written on every pass, also with no months, so that no old total is left standing.
    total_->setText(
        translateArgs(QStringLiteral("合计: %s 张 · %s"),
                      {QString::number(controller_->invoiceCount()), InvoiceController::formatInvoicesAmountSum(all)}));
    if (filling) {
        // The column shows once, at the page's width: its lists are not
        // measured at a new column's width first, nor again once shown.
        const QMargins margins = frame_->body()->layout()->contentsMargins();
        // The width the column will have inside the body: 400 wide with margins of 10 on both
        // sides gives 380. It is set before `setRows()` so that the lists already have it when
        // they join the page.
        months_->resize(frame_->body()->width() - margins.left() - margins.right(), months_->height());
        frame_->showEmptyState(false, {});
        frame_->setRows(months_);
    }
}

// Decides where the link to the archived invoices stands. With no months it is part of the empty
// card, otherwise the frame shows it by the list; it is never asked for in both places.
void InvoiceManagerPage::showEmptyAndLink()
{
    const bool empty = controller_->monthStats.get().isEmpty();
    const bool archived = controller_->hasArchived.get();
    // The empty card holds the link: it is made again when the link comes
    // or goes.
    if (empty && frame_->emptyState() && emptyHasLink_ != archived)
        frame_->showEmptyState(false, {});
    frame_->showEmptyState(empty, [this, archived]() -> QWidget * {
        // Set inside the builder, so the flag describes the card really built and not one merely
        // asked for.
        emptyHasLink_ = archived;
        auto *emptyBox = new QWidget;
        auto *emptyColumn = new QVBoxLayout(emptyBox);
        EmptyViewOptions emptyOptions;
        emptyOptions.title = translate(QStringLiteral("还没有发票~"));
        auto *empty = new EmptyView(emptyOptions);
        empty->setObjectName(QStringLiteral("invoiceEmpty"));
        emptyColumn->addWidget(empty);
        if (archived) {
            emptyColumn->addSpacing(16);
            emptyColumn->addWidget(makeArchivedLink(), 0, Qt::AlignHCenter);
        }
        return new ZyCard(emptyBox);
    });
    frame_->showArchiveLink(!empty && archived, [this] { return makeArchivedLink(); });
}

// Texts, margins, box and buttons are refreshed on each call; the fade runs only when the bar
// comes up. Going from one selected invoice to two rewrites the count and returns at the check in
// the middle.
void InvoiceManagerPage::rebuildBottom()
{
    const bool any = !controller_->selectedIds.get().isEmpty();
    frame_->body()->layout()->setContentsMargins(invoiceListMargins(any));
    // The add button and the selection bar take turns at the bottom of the page.
    fab_->setVisible(!any);
    // Sharing is offered for status 1 only, the issued invoices.
    share_->setVisible(controller_->statusFilter.get() == 1);
    selection_->setText(selectionText());
    selectionAmount_->setText(selectionAmountText());
    selectionBox_->setText(controller_->allSelected() ? QStringLiteral("☑") : QStringLiteral("☐"));
    if (any == isBottomBarShown())
        return;
    bottom_->setVisible(any);
    if (any) {
        // The effect belongs to the bar and is taken off when the fade ends. Left on, it would
        // keep the bar drawn through an off-screen image at full opacity.
        auto *effect = new QGraphicsOpacityEffect(bottom_);
        bottom_->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", bottom_);
        fade->setDuration(300);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, bottom_, [this] { bottom_->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// The invoice is taken by value so that the coroutine owns it while suspended. The page may be
// closed during the wait, so the guard is made before it and tested before `controller_` is
// touched. The selection is cleared however the sheet was left.
QCoro::Task<> InvoiceManagerPage::openEditor(InvoiceBean invoice)
{
    QPointer<InvoiceManagerPage> self(this);
    if (!invoice.invId)
        co_await InvoiceEditPage::show(this, std::move(invoice));
    else
        co_await InvoiceDetailSheet::open(this, std::move(invoice));
    if (self)
        controller_->selectedIds.set({});
}

// The status comes from the current tab, so an invoice added under "已开票" starts with 1. No id is
// set, which makes `openEditor()` choose the edit page.
QCoro::Task<> InvoiceManagerPage::addInvoice()
{
    InvoiceBean invoice;
    invoice.invoiceTime = Clock::now();
    invoice.status = controller_->statusFilter.get();
    invoice.createTime = Clock::now();
    co_await openEditor(std::move(invoice));
}

QCoro::Task<> InvoiceManagerPage::archiveSelected()
{
    QPointer<InvoiceManagerPage> self(this);
    const std::optional<bool> yes = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                                             translate(QStringLiteral("确定将选中的发票归档吗？")));
    // An empty answer counts as no. The guard is tested first because the page can be closed while
    // the dialog is open.
    if (self && yes.value_or(false))
        controller_->archiveSelected();
}

// Waits for the answer as in `archiveSelected()`. No ids are passed on, so the controller works
// from its own selection at that moment.
QCoro::Task<> InvoiceManagerPage::deleteSelected()
{
    QPointer<InvoiceManagerPage> self(this);
    const std::optional<bool> yes = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                                             translate(QStringLiteral("确定要删除选中的发票吗？")));
    if (self && yes.value_or(false))
        controller_->deleteSelected();
}

QCoro::Task<> InvoiceManagerPage::shareSelectedFiles()
{
    // The page's rectangle in screen coordinates, as the place the share starts from; a page not
    // on screen passes an empty one. Nothing of the page is used after the wait, so no guard is
    // needed.
    const QRect origin = isVisible() ? QRect(mapToGlobal(QPoint(0, 0)), size()) : QRect();
    co_await InvoiceShare::shareAttachments(controller_->selectedInvoices(), QStringLiteral("invoices_"),
                                            QStringLiteral("invoices_share"), origin);
}

QCoro::Task<> InvoiceManagerPage::openArchivedPage()
{
    // The pushed page receives the function that closes it, so it can leave without knowing how it
    // was shown.
    ResponsivePushPageBuilder builder
        = [](int, bool, std::function<void()> close) -> QWidget * { return new InvoiceHidePage(std::move(close)); };
    co_await ResponsiveLayoutPush::pushOrShowResult(this, std::move(builder), false,
                                                    ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
}

// Searching does not happen on this page: it opens the statistics with the cursor in their search
// bar.
void InvoiceManagerPage::onSearchTap()
{
    BillQueryFilter filter;
    filter.includeSubType = true;
    HomeShellController::StatisticsRequest request;
    request.focusSearchBar = true;
    HomeShellController::openStatisticsWithBillQuery(filter, request);
}
