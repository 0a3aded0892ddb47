#pragma once

#include "core/beans/bill_query_filter.h"
#include "features/home/analysis/analyse_base.h"

#include <QString>
#include <QWidget>

// What a drill-down page is about.
enum class SourceType { All, BillType, Member, Payer, Merchant, Tag };

// What an opener hands the drill-down page.
struct AnalyseBillListArgs
{
    qint64 id = 0;
    SourceType sourceType = SourceType::All;
    AnalyseDateUnit unit = AnalyseDateUnit::All;
    BillQueryFilter filter;
    bool dialogMode = false;
    bool singleColumn = false;
    // Equal keys name the same target ("type-…", "bar-line-…", "income-list-…").
    QString key;
};

// The drill-down bill list of a chart point, slice or row. For now it is the
// plain bill list over the opener's filter; its own header, statistics,
// charts and orders are still to come.
class AnalyseBillListPage : public QWidget
{
    Q_OBJECT
public:
    explicit AnalyseBillListPage(AnalyseBillListArgs args, QWidget *parent = nullptr);

    const AnalyseBillListArgs &args() const { return args_; }

    // Beside the opener in a second column when the width allows, else as a
    // dialog; an observer, when one is set, takes the open instead.
    static void open(QWidget *context, AnalyseBillListArgs args);
    static void setOpenObserver(std::function<void(const AnalyseBillListArgs &)> observer);

private:
    AnalyseBillListArgs args_;
};
