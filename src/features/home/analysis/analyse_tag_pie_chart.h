#pragma once

#include "features/home/analysis/analyse_attribute_pie_chart.h"

// The tag block of the charts page: the expenses (or incomes) of the range by
// tag (a bill counts under each of its tags), a tag opening into the bill
// types of its bills, and a switch that gathers the tags into their groups.
class AnalyseTagPieChart : public AnalyseAttributePieChart
{
    Q_OBJECT
public:
    static constexpr const char *kExpandedKey = "key_tag_pie_chart_expend";
    static constexpr const char *kCompareKey = "key_tag_pie_chart_compare";
    static constexpr const char *kGroupKey = "key_tag_pie_group";

    // The tags of one group, in the order of the tag rows.
    struct TagGroupItem
    {
        qint64 groupId = 0;
        QList<PieChartItem> items;
    };

    AnalyseTagPieChart(BillQueryFilter filter, AnalyseDateUnit unit, QWidget *parent = nullptr);

    // The group a tag belongs to: its parent, or for a shared book's tag the
    // tag whose server id is its parent's; 0 (the default group) when the
    // tag or its group is missing.
    static qint64 groupIdOf(qint64 tagId);
    // The tags gathered by group, groups in order of first appearance, and
    // one item per group: sums of values and counts, shares over the groups
    // whose sum is above 0.
    static QList<PieChartItem> groupItems(const QList<PieChartItem> &tags,
                                          QHash<qint64, TagGroupItem> *groups = nullptr);

    void setGrouped(bool grouped);
    bool isGrouped() const { return grouped_; }
    void toggleGroupOpened(qint64 groupId);
    bool isGroupOpened(qint64 groupId) const { return openedGroups_.contains(groupId); }
    // The tag items of the shown kind, whatever the grouping.
    const QList<PieChartItem> &tagItems() const { return tagItems_; }
    const QHash<qint64, TagGroupItem> &groups() const { return groups_; }

    void onItemTap(const PieChartItem &item) override;
    // Grouped, the slices are groups and open nothing.
    void onSliceTap(const PieChartItem &item) override
    {
        if (!grouped_)
            onItemTap(item);
    }

protected:
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> query(const BillAnalyseQuery &query) const override;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> level2Query(const PieChartItem &item) const override;
    QWidget *buildPicture(const PieChartItem &item) const override;
    AttributeRowStyle rowStyle(const PieChartItem &item) const override;
    QList<PieChartItem> itemsOf(const QList<SQLAnalyseBean> &rows) const override;
    bool hasCompareItems() const override { return !tagItems_.isEmpty(); }
    QWidget *titleTrailing() override;
    QWidget *buildListItem(const PieChartItem &item) override;

private:
    QWidget *buildTagGroup(const PieChartItem &group);
    QWidget *buildTagGroupItem(const PieChartItem &group);

    bool grouped_ = false;
    QSet<qint64> openedGroups_;
    // Filled with the displayed items.
    mutable QList<PieChartItem> tagItems_;
    mutable QHash<qint64, TagGroupItem> groups_;
};
