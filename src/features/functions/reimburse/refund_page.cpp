#include "features/functions/reimburse/refund_page.h"

#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "common/clock.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPushButton *refundRow(const QString &name)
{
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setFlat(true);
    row->setFocusPolicy(Qt::StrongFocus);
    row->setMinimumHeight(40);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 0 12px;"));
    return row;
}

void rescaleMembers(BillBean &refund, const BillBean &source)
{
    if (source.members && !source.members->members.isEmpty())
        refund.members = source.members->copyWith(refund.amount.value_or(0));
}

} // namespace

BillBean RefundPage::newRefundOf(BillBean &source)
{
    BillBean refund = source.copy();
    refund.splitted = false;
    refund.splitFrom.reset();
    refund.relationId.reset();
    refund.rid.reset();
    refund.rbid.reset();
    refund.insId.reset();
    refund.discount.reset();
    refund.extend2.reset();
    refund.refundAmount.reset();
    refund.combine.reset();
    refund.photos.reset();
    refund.remark.reset();
    refund.createTime.reset();
    refund.modifyTime.reset();
    refund.sRid.reset();
    refund.tid = source.canReimbursement.value_or(false) ? 507 : 506;
    refund.income = BillKind::income;
    refund.canReimbursement = false;
    refund.billTime = Clock::now();
    refund.clearBnpl();
    source.loadRelateBills();
    source.loadCommbines();
    refund.setAmount(std::max(0.0, source.realAmount()), std::nullopt, false);
    rescaleMembers(refund, source);
    return refund;
}

bool RefundPage::applyBaseAmount(BillBean &refund, double baseAmount, double payRate)
{
    const double own = refund.currencyAmountOrAmount();
    if (!(own > 0) || !(baseAmount > 0) || !std::isfinite(baseAmount) || !(payRate > 0))
        return false;
    refund.exchangerate = baseAmount * payRate / own;
    refund.setAmount(own + refund.discount.value_or(0), std::nullopt, false);
    return true;
}

std::optional<QString> RefundPage::refusalOf(const BillBean &refund)
{
    if (!(refund.amount.value_or(0) > 0))
        return QStringLiteral("金额不能小于0");
    if (refund.book().bookType.value_or(0) == 1) {
        if (refund.payerMid() == 0)
            return QStringLiteral("AA账本收款人为必填项");
        if (!refund.members || refund.members->members.isEmpty())
            return QStringLiteral("AA账本成员为必填项");
    }
    return std::nullopt;
}

BillBean RefundPage::saveRefund(BillBean source, BillBean refund)
{
    if (!refund.billTime)
        refund.billTime = Clock::now();
    if (!refund.extend2 || refund.extend2->isEmpty())
        refund.extend2 = QString::number(source.rid.value_or(0));
    refund.ensureMembers(true);
    dbInstance().database().transaction([&] {
        refund = BillController::instance().createOrUpdateBill(refund);
        if (!refund.rid)
            throw AppException(QStringLiteral("保存失败"));
        SqlBatch batch = dbInstance().database().batch();
        BillOperations::buildTagRel(refund, &batch);
        MemberManager::instance().recreateBillMemberRel(refund, &batch);
        batch.commit();
        source.processRefundOrBaoxiao(refund);
    });
    return refund;
}

RefundPage::RefundPage(BillBean source, std::optional<BillBean> refundBill, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
    , isEditRefund_(refundBill.has_value())
{
    setObjectName(QStringLiteral("refundPage"));
    refund_ = refundBill ? *refundBill : newRefundOf(source_);
    const bool reimburse = isReimburse();
    auto word = [reimburse](const char *refundText, const char *reimburseText) {
        return translate(QString::fromUtf8(reimburse ? reimburseText : refundText));
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto *title = new QLabel((isEditRefund_ ? translate(QStringLiteral("修改")) : QString()) + word("退款", "报销"));
    title->setObjectName(QStringLiteral("refundTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(new QLabel(translate(QStringLiteral("原账单"))));
    auto *sourceRow = new QLabel(formatDate(source_.billTime.value_or(QDateTime())) + QStringLiteral("  ") +
                                 source_.remark.value_or(QString()) + QStringLiteral("  ") +
                                 NumExtension::numCurrencyWithCode(source_.currencyAmountOrAmount(),
                                                                   source_.currencyCodeOrBaseCode(), true));
    sourceRow->setObjectName(QStringLiteral("refundSource"));
    layout->addWidget(sourceRow);
    auto *infoTitle = new QLabel(word("退款信息", "报销信息"));
    infoTitle->setObjectName(QStringLiteral("refundInfoTitle"));
    layout->addWidget(infoTitle);
    amountRow_ = refundRow(QStringLiteral("refundAmountRow"));
    baseAmountRow_ = refundRow(QStringLiteral("refundBaseAmountRow"));
    timeRow_ = refundRow(QStringLiteral("refundTimeRow"));
    accountRow_ = refundRow(QStringLiteral("refundAccountRow"));
    for (QWidget *row : {static_cast<QWidget *>(amountRow_), static_cast<QWidget *>(baseAmountRow_),
                         static_cast<QWidget *>(timeRow_), static_cast<QWidget *>(accountRow_)})
        layout->addWidget(row);
    layout->addWidget(new QLabel(translate(QStringLiteral("其他"))));
    noStatistics_ = new QCheckBox(translate(QStringLiteral("不计入收支")));
    noStatistics_->setObjectName(QStringLiteral("refundNoStatistics"));
    noStatistics_->setChecked(refund_.noStatistics.value_or(false));
    connect(noStatistics_, &QCheckBox::toggled, this, [this](bool on) { refund_.noStatistics = on; });
    layout->addWidget(noStatistics_);
    remark_ = new QPlainTextEdit(refund_.remark.value_or(QString()));
    remark_->setObjectName(QStringLiteral("refundRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入备注...")));
    remark_->setTabChangesFocus(true);
    remark_->setMaximumHeight(72);
    layout->addWidget(remark_);
    auto *save = new QPushButton(isEditRefund_ ? translate(QStringLiteral("保存")) : word("退 款", "报 销"));
    save->setObjectName(QStringLiteral("refundSave"));
    save->setDefault(true);
    layout->addWidget(save);
    connect(amountRow_, &QPushButton::clicked, this, [this] { onAmountTap(); });
    connect(baseAmountRow_, &QPushButton::clicked, this, [this] { onBaseAmountTap(); });
    connect(timeRow_, &QPushButton::clicked, this, [this] { onTimeTap(); });
    connect(accountRow_, &QPushButton::clicked, this, [this] { onAccountTap(); });
    connect(save, &QPushButton::clicked, this, [this] { onSaveBtn(); });
    setMinimumWidth(380);
    refreshRows();
}

void RefundPage::refreshRows()
{
    const bool reimburse = isReimburse();
    amountRow_->setText(translate(reimburse ? QStringLiteral("报销金额") : QStringLiteral("退款金额")) +
                        QStringLiteral("    ") +
                        NumExtension::numCurrencyWithCode(refund_.currencyAmountOrAmount(),
                                                          refund_.currencyCodeOrBaseCode(), true));
    const bool foreign = refund_.currencyCodeOrBaseCode() != refund_.baseCodeNotNull();
    baseAmountRow_->setVisible(foreign);
    baseAmountRow_->setText(QStringLiteral("(") +
                            NumExtension::numCurrencyWithCode(refund_.amount.value_or(0), refund_.baseCodeNotNull(), true) +
                            QStringLiteral(")"));
    timeRow_->setText(translate(reimburse ? QStringLiteral("报销时间") : QStringLiteral("退款时间")) +
                      QStringLiteral("    ") + formatDate(refund_.billTime.value_or(Clock::now()), true));
    QString account = translate(QStringLiteral("无账户"));
    if (refund_.cid) {
        for (const CashBean &cash : CashManager::instance().cashes()) {
            if (cash.cid == refund_.cid)
                account = CashDates::nameDesc(cash);
        }
    }
    accountRow_->setText(translate(reimburse ? QStringLiteral("入账账户") : QStringLiteral("退入账户")) +
                         QStringLiteral("    ") + account);
}

void RefundPage::setAmount(double value)
{
    refund_.setAmount(value, std::nullopt, false);
    rescaleMembers(refund_, source_);
    refreshRows();
}

QCoro::Task<> RefundPage::onAmountTap()
{
    QPointer<RefundPage> self(this);
    NumberDialogRequest request;
    request.title = translate(isReimburse() ? QStringLiteral("报销金额") : QStringLiteral("退款金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    request.calcutelate = true;
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self && value)
        setAmount(*value);
}

QCoro::Task<> RefundPage::onBaseAmountTap()
{
    QPointer<RefundPage> self(this);
    if (!(refund_.currencyAmountOrAmount() > 0)) {
        showToast(translate(QStringLiteral("金额不能小于0")));
        co_return;
    }
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("设置本位币金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    request.calcutelate = true;
    const std::optional<double> value = co_await showNumberDialog(request);
    if (!self || !value)
        co_return;
    if (applyBaseAmount(refund_, *value)) {
        rescaleMembers(refund_, source_);
        refreshRows();
    }
}

QCoro::Task<> RefundPage::onTimeTap()
{
    QPointer<RefundPage> self(this);
    const std::optional<QDateTime> time =
        co_await DatePickerSheet::show(this, refund_.billTime.value_or(Clock::now()), true, true);
    if (self && time) {
        refund_.billTime = *time;
        refreshRows();
    }
}

QCoro::Task<> RefundPage::onAccountTap()
{
    QPointer<RefundPage> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.mustChoose = false;
    inputs.bid = refund_.bid.value_or(0);
    inputs.localOnly = true;
    const std::optional<CashBean> cash = co_await CashChooseSheet::show(this, inputs);
    if (!self)
        co_return;
    if (!cash || !cash->cid) {
        refund_.cid.reset();
        refund_.payCode.reset();
        refreshRows();
        co_return;
    }
    refund_.cid = cash->cid;
    refund_.payCode = cash->currency;
    const QString from = refund_.currencyCodeOrBaseCode();
    const QString to = refund_.payCodeOrBaseCode();
    showLoading();
    const Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(from, to);
    hideLoading();
    if (!self)
        co_return;
    // A failed answer, or one that is no usable rate, keeps the old rate.
    if (answer.rate && std::isfinite(*answer.rate) && *answer.rate > 0)
        refund_.exchangerate = *answer.rate;
    else if (!answer.message.isEmpty())
        showToast(answer.message);
    refund_.setAmount(refund_.currencyAmountOrAmount(), std::nullopt, false);
    refreshRows();
}

QCoro::Task<> RefundPage::onSaveBtn()
{
    if (const std::optional<QString> refusal = refusalOf(refund_)) {
        showToast(translate(*refusal));
        co_return;
    }
    const QString remark = remark_->toPlainText().trimmed();
    BillBean toSave = refund_;
    toSave.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    try {
        refund_ = saveRefund(source_, toSave);
    } catch (const AppException &error) {
        showToast(translate(error.message()));
        co_return;
    } catch (const std::exception &error) {
        logError(QStringLiteral("RefundPage"), QString::fromUtf8(error.what()));
        showToast(translate(QStringLiteral("保存失败")));
        co_return;
    }
    emit saved(refund_);
    closeZyDialog(this, QVariant(true));
}

QCoro::Task<std::optional<BillBean>> RefundPage::show(QWidget *context, BillBean source,
                                                      std::optional<BillBean> refundBill)
{
    auto *page = new RefundPage(std::move(source), std::move(refundBill));
    QPointer<RefundPage> guard(page);
    // The saved bill is kept as the page closes, before the dialog deletes it.
    auto saved = std::make_shared<std::optional<BillBean>>();
    QObject::connect(page, &RefundPage::saved, page, [saved](const BillBean &bill) { *saved = bill; });
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> closed = co_await showZyDialog(context, page, options);
    if (closed && closed->toBool())
        co_return *saved;
    co_return std::nullopt;
}
