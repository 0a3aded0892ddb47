/*
 * Lets the user pick one top-level bill type of a given kind from a dialog, and hands back the
 * pick or nothing. show builds the view, opens it in a headerless dialog and suspends until that
 * closes. A tap in the grid closes the dialog with the type packed in a QVariant, which show
 * checks and unpacks. The listing and the title come from the global class of the same name, so
 * the leading :: on those calls is needed to get past this one.
 */
#include "features/functions/recycle_bill/bill_type_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/sheet/bill_type_choose_sheet.h"

#include <QPointer>
#include <QVBoxLayout>

namespace RecycleBill {

QList<BillTypeBean> BillTypeChooseSheet::listedTypes(qint64 income, std::optional<qint64> bid)
{
    return ::BillTypeChooseSheet::topTypesOf(income, bid);
}

QWidget *BillTypeChooseSheet::buildView(QWidget *context, qint64 income, std::optional<qint64> bid)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(::BillTypeChooseSheet::titleOf(income));
    column->addWidget(new CustomCupertinoPageBar(bar, view));
    // Without a context or window a height of 600 stands in, which puts the body between 300 and
    // 420.
    const int windowHeight = context && context->window() ? context->window()->height() : 600;
    auto *body = new QWidget(view);
    body->setMinimumHeight(qRound(windowHeight * 0.5));
    body->setMaximumHeight(qRound(windowHeight * 0.7));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    const QList<BillTypeBean> types = listedTypes(income, bid);
    if (types.isEmpty()) {
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("没有符合条件的分类"));
        empty.height = 150;
        bodyColumn->addWidget(new EmptyView(empty, body));
        bodyColumn->addStretch(1);
    } else {
        // The grid's callback holds the view weakly, so a tap that arrives after the view has gone
        // does nothing.
        QPointer<QWidget> guard = view;
        auto *grid = new BillTypeChooseGrid(types, std::nullopt, [guard](const BillTypeBean &type) {
            if (guard)
                closeZyDialog(guard, QVariant::fromValue(type));
        });
        grid->setObjectName(QStringLiteral("typeGrid"));
        grid->setContentsMargins(0, 0, 0, 20);
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(12, 0, 12, 0);
        holderColumn->addWidget(grid);
        // The stretch takes the spare height, so a grid of few types stays at the top.
        holderColumn->addStretch(1);
        bodyColumn->addWidget(PageKit::scrollingBody(holder));
    }
    column->addWidget(body, 1);
    return view;
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeChooseSheet::show(QWidget *context, qint64 income,
                                                                   std::optional<qint64> bid)
{
    QWidget *view = buildView(context, income, bid);
    ZyDialogOptions options;
    options.showHeader = false;
    SizeLimits limits;
    limits.maxWidth = 400;
    const int windowHeight = context && context->window() ? context->window()->height() : 600;
    // The cap exceeds the body's 70 % to leave room for the title bar: 510 against 420 in a window
    // of 600.
    limits.maxHeight = windowHeight * 0.85;
    options.constraints = limits;
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    // A dialog closed without a pick and a result of another type both count as no choice, so no
    // default-built type is returned.
    if (!result || result->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return result->value<BillTypeBean>();
}

} // namespace RecycleBill
