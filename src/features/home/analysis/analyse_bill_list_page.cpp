#include "features/home/analysis/analyse_bill_list_page.h"

#include "common/file_logger.h"
#include "features/functions/bill/bill_list_page.h"
#include "widgets/response_layouts/responsive_layout_push.h"

#include <QCoro/QCoroTask>
#include <QVBoxLayout>

namespace {

std::function<void(const AnalyseBillListArgs &)> &analyseBillListObserver()
{
    static std::function<void(const AnalyseBillListArgs &)> observer;
    return observer;
}

QCoro::Task<> openAnalyseBillList(QWidget *context, AnalyseBillListArgs args)
{
    co_await ResponsiveLayoutPush::pushOrShow(
        context, [args](int, bool, std::function<void()>) -> QWidget * { return new AnalyseBillListPage(args); });
}

} // namespace

AnalyseBillListPage::AnalyseBillListPage(AnalyseBillListArgs args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BillListPageOptions options;
    options.key = args_.key;
    layout->addWidget(new BillListPage(args_.filter, options));
}

void AnalyseBillListPage::open(QWidget *context, AnalyseBillListArgs args)
{
    logInfo(QStringLiteral("drill-down %1").arg(args.key), QStringLiteral("AnalyseBillListPage"));
    // An installed observer takes the open instead (tests, tools).
    if (analyseBillListObserver()) {
        analyseBillListObserver()(args);
        return;
    }
    if (!context)
        return;
    openAnalyseBillList(context, std::move(args));
}

void AnalyseBillListPage::setOpenObserver(std::function<void(const AnalyseBillListArgs &)> observer)
{
    analyseBillListObserver() = std::move(observer);
}
