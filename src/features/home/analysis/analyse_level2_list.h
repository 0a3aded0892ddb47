#pragma once

#include "features/home/analysis/analyse_base.h"

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class TreeNodeView;

// The bill types under one unfolded item, one row each, joined to the item
// by tree connectors. It shows nothing until its stream delivers rows.
class AnalyseLevel2List : public QWidget
{
    Q_OBJECT
public:
    AnalyseLevel2List(std::function<void(const PieChartItem &)> onTap, const PieChartItem &parent,
                      QWidget *parentWidget = nullptr);

    void setRows(const QList<SQLAnalyseBean> &rows);
    const QList<PieChartItem> &items() const { return items_; }
    QColor connectorColor() const;
    // The row views, in item order.
    QList<QWidget *> rowViews() const { return rowViews_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildRow(const PieChartItem &item, bool isLast);
    void refreshConnectors();

    std::function<void(const PieChartItem &)> onTap_;
    PieChartItem parent_;
    QList<PieChartItem> items_;
    QList<QWidget *> rowViews_;
    QList<TreeNodeView *> connectors_;
    QVBoxLayout *layout_;
};

template<class Stream>
AnalyseLevel2List *AnalyseBase::buildLevel2(Stream &stream, std::function<void(const PieChartItem &)> onTap,
                                            const PieChartItem &parent)
{
    auto *list = new AnalyseLevel2List(std::move(onTap), parent);
    stream.listen(list, [list](const QList<SQLAnalyseBean> &rows) { list->setRows(rows); });
    return list;
}
