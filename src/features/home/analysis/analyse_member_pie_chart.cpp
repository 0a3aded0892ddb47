/*
 * Gives the attribute pie chart its member version: the block's description, the query by member,
 * the query behind an opened member and the round picture. Ids carried by the chart items are
 * member ids, which both the level-2 query and the picture rely on.
 */
#include "features/home/analysis/analyse_member_pie_chart.h"

#include "core/db/watched_query.h"
#include "core/managers/member_manager.h"
#include "widgets/zy_image.h"

AnalyseMemberPieChart::AnalyseMemberPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Member"), AppIcon::people, QStringLiteral("成员统计"), kExpandedKey,
                                kCompareKey, std::nullopt, SourceType::Member, &BillQueryFilter::Changes::memberIds,
                                QStringLiteral("member")},
                               unit, std::move(filter), parent)
{
    // Started here, not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    start();
}

// Static, so the payer block draws the same pictures at its own size. A member the manager does
// not know keeps the default image, and the returned widget has no parent yet.
QWidget *AnalyseMemberPieChart::memberPicture(qint64 mid, int size)
{
    ZyImageOptions options;
    const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid);
    if (member)
        options.image = member->avator();
    options.defaultImage = QStringLiteral("assets/images/def_user.png");
    options.width = size;
    options.height = size;
    auto *picture = new ZyImage(options);
    picture->setFixedSize(size, size);
    return picture;
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalyseMemberPieChart::query(const BillAnalyseQuery &query) const
{
    return BillController::instance().queryMemberAnalyseStream(query);
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> AnalyseMemberPieChart::level2Query(const PieChartItem &item) const
{
    BillAnalyseQuery query = analyseQuery(income(), filter_.range);
    // The member's own bills: the filter's member list gives way to the member.
    query.where.memberIds.clear();
    // With members 3 and 5 filtered and 5 opened, memberIds is empty and memberId is 5.
    query.memberId = item.id;
    return BillController::instance().queryOneMemberGroupByTypeAsStream(query);
}

QWidget *AnalyseMemberPieChart::buildPicture(const PieChartItem &item) const
{
    return memberPicture(item.id, 28);
}
