/*
 * Lists archived invoices of one status, grouped by month, on top of the shared archive page.
 * load() reads the rows from the DAO and hands over to rebuild(), which filters them by
 * statusFilter_ and passes them to showRows(); restore() and openInvoiceDetail() both end in
 * load() again. The base is given its options before the page object exists, so their callbacks
 * reach the page through a shared QPointer that the last constructor fills in.
 */
#include "features/functions/invoice/invoice_hide_page.h"

#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/sound_manager.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "widgets/empty_view.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_card.h"
#include "widgets/zy_sliding_control.h"

#include <QPointer>

namespace {

// Runs while the base's constructor argument is being built, so the callbacks capture the holder
// and look the page up when called. They return nullptr while the holder is still empty or once
// the page is gone.
LedgerFrame::ArchivePageOptions invoiceHideOptions(const std::shared_ptr<QPointer<InvoiceHidePage>> &self,
                                                   std::function<void()> close, ZySlidingControl *tabs)
{
    LedgerFrame::ArchivePageOptions options;
    options.close = std::move(close);
    options.inScaffold = true;
    options.barTitle = tabs;
    options.tip = translate(QStringLiteral("列表项侧滑可取消归档"));
    options.tipKey = QString::fromLatin1(InvoiceHidePage::kTipKey);
    options.tipWithRowsOnly = true;
    options.spacing = 12;
    options.listSpacing = 12;
    options.fillWithEmpty = true;
    options.groupBlock = [self](const QString &month, const QList<SwipeActionCell *> &cells) -> QWidget * {
        InvoiceHidePage *page = *self;
        return page ? page->monthBlock(month, cells) : nullptr;
    };
    options.makeEmpty = [self]() -> QWidget * {
        InvoiceHidePage *page = *self;
        if (!page || page->emptyText().isEmpty())
            return nullptr;
        EmptyViewOptions empty;
        empty.title = page->emptyText();
        auto *view = new EmptyView(empty);
        view->setObjectName(QStringLiteral("invoiceHideEmpty"));
        return new ZyCard(view);
    };
    return options;
}

} // namespace

InvoiceHidePage::InvoiceHidePage(std::function<void()> close, QWidget *parent)
    : InvoiceHidePage(std::make_shared<QPointer<InvoiceHidePage>>(), std::move(close), parent)
{
}

// The tab control must exist before the base, which takes it as barTitle, and is needed again for
// tabs_, so it is made here and passed down. `self` is copied, not moved: argument order is
// unspecified, and a move could leave the tab callback with a null holder.
InvoiceHidePage::InvoiceHidePage(std::shared_ptr<QPointer<InvoiceHidePage>> self, std::function<void()> close,
                                 QWidget *parent)
    : InvoiceHidePage(self, std::move(close),
                      InvoiceManagerPage::statusTabs(
                          nullptr,
                          [self](qint64 status) {
                              if (InvoiceHidePage *page = *self)
                                  page->setStatusFilter(status);
                          },
                          QStringLiteral("invoiceHideTabs")),
                      parent)
{
}

InvoiceHidePage::InvoiceHidePage(std::shared_ptr<QPointer<InvoiceHidePage>> self, std::function<void()> close,
                                 ZySlidingControl *tabs, QWidget *parent)
    : LedgerFrame::ArchivePage(invoiceHideOptions(self, std::move(close), tabs), parent)
    , tabs_(tabs)
{
    *self = this;
    setObjectName(QStringLiteral("InvoiceHidePage"));
    // loading_ is still true here, so this sets the margins and returns before showing rows.
    rebuild();
    // load() never suspends, so the rows are in place before the constructor returns.
    QCoro::Task<> loading = load();
    Q_UNUSED(loading);
}

InvoiceHidePage::~InvoiceHidePage() = default;

void InvoiceHidePage::setStatusFilter(qint64 status)
{
    statusFilter_ = status;
    tabs_->setValue(status);
    rebuild();
}

QCoro::Task<> InvoiceHidePage::load()
{
    const QList<InvoiceBean> rows = dbInstance().dao<InvoiceDao>().findArchived();
    archived_ = rows;
    // Has to be cleared before rebuild(), which returns early while it is set.
    loading_ = false;
    rebuild();
    co_return;
}

QCoro::Task<> InvoiceHidePage::restore(InvoiceBean invoice)
{
    QPointer<InvoiceHidePage> self(this);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    // Resetting del and writing the row is the whole restore; load() then reads the list afresh.
    invoice.del.reset();
    dbInstance().dao<InvoiceDao>().updateInvoice(invoice);
    if (self)
        co_await load();
}

QCoro::Task<> InvoiceHidePage::openInvoiceDetail(InvoiceBean invoice)
{
    QPointer<InvoiceHidePage> self(this);
    co_await InvoiceDetailSheet::show(this, std::move(invoice));
    // The page may be destroyed while the sheet is open, hence the check before reloading.
    if (self)
        co_await load();
}

QWidget *InvoiceHidePage::monthBlock(const QString &month, const QList<SwipeActionCell *> &cells) const
{
    const InvoiceMonthStats stats = months_.value(month);
    int at = 0;
    // Cells are handed out by position, which works because rebuild() appends rows in the order of
    // month.invoices. A request past the end gets nullptr. `at` is captured by reference, so the
    // callback is valid during this call only.
    return invoiceMonthBlock(stats, InvoiceController::formatInvoicesAmountSum(stats.invoices),
                             [&cells, &at](const InvoiceBean &, bool) -> QWidget * { return cells.value(at++); });
}

void InvoiceHidePage::rebuild()
{
    // A dialog's page keeps the dialog's inset around its column.
    const int inset = ResponsiveNavigator::maybeRouteIsDialog(this).value_or(true) ? 10 : 0;
    setMargins(QMargins(inset, 8, inset, 8));
    emptyText_.clear();
    months_.clear();
    if (loading_)
        return;
    QList<InvoiceBean> kept;
    for (const InvoiceBean &invoice : archived_) {
        if (invoice.status == statusFilter_)
            kept.append(invoice);
    }
    // An empty archive gets the general text on either tab. With three archived invoices of status
    // 0 and a filter of 1, kept is empty and the issued text is chosen.
    if (archived_.isEmpty())
        emptyText_ = translate(QStringLiteral("还没有归档的发票~"));
    else if (kept.isEmpty())
        emptyText_ = translate(statusFilter_ == 1 ? QStringLiteral("还没有归档的已开票发票~")
                                                  : QStringLiteral("还没有归档的待开票发票~"));
    QPointer<InvoiceHidePage> self(const_cast<InvoiceHidePage *>(this));
    QList<LedgerFrame::ArchiveRow> rows;
    for (const InvoiceMonthStats &month : InvoiceController::getMonthStats(kept)) {
        // The same string keys months_ and names the row's group, which is how monthBlock() finds
        // its stats.
        const QString group = month.month.toString(Qt::ISODate);
        months_.insert(group, month);
        for (int i = 0; i < month.invoices.size(); ++i) {
            const InvoiceBean invoice = month.invoices.at(i);
            const auto open = [self, invoice] {
                if (self) {
                    QCoro::Task<> opening = self->openInvoiceDetail(invoice);
                    Q_UNUSED(opening);
                }
            };
            InvoiceCardOptions options;
            options.isLast = i == month.invoices.size() - 1;
            options.onTap = open;
            LedgerFrame::ArchiveRow row;
            row.content = new InvoiceCard(invoice, options);
            row.actions = {LedgerFrame::rowAction(LedgerFrame::RowAction::restore, [self, invoice] {
                if (self) {
                    QCoro::Task<> restoring = self->restore(invoice);
                    Q_UNUSED(restoring);
                }
            })};
            row.open = open;
            // Index 0 is the restore action, the sole entry in row.actions; -1 matches no entry.
            row.keys.deleteAction = 0;
            row.keys.editAction = -1;
            row.name = QStringLiteral("invoiceHideRow_") + QString::number(invoice.invId.value_or(0));
            row.group = group;
            rows.append(std::move(row));
        }
    }
    // months_ and emptyText_ are set by now, as the groupBlock and makeEmpty callbacks read them.
    showRows(std::move(rows));
}
