#include "features/home/analysis/analyse_member_pie_chart.h"

#include "core/db/watched_query.h"
#include "core/managers/member_manager.h"
#include "widgets/zy_image.h"

AnalyseMemberPieChart::AnalyseMemberPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent)
    : AnalyseAttributePieChart({QStringLiteral("Member"), AppIcon::people, QStringLiteral("成员统计"), kExpandedKey,
                                kCompareKey, std::nullopt},
                               unit, std::move(filter), parent)
{
    start();
}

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
    query.memberId = item.id;
    return BillController::instance().queryOneMemberGroupByTypeAsStream(query);
}

QWidget *AnalyseMemberPieChart::buildPicture(const PieChartItem &item) const
{
    return memberPicture(item.id, 28);
}

void AnalyseMemberPieChart::onItemTap(const PieChartItem &item)
{
    openDrillDown(item.id, SourceType::Member,
                  filter_.copyWith({.income = income(), .memberIds = QList<qint64> {item.id}}),
                  QStringLiteral("member_%1_").arg(item.id) + keyTail(income(), unit_, filter_.range));
}

void AnalyseMemberPieChart::onLevel2Tap(const PieChartItem &parent, const PieChartItem &type)
{
    openDrillDown(
        type.id, SourceType::BillType,
        filter_.copyWith({.income = income(), .memberIds = QList<qint64> {parent.id}, .tids = QList<qint64> {type.id}}),
        QStringLiteral("member_billtype_%1_%2_").arg(parent.id).arg(type.id) + keyTail(income(), unit_, filter_.range));
}
