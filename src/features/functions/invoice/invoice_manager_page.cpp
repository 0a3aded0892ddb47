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
#include "features/home/home_shell_controller.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The underlined "查看已归档的发票 >".
QWidget *invoiceArchivedLink(QWidget *, std::function<void()> onTap)
{
    auto *label = PageKit::text(translate(QStringLiteral("查看已归档的发票 >")), PageKit::TextLook {.size = 13});
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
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
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onTap)
            onTap();
    }
};

// Whether two readings of an invoice show the same row.
bool sameInvoiceRow(const InvoiceBean &a, const InvoiceBean &b)
{
    return a.invId == b.invId && a.billId == b.billId && a.rgId == b.rgId && a.merchantId == b.merchantId
        && a.taxNumber == b.taxNumber && a.number == b.number && a.amount == b.amount && a.currency == b.currency
        && a.invoiceTime == b.invoiceTime && a.status == b.status && a.del == b.del && a.files == b.files
        && a.createTime == b.createTime;
}

} // namespace

ZySlidingControl *InvoiceManagerPage::statusTabs(QObject *owner, std::function<void(qint64)> onPick,
                                                 const QString &name)
{
    ZySlidingControlOptions options;
    options.mini = true;
    options.height = 30;
    QPointer<QObject> guard(owner);
    auto *tabs = new ZySlidingControl(
        qint64(0),
        [guard, onPick = std::move(onPick)](const QVariant &value) {
            if (guard)
                onPick(value.toLongLong());
        },
        {{qint64(0), translate(QStringLiteral("待开票"))}, {qint64(1), translate(QStringLiteral("已开票"))}}, options);
    tabs->setObjectName(name);
    tabs->setFixedWidth(160);
    return tabs;
}

InvoiceManagerPage::InvoiceManagerPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<InvoiceController>(0))
{
    setObjectName(QStringLiteral("InvoiceManagerPage"));
    QPointer<InvoiceManagerPage> self(this);
    tabs_ = statusTabs(
        this, [this](qint64 tab) { setTab(tab); }, QStringLiteral("invoiceTabs"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_, 1);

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
    column->addWidget(bottom_);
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

    AdaptiveScaffoldOptions scaffold;
    scaffold.title = tabs_;
    scaffold.centerTitle = true;
    scaffold.showBack = false;
    scaffold.actions = {search};
    scaffold.floatingButton = fab;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, scaffold));

    controller_->monthStats.listen(this, [this](const QList<InvoiceMonthStats> &months) {
        // A saved invoice changes its row only: the rows stay when the months
        // and their invoices do.
        if (!patchBody(months))
            rebuildBody();
    });
    controller_->hasArchived.listen(this, [this](bool) { rebuildBody(); });
    controller_->selectedIds.listen(this, [this](const QSet<qint64> &ids) {
        // The rows stay; only their boxes and the spacer for the bar follow.
        for (const ShownMonth &shown : std::as_const(shownMonths_))
            shown.rows->checksChanged();
        if (spacer_)
            spacer_->setFixedHeight(ids.isEmpty() ? 0 : 80);
        rebuildBottom();
    });
    controller_->startListening();
    rebuildBody();
    rebuildBottom();
}

InvoiceManagerPage::~InvoiceManagerPage()
{
    controller_->dispose();
}

void InvoiceManagerPage::setTab(qint64 status)
{
    controller_->statusFilter.set(status);
    controller_->selectedIds.set({});
    tabs_->setValue(status);
    rebuildBottom();
}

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

bool InvoiceManagerPage::isBottomBarShown() const
{
    return !bottom_->isHidden();
}

bool InvoiceManagerPage::isShareShown() const
{
    return !share_->isHidden();
}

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
    controller_->selectedIds.set(all);
}

void InvoiceManagerPage::rebuildBody()
{
    QPointer<InvoiceManagerPage> self(this);
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(12);
    const QList<InvoiceMonthStats> &months = controller_->monthStats.get();
    const QSet<qint64> &selected = controller_->selectedIds.get();
    const auto archivedLink = [self, this] {
        return invoiceArchivedLink(this, [self] {
            if (self) {
                QCoro::Task<> opening = self->openArchivedPage();
                Q_UNUSED(opening);
            }
        });
    };
    shownMonths_.clear();
    total_ = nullptr;
    shownArchived_ = controller_->hasArchived.get();
    if (!months.isEmpty()) {
        QList<InvoiceBean> all;
        InvoiceCardList::Hooks hooks;
        hooks.isSelected = [self](qint64 id) { return self && self->controller_->selectedIds.get().contains(id); };
        hooks.onOpen = [self](const InvoiceBean &invoice) {
            if (self) {
                QCoro::Task<> opening = self->openEditor(invoice);
                Q_UNUSED(opening);
            }
        };
        hooks.onChecked = [self](const InvoiceBean &invoice, bool on) {
            if (!self || !invoice.invId)
                return;
            QSet<qint64> ids = self->controller_->selectedIds.get();
            if (on)
                ids.insert(*invoice.invId);
            else
                ids.remove(*invoice.invId);
            self->controller_->selectedIds.set(ids);
        };
        for (const InvoiceMonthStats &month : months) {
            all += month.invoices;
            auto *rows = new InvoiceCardList(month.invoices, hooks);
            QWidget *block = invoiceMonthBlock(month, month.totalDisplay(), rows);
            shownMonths_.append({month.month, rows, block->findChild<QLabel *>(QStringLiteral("invoiceMonthSummary"))});
            column->addWidget(block);
        }
        if (controller_->invoiceCount() > 0) {
            total_ = PageKit::text(translateArgs(QStringLiteral("合计: %s 张 · %s"),
                                                 {QString::number(controller_->invoiceCount()),
                                                  InvoiceController::formatInvoicesAmountSum(all)}),
                                   PageKit::TextLook {.size = 13});
            total_->setObjectName(QStringLiteral("invoiceTotalLine"));
            total_->setAlignment(Qt::AlignCenter);
            column->addWidget(total_);
        }
        if (controller_->hasArchived.get())
            column->addWidget(archivedLink(), 0, Qt::AlignHCenter);
        column->addStretch(1);
    } else {
        auto *emptyBox = new QWidget;
        auto *emptyColumn = new QVBoxLayout(emptyBox);
        EmptyViewOptions emptyOptions;
        emptyOptions.title = translate(QStringLiteral("还没有发票~"));
        auto *empty = new EmptyView(emptyOptions);
        empty->setObjectName(QStringLiteral("invoiceEmpty"));
        emptyColumn->addWidget(empty);
        if (controller_->hasArchived.get()) {
            emptyColumn->addSpacing(16);
            emptyColumn->addWidget(archivedLink(), 0, Qt::AlignHCenter);
        }
        column->addWidget(new ZyCard(emptyBox), 1);
    }
    // Room for the bar while a selection exists.
    spacer_ = new QWidget;
    spacer_->setFixedHeight(selected.isEmpty() ? 0 : 80);
    column->addWidget(spacer_);
    QWidget *old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(scrolled);
}

bool InvoiceManagerPage::patchBody(const QList<InvoiceMonthStats> &months)
{
    if (months.isEmpty() || months.size() != shownMonths_.size() || !total_
        || shownArchived_ != controller_->hasArchived.get())
        return false;
    for (int m = 0; m < months.size(); ++m) {
        const InvoiceMonthStats &month = months.at(m);
        const ShownMonth &shown = shownMonths_.at(m);
        if (month.month != shown.month || month.invoices.size() != shown.rows->count())
            return false;
        for (int row = 0; row < month.invoices.size(); ++row) {
            if (month.invoices.at(row).invId != shown.rows->invoiceAt(row).invId)
                return false;
        }
    }
    QList<InvoiceBean> all;
    for (int m = 0; m < months.size(); ++m) {
        const InvoiceMonthStats &month = months.at(m);
        const ShownMonth &shown = shownMonths_.at(m);
        all += month.invoices;
        for (int row = 0; row < month.invoices.size(); ++row) {
            if (!sameInvoiceRow(month.invoices.at(row), shown.rows->invoiceAt(row)))
                shown.rows->setInvoice(row, month.invoices.at(row));
        }
        if (shown.summary)
            shown.summary->setText(invoiceMonthSummaryText(int(month.invoices.size()), month.totalDisplay()));
    }
    total_->setText(
        translateArgs(QStringLiteral("合计: %s 张 · %s"),
                      {QString::number(controller_->invoiceCount()), InvoiceController::formatInvoicesAmountSum(all)}));
    return true;
}

void InvoiceManagerPage::rebuildBottom()
{
    const bool any = !controller_->selectedIds.get().isEmpty();
    fab_->setVisible(!any);
    share_->setVisible(controller_->statusFilter.get() == 1);
    selection_->setText(selectionText());
    selectionAmount_->setText(selectionAmountText());
    selectionBox_->setText(controller_->allSelected() ? QStringLiteral("☑") : QStringLiteral("☐"));
    if (any == isBottomBarShown())
        return;
    bottom_->setVisible(any);
    if (any) {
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
    if (self && yes.value_or(false))
        controller_->archiveSelected();
}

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
    const QRect origin = isVisible() ? QRect(mapToGlobal(QPoint(0, 0)), size()) : QRect();
    co_await InvoiceShare::shareAttachments(controller_->selectedInvoices(), QStringLiteral("invoices_"),
                                            QStringLiteral("invoices_share"), origin);
}

QCoro::Task<> InvoiceManagerPage::openArchivedPage()
{
    ResponsivePushPageBuilder builder
        = [](int, bool, std::function<void()> close) -> QWidget * { return new InvoiceHidePage(std::move(close)); };
    co_await ResponsiveLayoutPush::pushOrShowResult(this, std::move(builder), false,
                                                    ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
}

void InvoiceManagerPage::onSearchTap()
{
    BillQueryFilter filter;
    filter.includeSubType = true;
    HomeShellController::StatisticsRequest request;
    request.focusSearchBar = true;
    HomeShellController::openStatisticsWithBillQuery(filter, request);
}
