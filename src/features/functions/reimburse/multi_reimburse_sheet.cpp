/*
 * Shows a small form for paying back several bills at once and writes the result through
 * ReimburseController. The tap coroutines feed the setters, which store one value and call
 * refreshRows() to redraw the rows. onConfirm() asks, reloads the bills with loadBills(), lets
 * plan() refuse or spread the amount, and then writes. Success posts an EventBill and closes with
 * true, the value that show() hands to its caller. Each coroutine that works on the sheet holds a
 * QPointer to it, since it can be deleted while a dialog is awaited.
 */
#include "features/functions/reimburse/multi_reimburse_sheet.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/bill_controller.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The row is created without a parent; adding it to the sheet's layout is what gives it an owner.
QPushButton *multiReimburseRow(const QString &name)
{
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setFlat(true);
    row->setFocusPolicy(Qt::StrongFocus);
    row->setMinimumHeight(44);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 0 12px;"));
    return row;
}

} // namespace

// received_ reads inputs_ because the parameter has been moved from by then; this relies on
// inputs_ being declared ahead of received_. The constructor also queries the bills, through
// loadBills().
MultiReimburseSheet::MultiReimburseSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , received_(inputs_.amount)
    , date_(Clock::now())
{
    setObjectName(QStringLiteral("multiReimburseSheet"));
    // The shares are in the bills' own currency: the amount shows the
    // currency the bills share, the base currency only when they differ.
    QSet<QString> codes;
    // These rows serve the currency code alone and are not kept. onConfirm() loads the bills
    // again, so it writes from their state at that moment.
    for (const BillBean &bill : loadBills(inputs_))
        codes.insert(bill.currencyCodeOrBaseCode());
    // With no bills, or with several codes, currencyCode_ stays empty, and refreshRows() then
    // passes no code to the formatter.
    if (codes.size() == 1)
        currencyCode_ = *codes.cbegin();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto *title = new QLabel(translate(inputs_.group ? QStringLiteral("领款报销") : QStringLiteral("批量报销")));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    amountRow_ = multiReimburseRow(QStringLiteral("reimburseAmountRow"));
    amountHint_ = new QLabel;
    amountHint_->setObjectName(QStringLiteral("reimburseAmountHint"));
    amountHint_->setStyleSheet(QStringLiteral("color: grey; font-size: 11px; padding: 0 12px;"));
    dateRow_ = multiReimburseRow(QStringLiteral("reimburseDateRow"));
    accountRow_ = multiReimburseRow(QStringLiteral("reimburseAccountRow"));
    layout->addWidget(amountRow_);
    layout->addWidget(amountHint_);
    layout->addWidget(dateRow_);
    layout->addWidget(accountRow_);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(translate(QStringLiteral("取 消")));
    cancel->setObjectName(QStringLiteral("reimburseCancel"));
    auto *confirm = new QPushButton(translate(QStringLiteral("确 认")));
    confirm->setObjectName(QStringLiteral("reimburseConfirm"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(amountRow_, &QPushButton::clicked, this, [this] { onAmountTap(); });
    connect(dateRow_, &QPushButton::clicked, this, [this] { onDateTap(); });
    connect(accountRow_, &QPushButton::clicked, this, [this] { onAccountTap(); });
    // Cancel closes without a value, so show() returns none.
    connect(cancel, &QPushButton::clicked, this, [this] { closeZyDialog(this); });
    connect(confirm, &QPushButton::clicked, this, [this] { onConfirm(); });
    setMinimumWidth(360);
    // Has to come after the rows and the hint label are created, because refreshRows() writes to
    // them without a null check.
    refreshRows();
}

void MultiReimburseSheet::refreshRows()
{
    const std::optional<QString> code =
        currencyCode_.isEmpty() ? std::nullopt : std::optional<QString>(currencyCode_);
    amountRow_->setText(translate(QStringLiteral("报销金额")) + QStringLiteral("    ") +
                        NumExtension::numCurrencyWithCode(received_, code, true));
    // The comparison is with the amount the sheet was opened with. Opened with 100, a received 120
    // gives +20, the hint about the excess and the income colour; 80 gives -20, the other hint and
    // the payout colour.
    const double difference = received_ - inputs_.amount;
    QString colour;
    if (NumExtension::isZero(difference)) {
        amountHint_->clear();
        amountHint_->hide();
    } else {
        amountHint_->setText(translate(difference > 0 ? QStringLiteral("超出部分将按照原账单金额比例分摊")
                                                      : QStringLiteral("将按原账单报销金额比例分摊报销金额")));
        amountHint_->show();
        const std::optional<QColor> shown =
            difference > 0 ? DataCenter::instance().incomeColor() : DataCenter::instance().payoutColor();
        // A colour may be unset; the empty string then leaves the row in its default text colour.
        colour = shown ? shown->name() : QString();
    }
    // setStyleSheet() replaces the previous sheet, so alignment and padding are repeated here, and
    // the colour of an earlier difference disappears once the amounts match again.
    amountRow_->setStyleSheet(QStringLiteral("text-align: left; padding: 0 12px; font-weight: bold;") +
                              (colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour)));
    dateRow_->setText(translate(QStringLiteral("日期")) + QStringLiteral("    ") + formatDate(date_));
    accountRow_->setText(translate(QStringLiteral("入账账户")) + QStringLiteral("    ") +
                         (account_ ? CashDates::nameDesc(*account_) : translate(QStringLiteral("不选择"))));
}

void MultiReimburseSheet::setReceived(double value)
{
    received_ = value;
    refreshRows();
}

void MultiReimburseSheet::setDate(const QDateTime &date)
{
    date_ = date;
    refreshRows();
}

void MultiReimburseSheet::setAccount(const std::optional<CashBean> &cash)
{
    // An account without a cid is stored as none, so whenever account_ is set it has a cid to pass
    // on to the write.
    account_ = cash && cash->cid ? cash : std::nullopt;
    refreshRows();
}

QCoro::Task<> MultiReimburseSheet::onAmountTap()
{
    QPointer<MultiReimburseSheet> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("报销金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    request.def = received_;
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self && value)
        setReceived(*value);
}

QCoro::Task<> MultiReimburseSheet::onDateTap()
{
    QPointer<MultiReimburseSheet> self(this);
    const std::optional<QDateTime> date = co_await DatePickerSheet::show(this, date_, true, true);
    if (self && date)
        setDate(*date);
}

QCoro::Task<> MultiReimburseSheet::onAccountTap()
{
    QPointer<MultiReimburseSheet> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.mustChoose = false;
    inputs.bid = inputs_.bookId.value_or(0);
    inputs.noCreate = true;
    inputs.localOnly = true;
    const std::optional<CashBean> cash = co_await CashChooseSheet::show(this, inputs);
    // No answer keeps the present account; an answer without a cid clears it through setAccount().
    if (self && cash)
        setAccount(cash);
}

// Selects by project when a group is given and by id otherwise, so billIds is ignored for a group.
// A group without a cmgid and an empty id list both give an empty result before a query is made.
QList<BillBean> MultiReimburseSheet::loadBills(const Inputs &inputs)
{
    BillQuery query;
    query.loadAll = true;
    query.where.excludeSubCombine = true;
    if (inputs.group) {
        if (!inputs.group->bean.cmgid)
            return {};
        query.where.income = BillKind::expense;
        query.where.extCondition.append(SqlFragment("A.reimburseGroup = ?", {*inputs.group->bean.cmgid}));
    } else {
        if (inputs.billIds.isEmpty())
            return {};
        query.where.rids = inputs.billIds;
    }
    return BillController::instance().queryBills(query);
}

// Static and free of widgets, so it can run apart from an open sheet. On a refusal bills and
// shares stay empty, so the caller must look at refusal first. With currencyEnable false the codes
// are not compared at all.
ReimburseBatchPlan MultiReimburseSheet::plan(QList<BillBean> bills, double received, bool currencyEnable)
{
    ReimburseBatchPlan result;
    if (currencyEnable) {
        QSet<QString> codes;
        for (const BillBean &bill : bills)
            codes.insert(bill.currencyCodeOrBaseCode());
        if (codes.size() > 1) {
            result.refusal = QStringLiteral("包含多个币种账单，请单条进行报销");
            return result;
        }
    }
    result.shares = ReimburseController::spreadShares(bills, received);
    result.bills = bills;
    return result;
}

QCoro::Task<> MultiReimburseSheet::onConfirm()
{
    QPointer<MultiReimburseSheet> self(this);
    // An account with cid 0 gets the same question as no account.
    const QString question =
        account_ && account_->cid.value_or(0) != 0
            ? translateArgs(QStringLiteral("确定要将报销账单入账到账户 [%s] 吗？"), {account_->name})
            : translate(QStringLiteral("确定不选择账户而直接完成报销吗？"));
    const std::optional<bool> answer = co_await showAlertDialog(translate(QStringLiteral("报销")), question);
    // Comparing with true ends the run both for a No and for a question that was dismissed without
    // an answer.
    if (!self || answer != true)
        co_return;
    // The guard is hidden by hand on each way out below, before a toast appears or the sheet
    // closes.
    LoadingGuard loading;
    const QList<BillBean> bills = loadBills(inputs_);
    // Nothing is written when no bill is found any more; the sheet stays open.
    if (bills.isEmpty()) {
        loading.hide();
        co_return;
    }
    const ReimburseBatchPlan planned = plan(bills, received_, coreSettings().currencyEnable());
    if (planned.refusal) {
        loading.hide();
        showToast(translate(*planned.refusal));
        co_return;
    }
    double total = 0;
    for (const BillBean &bill : bills)
        total += bill.realAmount();
    // Decides only which text a general failure shows. With bills of 60 and 40, a received 100 is
    // even and shows the error's own text; 90 is not and shows the general message.
    const bool even = NumExtension::isZero(received_ - total);
    try {
        ReimburseController::multiRemiburse(planned.bills, planned.shares,
                                            account_ ? account_->cid : std::nullopt, date_);
    } catch (const AppException &error) {
        loading.hide();
        showToast(translate(error.message()));
        co_return;
    } catch (const std::exception &error) {
        loading.hide();
        logError(QStringLiteral("批量报销"), QString::fromUtf8(error.what()));
        showToast(even ? QString::fromUtf8(error.what()) : translate(QStringLiteral("报销失败")));
        co_return;
    }
    loading.hide();
    showToast(translate(QStringLiteral("操作成功")));
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    // show() reads this true as success.
    if (self)
        closeZyDialog(self, QVariant(true));
}

QCoro::Task<std::optional<bool>> MultiReimburseSheet::show(QWidget *context, Inputs inputs)
{
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> closed = co_await showZyDialog(context, new MultiReimburseSheet(std::move(inputs)), options);
    // Closing without true gives none, never false.
    if (closed && closed->toBool())
        co_return true;
    co_return std::nullopt;
}
