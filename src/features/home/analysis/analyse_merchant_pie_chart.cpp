/*
 * Gives the attribute pie chart its merchant version, in which item ids are merchant ids. One
 * query splits the range by merchant, a second splits an opened merchant's bills by type, and each
 * row's picture comes from the merchant's record.
 */
#include "features/home/analysis/analyse_merchant_pie_chart.h"

#include "core/db/beans/common_group_bean.h"
#include "core/db/watched_query.h"
#include "core/managers/common_group_manager.h"
#include "widgets/color_palette.h"
#include "widgets/zy_image.h"

AnalyseMerchantPieChart::AnalyseMerchantPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Merchant"), AppIcon::shoppingCart, QStringLiteral("商家"), kExpandedKey,
                                kCompareKey, std::nullopt, SourceType::Merchant, &BillQueryFilter::Changes::merchantIds,
                                QString()},
                               unit, std::move(filter), parent)
{
    // Runs once the base is complete, so virtual calls from it reach the overrides below.
    start();
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalyseMerchantPieChart::query(const BillAnalyseQuery &query) const
{
    return BillController::instance().queryMerchantAnalyseStream(query);
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
AnalyseMerchantPieChart::level2Query(const PieChartItem &item) const
{
    BillAnalyseQuery query = analyseQuery(income(), filter_.range);
    // The merchant alone, not the filter's merchants; each bill under its own type.
    query.where.merchantIds.reset();
    // With merchants 4 and 9 filtered and 9 opened, the list is unset and merchantId is 9.
    query.where.merchantId = item.id;
    query.bySubType = true;
    return BillController::instance().queryTypeAnalyseStream(query);
}

QWidget *AnalyseMerchantPieChart::buildPicture(const PieChartItem &item) const
{
    ZyImageOptions options;
    // The manager's record supplies both icon and name. When it has none, the name that came with
    // the query row still gives the picture its text.
    const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(item.id);
    if (merchant) {
        options.image = merchant->icon;
        options.text = merchant->name;
    } else {
        options.text = item.name;
    }
    // Without a usable icon: the name's first character on the merchant's own colour.
    options.textBackgroundColor = ColorPalette::staticColorWithId(item.id);
    // The options and the widget's fixed size must agree, here on 30 pixels.
    options.width = 30;
    options.height = 30;
    auto *picture = new ZyImage(options);
    picture->setFixedSize(30, 30);
    return picture;
}
