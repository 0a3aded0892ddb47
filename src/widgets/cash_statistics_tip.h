#pragma once

#include "core/managers/cash_statistics.h"
#include "widgets/tip_summary_view.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TipBubble;
class ZyGestureDetector;

// What the asset summary breaks the net assets into: the accounts view's
// totals and which of its blocks the accounts page shows.
struct CashStatisticsTipOptions
{
    CashStatistics statistics;
    bool showLoan = false;
    bool showReimburse = false;
    bool showGold = false;
    bool showFixedDeposit = false;
};

// The net-asset figure of the accounts page with the summary that opens
// below it when it is clicked: asset accounts, liabilities, installments,
// pay later and, where the page shows them, loans, unreimbursed spending,
// gold and fixed deposits, then the net assets under a dashed rule. A click
// on the figure never reaches the views behind it.
class CashStatisticsTip : public QWidget
{
    Q_OBJECT
public:
    using Options = CashStatisticsTipOptions;

    // One line of the summary.
    using Row = TipSummaryRow;

    static constexpr int kWidth = 200;

    // `child` is the figure (taken over).
    CashStatisticsTip(QWidget *child, Options options, QWidget *parent = nullptr);
    ~CashStatisticsTip() override;

    const Options &options() const { return options_; }
    // Fresh figures for the next opening of the summary.
    void setOptions(Options options) { options_ = std::move(options); }
    ZyGestureDetector *anchor() const { return anchor_; }
    // The summary open now, if any.
    TipBubble *bubble() const;
    void open();

    // The lines above the rule, each only when its figure is not zero.
    static QList<Row> rows(const Options &options);
    // The same sum the accounts page shows as its net assets.
    static double netAssets(const Options &options);
    static Row netRow(const Options &options);
    // The currencies of counted accounts among the statistics' that have no
    // usable exchange rate: their amounts are left out of the totals, which
    // then say so.
    static QStringList currenciesWithoutRate(const CashStatistics &statistics);

private:
    Options options_;
    ZyGestureDetector *anchor_;
    QPointer<TipBubble> bubble_;
};
