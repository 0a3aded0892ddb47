/*
 * Edits and stores the income bill that pays back an expense, either as a refund or as a
 * reimbursement. The page works on refund_, which newRefundOf() makes from the source or the
 * caller supplies for an edit; the tap handlers change it and refreshRows() redraws from it. The
 * remark is the exception and stays in its text box until saving. onSaveBtn() checks with
 * refusalOf(), uploads pictures, stores through saveRefund(), emits saved and closes, after which
 * show() returns the stored bill. Handlers await dialogs, so they look at a QPointer before they
 * use the page again.
 */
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
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/tag_manager.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"

#include <QCoro/QCoroTimer>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The names of the refund's tags that the tag cache knows, in order.
QStringList refundTagNames(const BillBean &refund)
{
    QStringList names;
    for (const qint64 id : JsonKinds::idList(refund.tags)) {
        if (const std::optional<TagBean> tag = TagManager::instance().tagOf(id))
            names.append(tag->name);
    }
    return names;
}

// The row has no parent yet; the constructor adds it to the page's layout, which makes the page
// its owner.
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

// Derives the refund's split from the source's members and the refund's current amount, so it must
// run after that amount is set. It starts from the source each time, so repeated amount changes do
// not build on each other, and a split the refund already had is replaced. A source without
// members leaves the refund's split alone.
void rescaleMembers(BillBean &refund, const BillBean &source)
{
    if (source.members && !source.members->members.isEmpty())
        refund.members = source.members->copyWith(refund.amount.value_or(0));
}

} // namespace

// Copies the source and then clears what belongs to that one bill: ids, links, pictures, remark,
// discount and times. What is not reset here, such as book, account and tags, carries over to the
// refund. The source is taken by non-const reference because its related and combined bills are
// loaded into it.
BillBean RefundPage::newRefundOf(BillBean &source)
{
    BillBean refund = source.copy();
    refund.splitted = false;
    refund.splitFrom.reset();
    refund.relationId.reset();
    // Without this the copy would still carry the source's own row id when it reaches
    // createOrUpdateBill().
    refund.rid.reset();
    refund.rbid.reset();
    refund.insId.reset();
    refund.discount.reset();
    // Left empty so that saveRefund() can fill in the id of the source bill.
    refund.extend2.reset();
    refund.refundAmount.reset();
    refund.combine.reset();
    refund.photos.reset();
    refund.remark.reset();
    refund.createTime.reset();
    refund.modifyTime.reset();
    refund.sRid.reset();
    refund.cRid.reset();
    // The type depends on the source: 507 when it is marked as reimbursable, 506 when the mark is
    // false or unset.
    refund.tid = source.canReimbursement.value_or(false) ? 507 : 506;
    refund.income = BillKind::income;
    refund.canReimbursement = false;
    refund.billTime = Clock::now();
    refund.clearBnpl();
    // Both loads come before realAmount() is read below, so that the suggested amount is taken
    // from a source with its linked bills present.
    source.loadRelateBills();
    source.loadCommbines();
    // A negative remainder is raised to 0: a realAmount() of -5 suggests 0. refusalOf() then
    // refuses the refund until an amount above 0 is entered.
    refund.setAmount(std::max(0.0, source.realAmount()), std::nullopt, false);
    rescaleMembers(refund, source);
    return refund;
}

// Works backwards from a base amount typed by the user to the exchange rate that yields it.
// Returns false and leaves the refund untouched when an input cannot give a usable rate.
bool RefundPage::applyBaseAmount(BillBean &refund, double baseAmount, double payRate)
{
    const double own = refund.currencyAmountOrAmount();
    // The negated comparisons also catch NaN, for which every comparison is false. An own amount
    // of 0 must stop here because it is the divisor below.
    if (!(own > 0) || !(baseAmount > 0) || !std::isfinite(baseAmount) || !(payRate > 0))
        return false;
    // An own amount of 100, a base amount of 720 and a pay rate of 1 give a rate of 7.2.
    refund.exchangerate = baseAmount * payRate / own;
    // Set after the rate, so that the amounts are worked out anew with it. The discount is added
    // to the own amount: 100 with a discount of 5 passes 105.
    refund.setAmount(own + refund.discount.value_or(0), std::nullopt, false);
    return true;
}

// Returns the untranslated message of the first rule that fails, or none when the refund may be
// saved. The caller translates it.
std::optional<QString> RefundPage::refusalOf(const BillBean &refund)
{
    // An unset amount counts as 0 and is refused, just like 0 itself and NaN.
    if (!(refund.amount.value_or(0) > 0))
        return QStringLiteral("金额不能小于0");
    // Books of type 1 need both a payee and at least one member; refreshRows() shows the payee row
    // for the same type.
    if (refund.book().bookType.value_or(0) == 1) {
        if (refund.payerMid() == 0)
            return QStringLiteral("AA账本收款人为必填项");
        if (!refund.members || refund.members->members.isEmpty())
            return QStringLiteral("AA账本成员为必填项");
    }
    return std::nullopt;
}

// Stores the refund, its tag and member relations and the effect on the source within one
// transaction, and returns the bill as stored. Both bills are taken by value, so the caller's
// copies stay as they were if an exception leaves this method.
BillBean RefundPage::saveRefund(BillBean source, BillBean refund)
{
    if (!refund.billTime)
        refund.billTime = Clock::now();
    // Records which bill is paid back: a source with rid 42 gives the text "42". An edited refund
    // that already has a value here keeps it.
    if (!refund.extend2 || refund.extend2->isEmpty())
        refund.extend2 = QString::number(source.rid.value_or(0));
    refund.ensureMembers(true);
    dbInstance().database().transaction([&] {
        refund = BillController::instance().createOrUpdateBill(refund);
        // The relations below need the id of the stored row, so a save that yields none ends the
        // transaction body with an exception.
        if (!refund.rid)
            throw AppException(QStringLiteral("保存失败"));
        // Filled after the bill is stored, since both relations are built from a refund that has
        // its rid.
        SqlBatch batch = dbInstance().database().batch();
        BillOperations::buildTagRel(refund, &batch);
        MemberManager::instance().recreateBillMemberRel(refund, &batch);
        batch.commit();
        // Runs last and receives the refund with its id. source is this method's own copy, so the
        // page's source_ does not change.
        source.processRefundOrBaoxiao(refund);
    });
    return refund;
}

// Builds the form for a new refund or, when refundBill is given, for an existing one. For a new
// one newRefundOf() also loads the linked bills into source_, so source_ must be filled before it
// is called.
RefundPage::RefundPage(BillBean source, std::optional<BillBean> refundBill, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
    , isEditRefund_(refundBill.has_value())
    , images_(std::make_unique<BillImageMixin>())
{
    setObjectName(QStringLiteral("refundPage"));
    refund_ = refundBill ? *refundBill : newRefundOf(source_);
    // Remembers the pictures present at the start, which onSaveBtn() passes to the upload next to
    // the current list.
    if (!refund_.photoUrls().isEmpty())
        photosAtOpening_ = refund_.photoUrls();
    const bool reimburse = isReimburse();
    // Picks the refund or the reimbursement wording and translates it; the choice is fixed while
    // the page is built.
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
    photoRow_ = refundRow(QStringLiteral("refundPhotoRow"));
    membersRow_ = refundRow(QStringLiteral("refundMembersRow"));
    payeeRow_ = refundRow(QStringLiteral("refundPayeeRow"));
    tagsRow_ = refundRow(QStringLiteral("refundTagsRow"));
    for (QWidget *row : {static_cast<QWidget *>(photoRow_), static_cast<QWidget *>(membersRow_),
                         static_cast<QWidget *>(payeeRow_), static_cast<QWidget *>(tagsRow_)})
        layout->addWidget(row);
    noStatistics_ = new QCheckBox(translate(QStringLiteral("不计入收支")));
    noStatistics_->setObjectName(QStringLiteral("refundNoStatistics"));
    // Set before the signal is connected, so opening the page does not write to refund_: an unset
    // noStatistics stays unset until the box is toggled.
    noStatistics_->setChecked(refund_.noStatistics.value_or(false));
    connect(noStatistics_, &QCheckBox::toggled, this, [this](bool on) { refund_.noStatistics = on; });
    layout->addWidget(noStatistics_);
    remark_ = new QPlainTextEdit(refund_.remark.value_or(QString()));
    remark_->setObjectName(QStringLiteral("refundRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入备注...")));
    remark_->setTabChangesFocus(true);
    remark_->setMaximumHeight(72);
    auto *remarkHead = new QHBoxLayout;
    remarkHead->addWidget(new QLabel(translate(QStringLiteral("备注"))), 1);
    auto *expand = new QPushButton(translate(QStringLiteral("展开")));
    expand->setObjectName(QStringLiteral("refundRemarkExpand"));
    expand->setFlat(true);
    connect(expand, &QPushButton::clicked, this, [this] { onRemarkExpand(); });
    remarkHead->addWidget(expand);
    layout->addLayout(remarkHead);
    layout->addWidget(remark_);
    auto *save = new QPushButton(isEditRefund_ ? translate(QStringLiteral("保存")) : word("退 款", "报 销"));
    save->setObjectName(QStringLiteral("refundSave"));
    save->setDefault(true);
    layout->addWidget(save);
    connect(amountRow_, &QPushButton::clicked, this, [this] { onAmountTap(); });
    connect(baseAmountRow_, &QPushButton::clicked, this, [this] { onBaseAmountTap(); });
    connect(timeRow_, &QPushButton::clicked, this, [this] { onTimeTap(); });
    connect(accountRow_, &QPushButton::clicked, this, [this] { onAccountTap(); });
    connect(photoRow_, &QPushButton::clicked, this, [this] { onPhotoTap(); });
    connect(membersRow_, &QPushButton::clicked, this, [this] { onMembersTap(); });
    connect(payeeRow_, &QPushButton::clicked, this, [this] { onPayeeTap(); });
    connect(tagsRow_, &QPushButton::clicked, this, [this] { onTagsTap(); });
    connect(save, &QPushButton::clicked, this, [this] { onSaveBtn(); });
    setMinimumWidth(380);
    // Needs all the rows above to exist, because it writes to each of them.
    refreshRows();
}

void RefundPage::refreshRows()
{
    const bool reimburse = isReimburse();
    amountRow_->setText(translate(reimburse ? QStringLiteral("报销金额") : QStringLiteral("退款金额")) +
                        QStringLiteral("    ") +
                        NumExtension::numCurrencyWithCode(refund_.currencyAmountOrAmount(),
                                                          refund_.currencyCodeOrBaseCode(), true));
    // The base amount row appears only when the refund's currency differs from the base currency.
    // The row above shows the amount in the refund's own currency, this one shows refund_.amount
    // in the base currency.
    const bool foreign = refund_.currencyCodeOrBaseCode() != refund_.baseCodeNotNull();
    baseAmountRow_->setVisible(foreign);
    baseAmountRow_->setText(QStringLiteral("(") +
                            NumExtension::numCurrencyWithCode(refund_.amount.value_or(0), refund_.baseCodeNotNull(), true) +
                            QStringLiteral(")"));
    timeRow_->setText(translate(reimburse ? QStringLiteral("报销时间") : QStringLiteral("退款时间")) +
                      QStringLiteral("    ") + formatDate(refund_.billTime.value_or(Clock::now()), true));
    // This text also remains when refund_.cid is set but CashManager lists no account with that
    // id.
    QString account = translate(QStringLiteral("无账户"));
    if (refund_.cid) {
        for (const CashBean &cash : CashManager::instance().cashes()) {
            if (cash.cid == refund_.cid)
                account = CashDates::nameDesc(cash);
        }
    }
    accountRow_->setText(translate(reimburse ? QStringLiteral("入账账户") : QStringLiteral("退入账户")) +
                         QStringLiteral("    ") + account);

    const QStringList photos = refund_.photoUrls();
    photoRow_->setText(translate(QStringLiteral("图片")) + QStringLiteral("    ") +
                       (photos.isEmpty() ? translate(QStringLiteral("无")) : QString::number(photos.size())));
    // The source is looked at too, so that the row stays reachable after the refund's own members
    // have been cleared. The tags row follows the same rule.
    const bool hasSplit = (refund_.members && !refund_.members->members.isEmpty()) ||
                          (source_.members && !source_.members->members.isEmpty());
    membersRow_->setVisible(hasSplit);
    QStringList members;
    if (refund_.members) {
        for (const BillMember &member : refund_.members->members) {
            const std::optional<MemberBean> known = MemberManager::instance().memberOf(member.mid);
            // A member that MemberManager does not know keeps its share in the list, with a
            // question mark for the name.
            members.append((known ? known->name : QStringLiteral("？")) + QLatin1Char(' ') +
                           NumExtension::numCurrencyWithCode(member.amount, refund_.currencyCodeOrBaseCode()));
        }
    }
    membersRow_->setText(translate(QStringLiteral("成员")) + QStringLiteral("    ") + members.join(QStringLiteral(", ")));
    payeeRow_->setVisible(refund_.book().bookType.value_or(0) == 1);
    // A payerMid() of 0 means that no payee is set, and no lookup is made.
    const std::optional<MemberBean> payee =
        refund_.payerMid() ? MemberManager::instance().memberOf(refund_.payerMid()) : std::nullopt;
    payeeRow_->setText(translate(QStringLiteral("收款人")) + QStringLiteral("    ") +
                       (payee ? payee->name : QStringLiteral("？")));
    const bool hasTags = (refund_.tags && !refund_.tags->isEmpty()) || (source_.tags && !source_.tags->isEmpty());
    tagsRow_->setVisible(hasTags);
    tagsRow_->setText(translate(QStringLiteral("标签")) + QStringLiteral("    ") + refundTagNames(refund_).join(QStringLiteral(" ")));
}

// images_ is a unique_ptr to BillImageMixin, and deleting it needs the complete type, which is
// included here.
RefundPage::~RefundPage() = default;

void RefundPage::setPhotos(const QStringList &photos)
{
    // Pictures are kept as one comma-separated text: "a.jpg" and "b.jpg" become "a.jpg,b.jpg". An
    // empty list is stored as none, not as an empty text.
    refund_.photos = photos.isEmpty() ? std::nullopt : std::optional<QString>(photos.join(QLatin1Char(',')));
    refreshRows();
}

QCoro::Task<> RefundPage::onPhotoTap()
{
    QPointer<RefundPage> self(this);
    // The page owns this object, so the callback below checks self before it uses the plain
    // pointer.
    BillImageMixin *images = images_.get();
    const std::optional<QStringList> photos =
        co_await BillImageChooseSheet::show(this, refund_.photoUrls(), [self, images](const QString &path) {
            if (self)
                images->notePickedFile(path);
        });
    if (self && photos)
        self->setPhotos(*photos);
}

QCoro::Task<> RefundPage::onMembersTap()
{
    QPointer<RefundPage> self(this);
    QList<qint64> current;
    if (refund_.members) {
        for (const BillMember &member : refund_.members->members)
            current.append(member.mid);
    }
    const std::optional<QList<MemberBean>> chosen =
        co_await MemberChooseSheet::showMulti(this, refund_.book().sBid, current, translate(QStringLiteral("成员")));
    if (!self || !chosen)
        co_return;
    QList<qint64> mids;
    for (const MemberBean &member : *chosen)
        mids.append(member.mid.value_or(0));
    // A member without an id was entered as 0 above and is dropped here: 3, 0, 5 becomes 3, 5. If
    // nothing is left, the split is cleared.
    mids.removeAll(0);
    if (mids.isEmpty()) {
        self->refund_.members.reset();
    } else {
        // A new choice of members discards the former shares and builds a split of the current
        // amount over the chosen ids.
        self->refund_.members = BillMembers::fromMembers(mids, self->refund_.amount.value_or(0));
        try {
            self->refund_.ensureMembers(false);
        } catch (const std::exception &error) {
            // A failure here is logged and not passed on; the page goes on with the members as
            // they are and redraws.
            logError(QStringLiteral("refund members"), error);
        }
    }
    self->refreshRows();
}

QCoro::Task<> RefundPage::onPayeeTap()
{
    QPointer<RefundPage> self(this);
    MemberChooseSheet::ShowOptions options;
    options.mustChoose = true;
    options.sBid = refund_.book().sBid;
    if (refund_.payerMid())
        options.selectMids = {refund_.payerMid()};
    options.title = translate(QStringLiteral("收款人"));
    const std::optional<MemberBean> chosen = co_await MemberChooseSheet::show(this, options);
    // Without a chosen member that has an id the present payee stays.
    if (self && chosen && chosen->mid) {
        self->refund_.payer = QString::number(*chosen->mid);
        self->refreshRows();
    }
}

QCoro::Task<> RefundPage::onTagsTap()
{
    QPointer<RefundPage> self(this);
    QList<TagBean> current;
    for (const qint64 id : JsonKinds::idList(refund_.tags)) {
        // Tags unknown to the cache cannot be offered as selected, as only ids are stored in the
        // bill.
        if (const std::optional<TagBean> tag = TagManager::instance().tagOf(id))
            current.append(*tag);
    }
    // The choice arrives through the callback and not as a result, so the check of self sits
    // inside it. Each call replaces the whole tag list of the refund.
    co_await chooseTags(
        this, refund_.book().sBid,
        [self](const QList<TagBean> &tags) {
            if (!self)
                return;
            QList<qint64> ids;
            for (const TagBean &tag : tags) {
                if (tag.tagId)
                    ids.append(*tag.tagId);
            }
            self->refund_.tags = ids.isEmpty() ? std::nullopt : std::optional<QString>(JsonKinds::idListText(ids));
            self->refreshRows();
        },
        current);
}

QCoro::Task<> RefundPage::onRemarkExpand()
{
    QPointer<RefundPage> self(this);
    remark_->clearFocus();
    // Gives the event loop 100 ms after the box loses focus before the full-screen editor opens.
    // The page can be deleted meanwhile, hence the check before this is used again.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    const std::optional<QString> text =
        co_await FullscreenInputDialog::show(this, remark_->toPlainText(), translate(QStringLiteral("点击输入备注...")));
    // Goes into the text box and not into refund_; onSaveBtn() reads the remark from the box.
    if (self && text)
        self->remark_->setPlainText(*text);
}

// The amount goes first, because rescaleMembers() splits the value that it leaves in
// refund_.amount.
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
    // Checked before the dialog opens, since applyBaseAmount() divides by this amount and would
    // turn the input down.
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
    // The split follows the new base amount. A value that applyBaseAmount() turns down changes
    // nothing.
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

// Sets the receiving account and then fetches the rate between the refund's currency and that of
// the account. The account is already in refund_ while the request runs, so a failed request does
// not undo the choice.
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
    // No answer and an answer without a cid both clear the account together with its currency.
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
    LoadingGuard loading;
    const Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(from, to);
    // Hidden before the check of self, so the indicator goes away even when the page has been
    // closed during the request.
    loading.hide();
    if (!self)
        co_return;
    if (const std::optional<QString> refused = applyExchangeRate(refund_, answer.rate, answer.message))
        showToast(*refused);
    // The own amount stays the same; setting it again after the rate lets the amounts be worked
    // out from the rate now in refund_.
    refund_.setAmount(refund_.currencyAmountOrAmount(), std::nullopt, false);
    refreshRows();
}

// Stores a usable rate and returns none; otherwise returns the text to show.
std::optional<QString> RefundPage::applyExchangeRate(BillBean &refund, std::optional<double> rate,
                                                     const QString &message)
{
    // A failed answer, or one that is no usable rate, keeps the old rate.
    if (rate && std::isfinite(*rate) && *rate > 0) {
        refund.exchangerate = *rate;
        return std::nullopt;
    }
    // With no message to show, the old rate is kept silently.
    if (message.isEmpty())
        return std::nullopt;
    // Limits the shown text to its first 500 characters.
    return message.left(500);
}

// Checks, uploads, stores and closes, in that order. Until the refund is stored, a refusal or an
// error leaves the page open with the input in place.
QCoro::Task<> RefundPage::onSaveBtn()
{
    if (const std::optional<QString> refusal = refusalOf(refund_)) {
        showToast(translate(*refusal));
        co_return;
    }
    const QString remark = remark_->toPlainText().trimmed();
    // The remark goes into a copy, so refund_ is unchanged if the upload or the save fails.
    BillBean toSave = refund_;
    toSave.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    QPointer<RefundPage> self(this);
    try {
        // Only pictures picked in this edit are uploaded; removed ones go
        // once the refund is stored.
        toSave.photos = co_await images_->uploadImages(refund_.photoUrls(), photosAtOpening_, toSave.bid);
        // If the page was deleted during the upload, nothing is stored.
        if (!self)
            co_return;
        // Takes over the stored bill, now with its rid, so that the saved signal carries it.
        refund_ = saveRefund(source_, toSave);
        // Reached only after saveRefund() has returned; an exception skips it.
        images_->onRecordSaved();
    } catch (const AppException &error) {
        // An AppException shows its own message, other errors are logged and get a general one.
        // Neither handler touches a member, since an exception from the upload can arrive after
        // the page is gone.
        showToast(translate(error.message()));
        co_return;
    } catch (const std::exception &error) {
        logError(QStringLiteral("RefundPage"), QString::fromUtf8(error.what()));
        showToast(translate(QStringLiteral("保存失败")));
        co_return;
    }
    // Emitted before closing, because show() collects the bill from this signal and reads it after
    // the dialog has closed.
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
    // true comes from onSaveBtn() after a successful save; closing in another way without true
    // gives none.
    if (closed && closed->toBool())
        co_return *saved;
    co_return std::nullopt;
}
