/*
 * Shows one block of money totals for a bill filter, all computed in a single SQL row. Setting the
 * inputs gives two hidden stream builders their keys and queries: one delivers the row of sums,
 * the other the ids of bills left out of them. Their callbacks store the results in members and
 * redraw the visible body from these, returning no widget of their own. The body is thrown away
 * and built anew at each redraw, so nothing in it may hold state. A press on some of the items
 * opens the bill list with a copy of the current filter.
 */
#include "features/home/analysis/analyse_income.h"

#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/countable_amount.h"
#include "core/managers/bill_controller.h"
#include "core/managers/kv_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/home/analysis/analyse_base.h"
#include "widgets/app_icons.h"
#include "widgets/keyed_async_builder.h"
#include "widgets/left_out_note.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The nine sums, and the not-reimbursed sum in both forms of the setting.
// Net is max(0, amount - refunded); a combined child holds its head's rid
// without a comma, and a head's children are looked up in the whole table,
// not only among the filtered bills.
// clang-format off
const SqlFragment kAnalyseIncomeSelect(
    "TOTAL(CASE WHEN A.income = 1 AND IFNULL(A.noStatistics, 0) = 0 AND IFNULL(A.tid, 0) NOT IN (506, 507) THEN MAX(0, "
    "A.amount - IFNULL(A.refundAmount, 0))"
    " WHEN A.income = 2 AND IFNULL(A.noStatistics, 0) = 0 AND IFNULL(A.extend2, '') <> ''"
    " THEN MAX(0, IFNULL(A.refundAmount, 0) - A.amount) ELSE 0 END) AS income,"
    " TOTAL(CASE WHEN A.income = 2 AND IFNULL(A.noStatistics, 0) = 0 THEN MAX(0, A.amount - IFNULL(A.refundAmount, 0)) "
    "ELSE 0 END) AS payout,"
    " TOTAL(CASE WHEN A.income = 1 AND A.noStatistics = 1 THEN MAX(0, A.amount - IFNULL(A.refundAmount, 0)) ELSE 0 "
    "END) AS noincome,"
    " TOTAL(CASE WHEN A.income = 2 AND A.noStatistics = 1 THEN MAX(0, A.amount - IFNULL(A.refundAmount, 0)) ELSE 0 "
    "END) AS nopayout,"
    " TOTAL(CASE WHEN IFNULL(A.tid, 0) NOT IN (506, 507) AND NOT (IFNULL(A.combine, '') <> '' AND INSTR(A.combine, "
    "',') = 0) THEN 1 ELSE 0 END) AS count,"
    " TOTAL(IFNULL(A.discount, 0)) AS discount,"
    " TOTAL(CASE WHEN A.tid = 507 THEN A.amount ELSE 0 END) AS baoxiao,"
    " TOTAL(CASE WHEN A.tid = 506 THEN A.amount ELSE 0 END) AS refund,"
    " TOTAL(CASE WHEN A.canReimbursement = 1 AND NOT (IFNULL(A.combine, '') <> '' AND INSTR(A.combine, ',') = 0) AND "
    "IFNULL(A.extend2, '') = ''"
    " THEN A.amount + CASE WHEN INSTR(IFNULL(A.combine, ''), ',') > 0"
    " THEN (SELECT TOTAL(C.amount) FROM bill_record AS C WHERE C.combine = CAST(A.rid AS TEXT) AND "
    PIMO_COUNTABLE_BILL_SQL("C") ") ELSE 0 END"
    " ELSE 0 END) AS nobaoxiao,"
    " TOTAL(CASE WHEN A.canReimbursement = 1 AND NOT (IFNULL(A.combine, '') <> '' AND INSTR(A.combine, ',') = 0) AND "
    "IFNULL(A.extend2, '') = ''"
    " THEN A.amount + CASE WHEN INSTR(IFNULL(A.combine, ''), ',') > 0"
    " THEN (SELECT TOTAL(C.amount) FROM bill_record AS C WHERE C.combine = CAST(A.rid AS TEXT) AND "
    PIMO_COUNTABLE_BILL_SQL("C") ") ELSE 0 END"
    " WHEN A.canReimbursement = 1 AND NOT (IFNULL(A.combine, '') <> '' AND INSTR(A.combine, ',') = 0) THEN MAX(0, "
    "A.amount - IFNULL(A.refundAmount, 0)) + CASE WHEN INSTR(IFNULL(A.combine, ''), ',') > 0"
    " THEN (SELECT TOTAL(MAX(0, C.amount - IFNULL(C.refundAmount, 0))) FROM bill_record AS C"
    " WHERE C.combine = CAST(A.rid AS TEXT) AND " PIMO_COUNTABLE_BILL_SQL("C") ") ELSE 0 END"
    " ELSE 0 END) AS nobaoxiaoNet");
// clang-format on

double analyseIncomeNumber(const SqlRow &row, const char *column)
{
    // A column without a finite number reads as 0, so one bad sum doesn't spoil the others.
    return row.optFiniteNumber(QString::fromLatin1(column)).value_or(0);
}

} // namespace

// Reads the columns by the aliases given in the select above; an alias changed there has to change
// here too, or its figure falls back to 0.
AnalyseIncomeFigures AnalyseIncomeFigures::fromRow(const SqlRow &row, bool netOfLinked)
{
    AnalyseIncomeFigures figures;
    figures.income = analyseIncomeNumber(row, "income");
    figures.payout = analyseIncomeNumber(row, "payout");
    figures.noincome = analyseIncomeNumber(row, "noincome");
    figures.nopayout = analyseIncomeNumber(row, "nopayout");
    // SQLite's TOTAL yields a floating-point value even for a sum of ones, hence the cast.
    figures.count = qint64(analyseIncomeNumber(row, "count"));
    figures.discount = analyseIncomeNumber(row, "discount");
    // Both sums come with every row and the setting only picks one. They differ for reimbursable
    // bills whose extend2 is filled: with amount 100 and refundAmount 30, nobaoxiao adds 0 and
    // nobaoxiaoNet adds 70. While extend2 is empty, both add the full 100.
    figures.nobaoxiao = analyseIncomeNumber(row, netOfLinked ? "nobaoxiaoNet" : "nobaoxiao");
    figures.baoxiao = analyseIncomeNumber(row, "baoxiao");
    figures.refund = analyseIncomeNumber(row, "refund");
    return figures;
}

const SqlFragment &AnalyseIncome::selectSql()
{
    return kAnalyseIncomeSelect;
}

// Both builders start with empty keys and a factory that returns no query; the real ones come from
// setInputs at the end.
AnalyseIncome::AnalyseIncome(const BillQueryFilter &filter, QWidget *parent)
    : QWidget(parent)
    , filter_(filter)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // A hidden view holding the live query; its builder takes the sums.
    query_ = new KeyedStreamBuilder<std::optional<SqlRow>>(
        {}, [] { return std::unique_ptr<WatchedQuery<std::optional<SqlRow>>>(); },
        [this](QWidget *, const AsyncSnapshot<std::optional<SqlRow>> &snapshot) -> QWidget * {
            // Until a result is there, the figures and the body stay as they are.
            if (!snapshot.hasData())
                return nullptr;
            const std::optional<SqlRow> &row = *snapshot.data;
            // A result without a row resets the figures, so sums of an earlier filter don't
            // linger.
            figures_ = row ? AnalyseIncomeFigures::fromRow(*row, netOfLinked_) : AnalyseIncomeFigures {};
            delivered_ = true;
            rebuild();
            return nullptr;
        },
        std::nullopt, this);
    query_->hide();
    leftOutQuery_ = new KeyedStreamBuilder<QList<qint64>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<qint64>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<qint64>> &snapshot) -> QWidget * {
            if (!snapshot.hasData())
                return nullptr;
            CountableAmount::logLeftOut(*snapshot.data, QStringLiteral("the analysis overview"));
            // The ids are logged at each delivery, but only their number is shown, so the body is
            // redrawn only when that number changes.
            if (leftOut_ != snapshot.data->size()) {
                leftOut_ = int(snapshot.data->size());
                rebuild();
            }
            return nullptr;
        },
        std::nullopt, this);
    leftOutQuery_->hide();
    // Has to follow the creation of both builders, since it calls them. The rebuild after it gives
    // the block a body before any sums have arrived.
    setInputs(filter_);
    rebuild();
}

// Stores the filter before handing over the queries, because their factories read filter_ through
// `this` when they run, not a copy taken here.
void AnalyseIncome::setInputs(const BillQueryFilter &filter)
{
    filter_ = filter;
    // The setting is read at each build of the block, as one of the keys.
    netOfLinked_ = KVManager::instance().read<bool>(QString::fromLatin1(kUnreimbursedNetKey)).value_or(false);
    // The SQL is the same for both values of the setting, but the row is turned into figures on
    // delivery. With the flag among the keys, a changed setting counts as a new input even under
    // the same filter.
    QVariantList keys {netOfLinked_};
    keys.append(AnalyseBase::filterKeys(filter_));
    query_->rebuild(keys, [this] {
        ++queriesMade_;
        return BillController::instance().queryAmounts(AnalyseBase::whereOf(filter_), selectSql());
    });
    // The setting is no key here, as the left-out ids depend on the filter alone.
    leftOutQuery_->rebuild(AnalyseBase::filterKeys(filter_), [this] {
        return BillController::instance().queryAmountsLeftOutStream(AnalyseBase::whereOf(filter_));
    });
}

AnalyseIncome::~AnalyseIncome() = default;

// Redraws from the members alone, so either callback may call it in any order. Deleting the old
// body also takes it out of the layout, and body_ is set again before the method returns.
void AnalyseIncome::rebuild()
{
    delete body_;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    column->addWidget(
        AnalyseBase::buildTitle(new ZyIconView(AppIcon::receipt, 18), translate(QStringLiteral("收支总览"))));

    // One flag serves all three items of the first row: with noincome 50 and nopayout 0, the
    // payout item also shows its second part, as zero.
    const bool showExcluded = !NumExtension::isZero(figures_.noincome) || !NumExtension::isZero(figures_.nopayout);
    const std::optional<QString> excludedTitle = showExcluded
        ? std::optional<QString>(QStringLiteral(" / ") + translate(QStringLiteral("不计")))
        : std::nullopt;
    const auto excluded = [showExcluded](double value) {
        return showExcluded ? std::optional<QString>(NumExtension::numCurrencyWithCode(value)) : std::nullopt;
    };
    // Works on a copy, so filter_ stays untouched by a press. Without an income value, the copy
    // keeps whatever the filter itself says.
    const auto openBills = [this](std::optional<qint64> income, bool chartIncomeList) {
        BillQueryFilter copy = filter_.copyWith({});
        if (income)
            copy.income = income;
        if (chartIncomeList)
            copy.chartIncomeList = true;
        BillListPage::show(this, copy);
    };

    auto *first = new QHBoxLayout;
    // The 2 matches the select, where income = 2 marks the bills summed as payout.
    first->addWidget(AnalyseBase::buildItem(
        translate(QStringLiteral("支出")), NumExtension::numCurrencyWithCode(figures_.payout),
        [openBills] { openBills(2, false); }, excludedTitle, excluded(figures_.nopayout)));
    // Asking for income = 1 would miss part of this sum: a bill with income = 2 and a filled
    // extend2 adds what came back beyond its amount, so 100 with a refundAmount of 130 adds 30.
    // Hence the separate flag.
    first->addWidget(AnalyseBase::buildItem(
        translate(QStringLiteral("收入")), NumExtension::numCurrencyWithCode(figures_.income),
        [openBills] { openBills(std::nullopt, true); }, excludedTitle, excluded(figures_.noincome)));
    // May go below zero: income 500 and payout 800 give -300. The excluded part is balanced the
    // same way.
    first->addWidget(AnalyseBase::buildItem(
        translate(QStringLiteral("结余")), NumExtension::numCurrencyWithCode(figures_.income - figures_.payout),
        [openBills] { openBills(std::nullopt, false); }, excludedTitle,
        excluded(figures_.noincome - figures_.nopayout)));
    column->addLayout(first);
    column->addSpacing(15);

    auto *second = new QHBoxLayout;
    // The second parts of this item and the next are shown even at zero, unlike those of the first
    // row, and neither item has a press action.
    second->addWidget(AnalyseBase::buildItem(
        translate(QStringLiteral("优惠")), NumExtension::numCurrencyWithCode(figures_.discount), {},
        QStringLiteral(" / ") + translate(QStringLiteral("退款")), NumExtension::numCurrencyWithCode(figures_.refund)));
    second->addWidget(AnalyseBase::buildItem(translate(QStringLiteral("未报销")),
                                             NumExtension::numCurrencyWithCode(figures_.nobaoxiao), {},
                                             QStringLiteral(" / ") + translate(QStringLiteral("已报销")),
                                             NumExtension::numCurrencyWithCode(figures_.baoxiao)));
    // A combined group counts once: its head, with a comma in combine, is counted, while children
    // holding just the head's rid are not. Bills with tid 506 or 507 aren't counted either.
    second->addWidget(AnalyseBase::buildItem(translate(QStringLiteral("总笔数")), QString::number(figures_.count),
                                             [openBills] { openBills(std::nullopt, false); }));
    column->addLayout(second);
    if (leftOut_ > 0) {
        auto *note = new LeftOutNote(content);
        note->setCount(leftOut_);
        column->addSpacing(8);
        column->addWidget(note);
    }
    column->addSpacing(12);

    body_ = AnalyseBase::buildBox(content, QMargins(0, 8, 0, 8));
    layout_->addWidget(body_);
}
