/*
 * Shows a mortgage's periods as a timeline, either the coming ones as a plan or the booked ones as
 * a record that can be adjusted. The page works on its own copy in installment_, and redraw()
 * rebuilds its content from that copy and adjustMode_. A tap in adjust mode runs onAdjust, which
 * turns a choice and a number into a changed entry; onAjustLogChanged passes it to
 * RecycleController and reloads the stored plan. Period amounts take a shorter way through
 * setInstallmentComponent. Dialogs are awaited and the page may be gone when they return, so the
 * coroutines hold a QPointer to it.
 */
#include "features/functions/installment/installment_repayment_page.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "features/functions/installment/installment_component_sheets.h"
#include "features/functions/installment/installment_parts.h"
#include "features/functions/installment/installment_progress.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/period_timeline.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The fields of an adjustment entry in the order its chips show them.
enum class MortgageLogField { amount, gjj, rate, gjjRate, periods, gjjPeriods };

// The order here is what links a chip to its field: ajuestLogChips adds one chip per item of this
// list and removeChip looks the chip's index up in it. An entry with rate and periods set gives
// chip 0 for the rate and chip 1 for the periods.
QList<MortgageLogField> mortgageLogFields(const MortgageAdjuestLog &log)
{
    QList<MortgageLogField> fields;
    if (log.amount)
        fields << MortgageLogField::amount;
    if (log.gjj)
        fields << MortgageLogField::gjj;
    if (log.rate)
        fields << MortgageLogField::rate;
    if (log.gjjRate)
        fields << MortgageLogField::gjjRate;
    if (log.periods)
        fields << MortgageLogField::periods;
    if (log.gjjPeriods)
        fields << MortgageLogField::gjjPeriods;
    return fields;
}

void clearMortgageLogField(MortgageAdjuestLog &log, MortgageLogField field)
{
    switch (field) {
    case MortgageLogField::amount: log.amount.reset(); break;
    case MortgageLogField::gjj: log.gjj.reset(); break;
    case MortgageLogField::rate: log.rate.reset(); break;
    case MortgageLogField::gjjRate: log.gjjRate.reset(); break;
    case MortgageLogField::periods: log.periods.reset(); break;
    case MortgageLogField::gjjPeriods: log.gjjPeriods.reset(); break;
    }
}

QString mortgagePlainMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value, std::nullopt);
}

double mortgageStoredInterest(const InstallmentBean &plan)
{
    double sum = 0;
    for (const InstallmentComponent &component : plan.components.value_or(QList<InstallmentComponent>()))
        sum += component.interest;
    return sum;
}

} // namespace

// Takes a copy of the plan, which is replaced as a whole after a save. content_ has to exist
// before redraw(), which fills it.
InstallmentRepaymentPage::InstallmentRepaymentPage(InstallmentBean plan, bool planForm, QWidget *parent)
    : QWidget(parent)
    , installment_(InstallmentCalculator::copy(plan))
    , planForm_(planForm)
{
    setObjectName(QStringLiteral("installmentRepaymentPage"));
    auto *column = bareColumn(this);
    auto *body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(8, 8, 8, 10);
    content_->setSpacing(8);
    column->addWidget(new FittedScrollArea(body), 1);
    redraw();
}

InstallmentRepaymentPage::~InstallmentRepaymentPage() = default;

// The number beside each text is what the action sheet returns and what the choice functions below
// switch on. Type 2 offers both loans separately, type 1 maps the plain wording to the fund
// fields, and other types map it to the commercial ones.
QList<std::pair<QString, int>> InstallmentRepaymentPage::adjustChoices(int loanType)
{
    if (loanType == 2)
        return {{QStringLiteral("商业贷款提前还款"), commercialPrepay}, {QStringLiteral("公积金提前还款"), fundPrepay},
                {QStringLiteral("商业贷款期数"), commercialTerm},     {QStringLiteral("公积金贷款期数"), fundTerm},
                {QStringLiteral("商业贷款利率"), commercialRate},     {QStringLiteral("公积金贷款利率"), fundRate},
                {QStringLiteral("本金/利息"), amounts}};
    const bool fund = loanType == 1;
    return {{QStringLiteral("提前还款"), fund ? fundPrepay : commercialPrepay},
            {QStringLiteral("贷款期数"), fund ? fundTerm : commercialTerm},
            {QStringLiteral("贷款利率"), fund ? fundRate : commercialRate},
            {QStringLiteral("本金/利息"), amounts}};
}

// Titles name the loan only when there are two to tell apart. amounts has no title here because it
// opens its own sheet and not the number dialog.
QString InstallmentRepaymentPage::choiceTitle(int loanType, int choice)
{
    const bool combined = loanType == 2;
    switch (choice) {
    case commercialPrepay:
        return combined ? QStringLiteral("商业贷款提前还款金额") : QStringLiteral("提前还款金额");
    case fundPrepay:
        return combined ? QStringLiteral("公积金提前还款金额") : QStringLiteral("提前还款金额");
    case commercialTerm:
        return combined ? QStringLiteral("商业贷款期数") : QStringLiteral("贷款期数");
    case fundTerm:
        return combined ? QStringLiteral("公积金贷款期数") : QStringLiteral("贷款期数");
    case commercialRate:
        return combined ? QStringLiteral("商业贷款利率") : QStringLiteral("贷款利率");
    case fundRate:
        return combined ? QStringLiteral("公积金贷款利率") : QStringLiteral("贷款利率");
    default:
        return {};
    }
}

QString InstallmentRepaymentPage::choiceHint(int choice)
{
    switch (choice) {
    case commercialPrepay:
    case fundPrepay:
        return QStringLiteral("如100万，请输入100");
    case commercialTerm:
    case fundTerm:
        return QStringLiteral("数值范围(1 ～ 600)");
    case commercialRate:
    case fundRate:
        return QStringLiteral("数值范围 （0～100）");
    default:
        return {};
    }
}

// Gives the number dialog its starting value in the unit the user types, the reverse of
// applyChoice: a stored prepayment of 500000 becomes 50. A field not set yet gives no value.
std::optional<double> InstallmentRepaymentPage::choiceDefault(const MortgageAdjuestLog &entry, int choice)
{
    const auto tenThousands = [](const std::optional<double> &amount) -> std::optional<double> {
        if (!amount)
            return std::nullopt;
        return *amount / 10000.0;
    };
    const auto term = [](const std::optional<int> &periods) -> std::optional<double> {
        if (!periods)
            return std::nullopt;
        return double(*periods);
    };
    switch (choice) {
    case commercialPrepay: return tenThousands(entry.amount);
    case fundPrepay: return tenThousands(entry.gjj);
    case commercialTerm: return term(entry.periods);
    case fundTerm: return term(entry.gjjPeriods);
    case commercialRate: return entry.rate;
    case fundRate: return entry.gjjRate;
    default: return std::nullopt;
    }
}

// Checks a typed value and returns either the entry with one field changed or an untranslated
// refusal text. Nothing is stored: entry is a copy, the plan is only read, and the entry's other
// fields pass through as they came.
std::variant<MortgageAdjuestLog, QString> InstallmentRepaymentPage::applyChoice(const InstallmentBean &plan,
                                                                                MortgageAdjuestLog entry, int choice,
                                                                                double value)
{
    const int k = entry.period;
    switch (choice) {
    case commercialPrepay:
    case fundPrepay: {
        // The finite test is needed since NaN would pass both comparisons. Anything below 1e-10
        // counts as zero and is refused.
        if (!std::isfinite(value) || value < 1e-10)
            return QStringLiteral("请输入有效金额");
        const double x = value * 10000.0;
        const bool fund = choice == fundPrepay;
        // The principal still open at period k, taken separately for each loan; the fund loan's
        // principal is held in plan.interest. With 300000 left, typing 30 gives x = 300000 and
        // passes, while 30.1 gives 301000 and is refused.
        const double left = fund ? plan.interest.value_or(0.0) - plan.getMortgageGjjPaidAmountByPeriod(k)
                                 : plan.amount - plan.getMortgagePaidAmountByPeriod(k);
        // Equal to what is left is allowed; the product may carry a last bit.
        if (x - left > 1e-6)
            return QStringLiteral("提前还款金额不能大于剩余还款本金");
        (fund ? entry.gjj : entry.amount) = x;
        return entry;
    }
    case commercialTerm:
    case fundTerm: {
        if (!std::isfinite(value) || value < 1 || value > InstallmentBean::kMaxPeriods)
            return QStringLiteral("分期数范围为 1 ～ 600");
        // Fractions are cut off, so 240.9 becomes 240. The new term has to reach past the entry's
        // own period: at period 24 a term of 24 is refused and 25 is accepted.
        const int n = int(std::trunc(value));
        if (n <= k)
            return QStringLiteral("调整后的贷款期数不能小于当前期数");
        (choice == fundTerm ? entry.gjjPeriods : entry.periods) = n;
        return entry;
    }
    case commercialRate:
    case fundRate:
        if (!std::isfinite(value) || value < 1e-10 || value > 100)
            return QStringLiteral("请输入有效利率（0~100）");
        (choice == fundRate ? entry.gjjRate : entry.rate) = value;
        return entry;
    default:
        return entry;
    }
}

// Type 2 wording names the loan a change belongs to; otherwise both loans share one wording. The
// dereferences hold because mortgageLogFields lists a field only when it has a value.
QStringList InstallmentRepaymentPage::ajuestLogChips(const MortgageAdjuestLog &log, const InstallmentBean &plan)
{
    const bool combined = plan.mortgage().type == 2;
    const auto pick = [combined](const QString &both, const QString &single) {
        return translate(combined ? both : single);
    };
    const auto rate = [](double value) { return NumExtension::toStringAsFixedWithoutZero(value, 2); };
    QStringList chips;
    for (const MortgageLogField field : mortgageLogFields(log)) {
        switch (field) {
        case MortgageLogField::amount:
            chips << pick(QStringLiteral("商业提前还款"), QStringLiteral("提前还款")) + QLatin1Char(' ') + mortgagePlainMoney(*log.amount);
            break;
        case MortgageLogField::gjj:
            chips << pick(QStringLiteral("公积金提前还款"), QStringLiteral("提前还款")) + QLatin1Char(' ') + mortgagePlainMoney(*log.gjj);
            break;
        case MortgageLogField::rate:
            chips << translateArgs(combined ? QStringLiteral("商业利率变更为 %s%") : QStringLiteral("利率更变为 %s%"),
                                   {rate(*log.rate)});
            break;
        case MortgageLogField::gjjRate:
            chips << translateArgs(combined ? QStringLiteral("公积金利率变更为 %s%") : QStringLiteral("利率更变为 %s%"),
                                   {rate(*log.gjjRate)});
            break;
        case MortgageLogField::periods:
            chips << translateArgs(combined ? QStringLiteral("商业贷款期数变更为 %s期")
                                            : QStringLiteral("贷款期数更变为 %s期"),
                                   {QString::number(*log.periods)});
            break;
        case MortgageLogField::gjjPeriods:
            chips << translateArgs(combined ? QStringLiteral("公积金贷款期数变更为 %s期")
                                            : QStringLiteral("贷款期数更变为 %s期"),
                                   {QString::number(*log.gjjPeriods)});
            break;
        }
    }
    return chips;
}

std::optional<MortgageAdjuestLog> InstallmentRepaymentPage::storedLog(int period) const
{
    for (const MortgageAdjuestLog &log : installment_.mortgage().adjuestLogs.value_or(QList<MortgageAdjuestLog>())) {
        if (log.period == period)
            return log;
    }
    return std::nullopt;
}

// The result is also the map from row index to period. With 3 of 12 booked the plan form lists 4
// to 12 upwards and the record 3, 2, 1, newest first; nothing booked leaves the record empty.
QList<int> InstallmentRepaymentPage::periods() const
{
    const int paid = installment_.paidPeriod();
    QList<int> shown;
    if (planForm_) {
        const int last = std::min(installment_.realPeriods(), InstallmentBean::kMaxPeriods);
        for (int period = paid + 1; period <= last; ++period)
            shown << period;
    } else {
        for (int period = paid; period >= 1; --period)
            shown << period;
    }
    return shown;
}

// Each text starts with one figure, followed after a line break by the split of a combined loan;
// headerCard relies on that break. The fund share comes from the plan's interest and paidInterest,
// which hold principal here, so the interest paid is summed from the stored components instead.
QList<std::pair<QString, QString>> InstallmentRepaymentPage::headerColumns() const
{
    const InstallmentBean &plan = installment_;
    const bool combined = plan.mortgage().type == 2;
    const auto split = [combined](double commercial, double fund) {
        if (!combined)
            return QString();
        return QLatin1Char('\n')
               + translateArgs(QStringLiteral("商业%s\n公积金%s"),
                               {mortgagePlainMoney(commercial), mortgagePlainMoney(fund)});
    };
    const double fund = plan.interest.value_or(0.0);
    const int paid = plan.paidPeriod();
    const auto periodsText = [](int count) {
        return translateArgs(QStringLiteral("%s期"), {QString::number(count)});
    };
    if (planForm_) {
        const int left = std::max(0, std::min(plan.realPeriods(), InstallmentBean::kMaxPeriods) - paid);
        return {{translate(QStringLiteral("剩余本金")),
                 mortgagePlainMoney(plan.remainTotal())
                     + split(plan.amount - plan.paidAmount, fund - plan.paidInterest)},
                {translate(QStringLiteral("剩余期数")), periodsText(left)}};
    }
    return {{translate(QStringLiteral("已还本金")),
             mortgagePlainMoney(plan.paidAmount + plan.paidInterest) + split(plan.paidAmount, plan.paidInterest)},
            {translate(QStringLiteral("已付利息")), mortgagePlainMoney(mortgageStoredInterest(plan))},
            {translate(QStringLiteral("已还期数")), periodsText(paid)}};
}

QWidget *InstallmentRepaymentPage::headerCard()
{
    auto *inner = new QWidget;
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(8);
    for (const auto &[title, text] : headerColumns()) {
        auto *block = new QWidget;
        auto *rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        // The first line becomes the large figure and the lines after it, if there are any, the
        // small split below.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QLabel *heading = PageKit::text(title, PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
        QLabel *amount = PageKit::text(
            lines.value(0),
            PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87});
        heading->setAlignment(Qt::AlignHCenter);
        amount->setAlignment(Qt::AlignHCenter);
        rows->addWidget(heading);
        rows->addWidget(amount);
        if (lines.size() > 1) {
            QLabel *parts = PageKit::text(lines.mid(1).join(QLatin1Char('\n')),
                                          PageKit::TextLook {.size = 11, .color = ZyContextExtensions::color54});
            parts->setAlignment(Qt::AlignHCenter);
            rows->addWidget(parts);
        }
        rows->addStretch(1);
        block->setAccessibleName(title + QLatin1Char(' ') + lines.join(QLatin1Char(' ')));
        line->addWidget(block, 1);
    }
    auto *card = new ZyCard(inner);
    card->setObjectName(QStringLiteral("repaymentHeader"));
    return card;
}

// Rebuilds the page from scratch. list_ is reset together with the old widgets so that it doesn't
// point at a removed list until the new one is set.
void InstallmentRepaymentPage::redraw()
{
    PageKit::clearLayout(content_);
    list_ = nullptr;
    if (!planForm_) {
        TipViewOptions tip;
        tip.dismissKey = QStringLiteral("repayment_page");
        auto *band = new TipView(
            translate(QStringLiteral("提前还款、利率调整、利息微调，点击右上角点分期进行修改；\n提前还款金额将计入调整的那一期；\nLPR利率每年调整，请按实际在对应分期中修改利率，否则之后生成的分期金额与实际有偏差；")),
            tip);
        band->setObjectName(QStringLiteral("repaymentTip"));
        content_->addWidget(band);
    }
    content_->addWidget(headerCard());

    const QList<int> shown = periods();
    list_ = new PeriodTimelineView;
    list_->setObjectName(planForm_ ? QStringLiteral("mortgagePlanList") : QStringLiteral("mortgageRecordList"));
    // The row callbacks may run after this function has returned, so they hold copies of the plan,
    // the periods and the entries and not references to locals.
    const InstallmentBean plan = installment_;
    QHash<int, MortgageAdjuestLog> logs;
    for (const MortgageAdjuestLog &log : plan.mortgage().adjuestLogs.value_or(QList<MortgageAdjuestLog>()))
        logs.insert(log.period, log);
    list_->setRows(
        int(shown.size()),
        [plan, shown, logs](int index) {
            const int period = shown.at(index);
            PeriodTimelineRow row = installmentTimelineRow(plan, installmentPeriodComponent(plan, period));
            if (logs.contains(period))
                row.chips = ajuestLogChips(logs.value(period), plan);
            return row;
        },
        [shown, logs](int index) {
            // An entry whose fields have all been cleared counts like no entry, in line with its
            // chips, which would be empty too.
            const auto found = logs.constFind(shown.at(index));
            return found != logs.constEnd() && !mortgageLogFields(*found).isEmpty();
        });
    // The list is new on each redraw, so it has to be given the page's mode again.
    list_->setEditMode(adjustMode_);
    QPointer<InstallmentRepaymentPage> self(this);
    // Rows are addressed by index, and shown is the list they were built from, while the amounts
    // are read from installment_ at the time of the tap. The task isn't awaited but still runs, as
    // QCoro starts a task at once.
    connect(list_, &PeriodTimelineView::totalActivated, this, [self, shown](int index) {
        if (self && self->adjustMode_)
            self->onAdjust(installmentPeriodComponent(self->installment_, shown.at(index)));
    });
    connect(list_, &PeriodTimelineView::breakdownActivated, this, [self, shown](int index) {
        if (!self)
            return;
        // In adjust mode a breakdown opens the same choices as the total; otherwise it opens the
        // period's bill, and nothing happens when the id is 0.
        if (self->adjustMode_) {
            self->onAdjust(installmentPeriodComponent(self->installment_, shown.at(index)));
            return;
        }
        if (const qint64 rid = installmentPeriodBillId(self->installment_, shown.at(index)); rid > 0)
            BillDetailSheet::show(self, rid, false);
    });
    connect(list_, &PeriodTimelineView::chipRemoved, this, [self, shown](int index, int chip) {
        if (self)
            self->removeChip(shown.at(index), chip);
    });
    auto *holder = new QWidget;
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->addWidget(list_);
    auto *card = new ZyCard(holder);
    card->setObjectName(QStringLiteral("repaymentPeriods"));
    card->setVisible(!shown.isEmpty());
    content_->addWidget(card);
    content_->addStretch(1);
}

// Keeps the present copy when the plan has no id or the controller returns no stored plan for it.
void InstallmentRepaymentPage::reload()
{
    if (!installment_.insId)
        return;
    if (std::optional<InstallmentBean> stored = RecycleController::instance().installmentNow(*installment_.insId))
        installment_ = InstallmentCalculator::copy(*stored);
}

// The plan form has no adjust mode. Elsewhere the redraw passes the new mode on to the list.
void InstallmentRepaymentPage::toggleAdjust()
{
    if (planForm_)
        return;
    adjustMode_ = !adjustMode_;
    redraw();
}

// Turns the chip's position back into a field of the stored entry, clears that field and saves the
// rest through the same path as a typed change, including its question about later bills. A
// position outside the fields is ignored.
void InstallmentRepaymentPage::removeChip(int period, int chip)
{
    if (!adjustMode_)
        return;
    const std::optional<MortgageAdjuestLog> stored = storedLog(period);
    if (!stored)
        return;
    const QList<MortgageLogField> fields = mortgageLogFields(*stored);
    if (chip < 0 || chip >= fields.size())
        return;
    MortgageAdjuestLog changed = *stored;
    clearMortgageLogField(changed, fields.at(chip));
    onAjustLogChanged(changed);
}

// Asks what to change for one period, then for the new value, and hands the result on. component
// is taken by value because the coroutine goes on after the caller's temporary is gone.
QCoro::Task<> InstallmentRepaymentPage::onAdjust(InstallmentComponent component)
{
    // The page can be closed while a dialog is open, so self is tested after each wait before a
    // member is used again.
    QPointer<InstallmentRepaymentPage> self(this);
    const int k = component.peroid;
    const int loanType = installment_.mortgage().type;
    QList<ActionSheetItem> items;
    for (const auto &[text, value] : adjustChoices(loanType))
        items << ActionSheetItem {translate(text), value};
    const std::optional<int> choice
        = co_await showActionSheetDialog(translateArgs(QStringLiteral("第 %s 期"), {QString::number(k)}), items);
    if (!self || !choice)
        co_return;
    // Starting from the stored entry keeps its other changes: a period with a new rate still has
    // it after a term is added.
    MortgageAdjuestLog entry = storedLog(k).value_or(MortgageAdjuestLog {.period = k});
    entry.period = k;

    if (*choice == amounts) {
        // A reset from here would have nothing to go back to.
        const std::optional<InstallmentSheetAnswer> answer
            = co_await InstallmentComponentSheet::show(this, component, false, installment_.mortgage());
        if (!self || !answer || answer->reset)
            co_return;
        // The sheet's answer is saved at once with no question about later bills, and the page
        // goes on with a copy of what the controller returned. An AppException carries a text for
        // the user, while other errors are logged and get a general one.
        try {
            InstallmentComponent chosen = answer->component;
            chosen.peroid = k;
            const InstallmentBean stored = RecycleController::instance().setInstallmentComponent(installment_, chosen);
            installment_ = InstallmentCalculator::copy(stored);
            redraw();
            showToast(translateArgs(QStringLiteral("已调整第%s期的还款金额"), {QString::number(k)}));
        } catch (const AppException &error) {
            showToast(translate(error.message()));
        } catch (const std::exception &error) {
            logError(QStringLiteral("mortgage period amounts"), error);
            showToast(translate(QStringLiteral("保存失败")));
        }
        co_return;
    }

    NumberDialogRequest request;
    request.title = translate(choiceTitle(loanType, *choice));
    request.placeholder = translate(choiceHint(*choice));
    request.def = choiceDefault(entry, *choice);
    // Terms are whole periods. A prepayment is typed in ten thousands, so four decimals reach down
    // to 0.0001 × 10000 = 1.
    request.digit = (*choice == commercialTerm || *choice == fundTerm) ? 0 : 4;
    const std::optional<double> value = co_await showNumberDialog(request);
    if (!self || !value)
        co_return;
    const std::variant<MortgageAdjuestLog, QString> applied = applyChoice(installment_, entry, *choice, *value);
    if (const QString *refusal = std::get_if<QString>(&applied)) {
        showToast(translate(*refusal));
        co_return;
    }
    co_await onAjustLogChanged(std::get<MortgageAdjuestLog>(applied));
}

// Saves one period's entry and redraws from the stored plan. Both a typed value and a removed chip
// end up here.
QCoro::Task<> InstallmentRepaymentPage::onAjustLogChanged(MortgageAdjuestLog entry)
{
    QPointer<InstallmentRepaymentPage> self(this);
    // The former entry serves twice: an equal one means there is nothing to do, and otherwise it
    // goes to mortgageAdjust beside the new one.
    const std::optional<MortgageAdjuestLog> stored = storedLog(entry.period);
    if (stored && *stored == entry)
        co_return;
    // Asked only when periods after the entry's own are booked: with 10 booked, period 8 asks and
    // period 10 does not. A dialog that returns no answer counts as cancelled.
    if (entry.period < installment_.paidPeriod()) {
        const std::optional<bool> answer = co_await showConfirmDialog(
            translate(QStringLiteral("提示")),
            translateArgs(QStringLiteral("%s期之后已生成的账单将会被删除，并按现有本金、利率和期数重新生成，是否继续？"),
                          {QString::number(entry.period)}),
            translate(QStringLiteral("继续")), translate(QStringLiteral("取消")));
        if (!self)
            co_return;
        if (!answer || !*answer) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
    }
    // The indicator is hidden by hand on success and in both handlers, so it is gone before a
    // toast or the redraw appears.
    LoadingGuard loading;
    try {
        co_await RecycleController::instance().mortgageAdjust(installment_, entry, stored);
        loading.hide();
    } catch (const AppException &error) {
        loading.hide();
        showToast(translate(error.message()));
    } catch (const std::exception &error) {
        loading.hide();
        logError(QStringLiteral("mortgage adjustment"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    // What the engine stored, also after a failure part of the way.
    if (self) {
        reload();
        redraw();
    }
}

// Opens the page in a dialog over the navigator's global widget if there is one, else over
// context; with neither it does nothing. Only the record form gets the adjust button.
QCoro::Task<> InstallmentRepaymentPage::show(QWidget *context, InstallmentBean plan, bool planForm)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return;
    auto *page = new InstallmentRepaymentPage(std::move(plan), planForm);
    ZyDialogOptions options;
    options.title = translate(planForm ? QStringLiteral("还款计划") : QStringLiteral("还款记录"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    if (!planForm) {
        ZyIconButtonOptions look;
        look.iconSize = 22;
        look.key = QStringLiteral("repaymentAdjustToggle");
        // The button is handed to the dialog and not to the page, so it holds a weak pointer and
        // does nothing once the page is gone.
        QPointer<InstallmentRepaymentPage> target(page);
        auto *toggle = new ZyIconButton(
            AppIcon::edit,
            [target] {
                if (target)
                    target->toggleAdjust();
            },
            look);
        toggle->setAccessibleName(translate(QStringLiteral("调整")));
        options.actions.append(toggle);
    }
    co_await showZyDialog(over, page, options);
}
