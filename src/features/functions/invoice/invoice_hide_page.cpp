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
#include "widgets/app_icons.h"
#include "widgets/empty_view.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/responsive_navigator.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_sliding_control.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

InvoiceHidePage::InvoiceHidePage(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("InvoiceHidePage"));
    QPointer<InvoiceHidePage> self(this);
    tabs_ = InvoiceManagerPage::statusTabs(
        this, [this](qint64 status) { setStatusFilter(status); }, QStringLiteral("invoiceHideTabs"));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdaptiveScaffoldOptions scaffold;
    scaffold.title = tabs_;
    scaffold.centerTitle = true;
    scaffold.onBack = [self] {
        if (self)
            self->leave();
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scroll_, scaffold));
    rebuild();
    QCoro::Task<> loading = load();
    Q_UNUSED(loading);
}

void InvoiceHidePage::leave()
{
    if (close_)
        close_();
    else
        ResponsiveNavigator::popRoute(this);
}

void InvoiceHidePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && close_) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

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
    loading_ = false;
    rebuild();
    co_return;
}

QCoro::Task<> InvoiceHidePage::restore(InvoiceBean invoice)
{
    QPointer<InvoiceHidePage> self(this);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    invoice.del.reset();
    dbInstance().dao<InvoiceDao>().updateInvoice(invoice);
    if (self)
        co_await load();
}

QCoro::Task<> InvoiceHidePage::openInvoiceDetail(InvoiceBean invoice)
{
    QPointer<InvoiceHidePage> self(this);
    co_await InvoiceDetailSheet::show(this, std::move(invoice));
    if (self)
        co_await load();
}

void InvoiceHidePage::rebuild()
{
    QPointer<InvoiceHidePage> self(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int inset = ResponsiveNavigator::maybeRouteIsDialog(this).value_or(true) ? 10 : 0;
    column->setContentsMargins(inset, 8, inset, 8);
    column->setSpacing(12);
    emptyText_.clear();
    const auto emptyCard = [&](const QString &text) {
        emptyText_ = text;
        EmptyViewOptions options;
        options.title = text;
        auto *empty = new EmptyView(options);
        empty->setObjectName(QStringLiteral("invoiceHideEmpty"));
        column->addWidget(new ZyCard(empty), 1);
    };
    if (loading_) {
        auto *waiting = new QLabel(QStringLiteral("…"));
        waiting->setAlignment(Qt::AlignCenter);
        column->addWidget(waiting, 1);
    } else if (archived_.isEmpty()) {
        emptyCard(translate(QStringLiteral("还没有归档的发票~")));
    } else {
        QList<InvoiceBean> kept;
        for (const InvoiceBean &invoice : archived_) {
            if (invoice.status == statusFilter_)
                kept.append(invoice);
        }
        if (kept.isEmpty()) {
            emptyCard(translate(statusFilter_ == 1 ? QStringLiteral("还没有归档的已开票发票~")
                                                   : QStringLiteral("还没有归档的待开票发票~")));
        } else {
            TipViewOptions tip;
            tip.dismissKey = QString::fromLatin1(kTipKey);
            column->addWidget(new TipView(translate(QStringLiteral("列表项侧滑可取消归档")), tip));
            for (const InvoiceMonthStats &month : InvoiceController::getMonthStats(kept)) {
                column->addWidget(invoiceMonthBlock(
                    month, InvoiceController::formatInvoicesAmountSum(month.invoices),
                    [self](const InvoiceBean &invoice, bool isLast) -> QWidget * {
                        InvoiceCardOptions options;
                        options.isLast = isLast;
                        const auto open = [self, invoice] {
                            if (self) {
                                QCoro::Task<> opening = self->openInvoiceDetail(invoice);
                                Q_UNUSED(opening);
                            }
                        };
                        options.onTap = open;
                        auto *card = new InvoiceCard(invoice, options);
                        SwipeCellAction restore
                            = LedgerFrame::rowAction(LedgerFrame::RowAction::restore, [self, invoice] {
                                  if (self) {
                                      QCoro::Task<> restoring = self->restore(invoice);
                                      Q_UNUSED(restoring);
                                  }
                              });
                        SwipeActionCell::Keys keys;
                        keys.deleteAction = 0;
                        keys.editAction = -1;
                        auto *cell = new SwipeActionCell(card, {restore}, open, keys);
                        cell->setObjectName(QStringLiteral("invoiceHideRow_") + QString::number(invoice.invId.value_or(0)));
                        return cell;
                    }));
            }
            column->addStretch(1);
        }
    }
    QWidget *old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
}
