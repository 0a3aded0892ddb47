/*
 * Builds the form in which an installment plan or a mortgage is added or edited, and stores the
 * result. The plan as opened stays in plan_ while edits go to a copy in working_; a tapped row
 * opens a dialog or sheet, its answer goes to a setter, and the setter changes working_ and
 * normally rebuilds the rows through refresh. A mortgage reuses the plan's fields with other
 * meanings, so checks, sections and some setters branch on the kind of plan. Saving runs in a
 * fixed order: validate, ask before existing bills are regenerated, upload a newly picked picture,
 * store the plan, generate its bills, close the dialog with the stored plan. The page can be
 * destroyed while a dialog or upload is awaited, so handlers take a QPointer first and test it
 * before calling a setter.
 */
#include "features/functions/installment/installment_pages.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/installment/installment_bill_template_sheet.h"
#include "features/functions/installment/installment_parts.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/image_loader.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Holds the one process-wide observer slot. It is returned by reference so that setOpenObserver
// can write what show later reads, and the function-local static is built on first use, whatever
// the order of other static objects.
InstallmentEditPage::OpenObserver &installmentOpenObserver()
{
    static InstallmentEditPage::OpenObserver observer;
    return observer;
}

// A section's small header: its title and an optional grey note.
QWidget *installmentSectionHeader(const QString &title, const QString &note, const QWidget *)
{
    // Created without a parent; the layout it is added to in sectionOf or templateSection takes it
    // over.
    auto *header = new QWidget;
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(6, 14, 6, 0);
    line->addWidget(
        PageKit::text(translate(title), PageKit::TextLook {.size = 13, .color = ZyContextExtensions::color70}));
    line->addStretch(1);
    if (!note.isEmpty())
        line->addWidget(
            PageKit::text(translate(note), PageKit::TextLook {.size = 11, .color = ZyContextExtensions::color38}));
    return header;
}

// Serves both the value in the row and the entries of the choice sheet, so the two cannot drift
// apart. A value other than 1 or 2 reads as the even monthly split, which is the meaning of 0. The
// text is untranslated; callers translate it.
QString methodLabel(qint64 method)
{
    switch (method) {
    case 1:
        return QStringLiteral("利息计入首期");
    case 2:
        return QStringLiteral("利息分期，末期收取本金");
    default:
        return QStringLiteral("按月均摊");
    }
}

// Same arrangement as methodLabel: 1 rounds up, 2 cuts off, and 0 or an unknown value reads as
// ordinary rounding.
QString precisionLabel(int precision)
{
    switch (precision) {
    case 1:
        return QStringLiteral("向上进位");
    case 2:
        return QStringLiteral("向下舍去");
    default:
        return QStringLiteral("四舍五入");
    }
}

// One entry of the choice sheet. The value is what the sheet hands back on a tap, and onChoiceTap
// reads it as an integer, so it must be numeric.
QVariantMap installmentChoice(const QString &title, const QVariant &value)
{
    return QVariantMap {{QStringLiteral("title"), translate(title)}, {QStringLiteral("value"), value}};
}

} // namespace

// plan_ takes over the parameter, and working_ and openedPhoto_ are then read from plan_, not from
// the moved-from argument. Members initialise in the order the class declares them, so plan_ has
// to stay declared before both.
InstallmentEditPage::InstallmentEditPage(InstallmentBean plan, std::optional<BillBean> srcBill, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , working_(InstallmentCalculator::copy(plan_))
    , srcBill_(std::move(srcBill))
    , openedPhoto_(plan_.photo)
{
    setObjectName(QStringLiteral("installmentEditPage"));
    // Ties the page to its stored record by id; a plan without an id is registered as 0. onSaveBtn
    // asks ensureRecordPresent about the same page before it writes.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("installment"), QStringLiteral("insId"), plan_.insId.value_or(0)});
    // A plan without an account of its own borrows the template's, because settingSection looks up
    // working_.cid to decide whether the credit limit row appears.
    if (!working_.cid)
        working_.cid = working_.templateBill.cid;
    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    // The rebuilt rows live in their own container. refresh clears only this layout, so the save
    // button and the spacing below it survive each rebuild.
    auto *sections = new QWidget;
    sections_ = new QVBoxLayout(sections);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(0);
    rows->addWidget(sections);
    rows->addSpacing(30);
    auto *save = new ZyConfirmButton(translate(QStringLiteral("保 存")), [this] { onSaveBtn(); });
    save->setObjectName(QStringLiteral("installmentSave"));
    rows->addWidget(save);
    rows->addSpacing(40);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    // The first fill goes through the same path as later changes; sections_ must exist by now.
    refresh();
}

InstallmentEditPage::~InstallmentEditPage() = default;

// Type 2 is the mortgage and type 1 a repayment plan; 0 and unknown types fall to the consumer
// plan. The text is returned untranslated.
QString InstallmentEditPage::kindTitle(const InstallmentBean &plan)
{
    switch (plan.type) {
    case 1:
        return QStringLiteral("还款分期");
    case 2:
        return QStringLiteral("房贷分期");
    default:
        return QStringLiteral("消费分期");
    }
}

QString InstallmentEditPage::title() const
{
    return translate(isNew() ? QStringLiteral("添加分期") : QStringLiteral("编辑分期"));
}

// Puts a hook in front of show. While one is set, show reports the plan to it and opens no dialog;
// an empty observer brings the dialog back.
void InstallmentEditPage::setOpenObserver(OpenObserver observer)
{
    installmentOpenObserver() = std::move(observer);
}

// Opens the page in a dialog and waits until it closes. The answer is the stored plan after a
// successful save. It is nullopt when an observer took the call, when there is no widget to open
// over, or when the dialog closed without a plan.
QCoro::Task<std::optional<InstallmentBean>> InstallmentEditPage::show(QWidget *context, InstallmentBean plan,
                                                                      std::optional<BillBean> srcBill)
{
    // Works on a copy of the observer, so the callable stays alive even if the call itself
    // replaces the observer. It must run before plan and srcBill are moved into the page.
    if (const OpenObserver observer = installmentOpenObserver()) {
        observer(plan, srcBill);
        co_return std::nullopt;
    }
    // The global navigator is preferred as the parent; the caller's widget is only the fallback.
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return std::nullopt;
    auto *page = new InstallmentEditPage(std::move(plan), std::move(srcBill));
    ZyDialogOptions options;
    options.title = page->title();
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The title bar action is kept by the dialog and not by the page, so it reaches the page
    // through a guard. The task from onSaveBtn is dropped there on purpose of the call style:
    // QCoro tasks start at once and run on without being awaited.
    QPointer<InstallmentEditPage> guard(page);
    options.actions.append(formDialogAction(AppIcon::check, QStringLiteral("installmentSaveAction"),
                                            translate(QStringLiteral("保存")), [guard] {
                                                if (guard)
                                                    guard->onSaveBtn();
                                            }));
    const std::optional<QVariant> result = co_await showZyDialog(over, page, options);
    // onSaveBtn closes the dialog with an InstallmentBean wrapped in a QVariant. Another kind of
    // result, or none, means that nothing was saved.
    if (!result || !result->canConvert<InstallmentBean>())
        co_return std::nullopt;
    co_return result->value<InstallmentBean>();
}

// ---- checks ----

std::optional<QString> InstallmentEditPage::formRefusal(const InstallmentBean &plan)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts:
    // each ordered comparison with NaN is false. The first failed check wins, and its untranslated
    // text is returned for onSaveBtn to show.
    if (!(plan.amount > 0) || NumExtension::isZero(plan.amount))
        return QStringLiteral("请输入正确的分期金额");
    // Interest is optional: unset passes and so does 0, only a negative value is refused.
    if (plan.interest && *plan.interest < 0)
        return QStringLiteral("分期利息填写不正确");
    if (plan.periods < 1)
        return QStringLiteral("请设置分期期数");
    // An unset category and the id 0 count the same, because generated bills take their category
    // from the template.
    if (plan.templateBill.tid.value_or(0) == 0)
        return QStringLiteral("请设置分期账单分类");
    return std::nullopt;
}

// Checks a mortgage and, once it passes, clears the values its loan type does not use. For a
// mortgage plan.amount is the commercial principal and plan.interest the housing fund principal.
// Type 0 is commercial, 1 is fund only, 2 is both. All refusals return before the first change, so
// a refused plan is left as it was.
std::optional<QString> InstallmentEditPage::mortgageRefusal(InstallmentBean &plan)
{
    // A local copy: changes to info reach the plan only through setMortgage.
    MortgageInfo info = plan.mortgage();
    if (plan.periods < 1)
        return QStringLiteral("请设置贷款年限（如：20年填240）");
    // Types 0 and 2 have a commercial part, so both its principal and its rate are required.
    if (info.type != 1) {
        if (!(plan.amount > 0) || NumExtension::isZero(plan.amount))
            return QStringLiteral("请输入商业贷款金额");
        if (!(info.rate > 0))
            return QStringLiteral("请输入商业贷款利率");
    }
    // Types 1 and 2 have a fund part. Its principal comes from the interest field, where an unset
    // value counts as 0 and is refused. The number of fund periods is not required.
    if (info.type != 0) {
        const double fund = plan.interest.value_or(0.0);
        if (!(fund > 0) || NumExtension::isZero(fund))
            return QStringLiteral("请输入公积金贷款金额");
        if (!(info.gjjRate > 0))
            return QStringLiteral("请输入公积金贷款利率");
    }
    if (info.type == 0) {
        // Runs only for a purely commercial loan. A fund principal typed while another type was
        // selected would otherwise be stored, and read as part of the loan.
        plan.interest.reset();
        // Rewritten only when there is something to drop: an unchanged
        // re-save keeps its text and so asks nothing.
        if (info.gjjRate != 0 || info.gjjPeriods) {
            info.gjjRate = 0;
            info.gjjPeriods.reset();
            InstallmentCalculator::setMortgage(plan, info);
        }
    } else if (info.type == 1 && (plan.amount != 0 || info.rate != 0)) {
        // Hidden commercial values would reach the period amounts.
        plan.amount = 0;
        info.rate = 0;
        InstallmentCalculator::setMortgage(plan, info);
    }
    return std::nullopt;
}

// Shows an amount in units of ten thousand: 1255000 is divided to 125.5. Four decimals reach down
// to a single currency unit, since 0.0001 of ten thousand is 1. Zero, negative and NaN amounts
// give an empty text.
QString InstallmentEditPage::wanText(double amount)
{
    if (!(amount > 0))
        return QString();
    return translateArgs(QStringLiteral("%s万元"), {NumExtension::toStringAsFixedWithoutZero(amount / 10000, 4)});
}

// The rate is kept as a percent number, so 3.85 means 3.85 % and not a fraction. A rate that is
// not above 0 shows as a placeholder.
QString InstallmentEditPage::rateText(double rate)
{
    if (!(rate > 0))
        return QStringLiteral("-- %");
    return NumExtension::toShortestWithDecimal(rate) + QLatin1Char('%');
}

// Turns a typed number into a count of periods, or shows the range and returns nullopt. Limits are
// tested before rounding down: 12.9 becomes 12, but 0.9 is refused and never turns into 0. The
// finite test comes first because NaN would pass both comparisons, and converting it to int is
// undefined.
std::optional<int> InstallmentEditPage::periodsOf(double entered)
{
    if (!std::isfinite(entered) || entered < 1 || entered > InstallmentBean::kMaxPeriods) {
        // 0 is refused, so the range starts at 1.
        showToast(translate(QStringLiteral("分期数范围为 1 ～ 600")));
        return std::nullopt;
    }
    return int(std::floor(entered));
}

// Decides whether templateSection draws the full card or the plain invitation to set a template.
// One filled field is enough. The book is not tested, so a template that has nothing but a book
// still counts as not set.
bool InstallmentEditPage::templateIsSet(const BillBean &bill)
{
    return bill.tid.value_or(0) > 0 || bill.noStatistics.value_or(false) || bill.excludeBudget.value_or(false)
        || bill.cid || (bill.members && !bill.members->members.isEmpty()) || bill.payerMid() > 0
        || !bill.tags.value_or(QString()).isEmpty() || !bill.remark.value_or(QString()).isEmpty();
}

// Book and account are listed for each template; the other entries appear only when they carry
// something. The order here is the order on the card.
QStringList InstallmentEditPage::templateChips(const BillBean &bill)
{
    QStringList chips;
    // A template without a book is shown under book 1.
    chips << translate(QStringLiteral("账本")) + QLatin1Char(':')
            + BookManager::instance().bookOf(bill.bid.value_or(1)).name;
    // An account id that finds no account reads the same as no account at all.
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.cid);
    chips << translate(QStringLiteral("账户")) + QLatin1Char(':')
            + (cash ? CashDates::nameDesc(*cash) : translate(QStringLiteral("无")));
    if (bill.noStatistics.value_or(false))
        chips << translate(QStringLiteral("不计入收支"));
    if (bill.excludeBudget.value_or(false))
        chips << translate(QStringLiteral("不计入预算"));
    if (bill.members && !bill.members->members.isEmpty()) {
        // Members whose id is no longer found are skipped. If none is left the entry is dropped,
        // so no label stands there without names.
        QStringList names;
        for (const BillMember &member : bill.members->members)
            if (const std::optional<MemberBean> found = MemberManager::instance().memberOf(member.mid))
                names << found->name;
        if (!names.isEmpty())
            chips << translate(QStringLiteral("成员")) + QLatin1Char(':') + names.join(QStringLiteral("，"));
    }
    if (bill.payerMid() > 0)
        if (const std::optional<MemberBean> payer = MemberManager::instance().memberOf(bill.payerMid()))
            chips << translate(QStringLiteral("付款人")) + QLatin1Char(':') + payer->name;
    return chips;
}

// A mortgage has no tip, and settingSection leaves the label out when the text is empty.
QString InstallmentEditPage::tipText() const
{
    if (working_.isMortgage())
        return QString();
    return InstallmentCalculator::installmentTip(working_);
}

// ---- edits ----

void InstallmentEditPage::setName(const QString &name)
{
    working_.name = name;
    refresh();
}

void InstallmentEditPage::setPhoto(std::optional<QString> photo)
{
    // pickedPhoto_ is left alone even when the picture is removed. infoSection and uploadPhoto
    // both compare it with working_.photo before they use it, so an old pick has no effect.
    working_.photo = std::move(photo);
    refresh();
}

void InstallmentEditPage::setCurrency(std::optional<QString> code)
{
    working_.currency = std::move(code);
    refresh();
}

// Returns false after a toast and leaves the former amount in place. NaN is refused as well,
// because it is not greater than 0.
bool InstallmentEditPage::setAmount(double amount)
{
    if (!(amount > 0) || NumExtension::isZero(amount)) {
        showToast(translate(QStringLiteral("请输入有效的分期金额")));
        return false;
    }
    working_.amount = amount;
    refresh();
    return true;
}

// Unlike the amount, 0 is accepted here. It is not the same as unset: 0 is shown as a formatted
// number, while unset shows the optional hint.
bool InstallmentEditPage::setInterest(double interest)
{
    if (!(interest >= 0)) {
        showToast(translate(QStringLiteral("请输入有效的分期利息")));
        return false;
    }
    working_.interest = interest;
    refresh();
    return true;
}

// Does not call refresh: the switch that reports the change already shows it, and a rebuild would
// take that switch away in the middle of its own callback.
void InstallmentEditPage::setReckon(bool reckon)
{
    working_.reckon = reckon;
}

void InstallmentEditPage::setStartDate(const QDateTime &date)
{
    working_.date = date;
    refresh();
}

// The whole range check and its message sit in periodsOf, shared with the fund periods; a refused
// number leaves working_.periods unchanged.
bool InstallmentEditPage::setPeriodsFromInput(double entered)
{
    const std::optional<int> periods = periodsOf(entered);
    if (!periods)
        return false;
    working_.periods = *periods;
    refresh();
    return true;
}

// Values outside 0 to 2 are dropped silently. methodLabel would show them as method 0, so the row
// would hide what is really stored.
void InstallmentEditPage::setMethod(qint64 method)
{
    if (method < 0 || method > 2)
        return;
    working_.method = method;
    refresh();
}

// 0 puts the remainder into the first period, 1 into the last.
void InstallmentEditPage::setRemainMethod(qint64 method)
{
    if (method < 0 || method > 1)
        return;
    working_.remainMethod = method;
    refresh();
}

// The rounding choice has two homes: a mortgage keeps it in its mortgage info, another plan in the
// JSON text of extra. Both branches read the whole record, change one field and write it back, so
// the neighbouring settings are kept.
void InstallmentEditPage::setPrecision(int precision)
{
    if (precision < 0 || precision > 2)
        return;
    if (working_.isMortgage()) {
        MortgageInfo info = working_.mortgage();
        info.precision = precision;
        InstallmentCalculator::setMortgage(working_, info);
    } else {
        InstallmentExtraInfo info = InstallmentCalculator::extraInfo(working_);
        info.precision = precision;
        working_.extra = QString::fromStdString(info.toJson().dump());
    }
    refresh();
}

// Unset means that the plan takes up no credit limit, 0 that principal and interest count, 1 that
// only the principal does.
void InstallmentEditPage::setReckonLimit(std::optional<qint64> limit)
{
    working_.reckonLimit = limit;
    refresh();
}

// Takes the account without comparing it with the plan's own. That test waits for onSaveBtn,
// because the template can still change the plan's account afterwards.
void InstallmentEditPage::setRepayCid(std::optional<qint64> cid)
{
    working_.repayCid = cid;
    refresh();
}

// The plan's account follows the template's at once. Without the second assignment settingSection
// would decide on the credit limit row from the former account until the plan is saved.
void InstallmentEditPage::setTemplate(const BillBean &bill)
{
    working_.templateBill = bill.copy();
    working_.cid = bill.cid;
    refresh();
}

// 0 is equal instalments, 1 is equal principal. Like the other mortgage setters it goes through a
// copy of the info and writes it back with setMortgage.
void InstallmentEditPage::setRepay(int repay)
{
    if (repay < 0 || repay > 1)
        return;
    MortgageInfo info = working_.mortgage();
    info.repay = repay;
    InstallmentCalculator::setMortgage(working_, info);
    refresh();
}

// The loan type can be chosen only while the plan is new. This test stands before the range check
// on purpose of use: the row of a stored plan passes -1 just to get the message, and the other
// order would return in silence. Amounts and rates of the former type are not touched here.
bool InstallmentEditPage::setLoanType(int type)
{
    if (!isNew()) {
        showToast(translate(QStringLiteral("贷款方式不支持修改")));
        return false;
    }
    if (type < 0 || type > 2)
        return false;
    MortgageInfo info = working_.mortgage();
    info.type = type;
    InstallmentCalculator::setMortgage(working_, info);
    refresh();
    return true;
}

// The number is entered in units of ten thousand, so 100 is stored as 1000000. The fund principal
// goes to the interest field, the commercial one to amount, matching mortgageRefusal.
bool InstallmentEditPage::setMortgageAmount(double wan, bool fund)
{
    if (!(wan > 0) || NumExtension::isZero(wan)) {
        showToast(translate(QStringLiteral("请输入有效金额")));
        return false;
    }
    if (fund)
        working_.interest = wan * 10000;
    else
        working_.amount = wan * 10000;
    refresh();
    return true;
}

// Accepts percent numbers above 0 and up to 100 inclusive; NaN fails the first comparison. The
// conditional below yields a reference to one of the two rate fields, so the assignment changes
// info itself.
bool InstallmentEditPage::setRate(double rate, bool fund)
{
    if (!(rate > 0) || rate > 100) {
        showToast(translate(QStringLiteral("请输入有效利率（0~100）")));
        return false;
    }
    MortgageInfo info = working_.mortgage();
    (fund ? info.gjjRate : info.rate) = rate;
    InstallmentCalculator::setMortgage(working_, info);
    refresh();
    return true;
}

// Sets a separate term for the fund part of a combined loan. Leaving it unset is allowed, which is
// why the field is optional and has its own row.
bool InstallmentEditPage::setFundPeriodsFromInput(double entered)
{
    const std::optional<int> periods = periodsOf(entered);
    if (!periods)
        return false;
    MortgageInfo info = working_.mortgage();
    info.gjjPeriods = *periods;
    InstallmentCalculator::setMortgage(working_, info);
    refresh();
    return true;
}

// ---- rows ----

QWidget *InstallmentEditPage::row(const QString &title, QWidget *trailing, std::function<void()> onTap,
                                  const QString &name, const QString &subtitle, std::optional<bool> arrow)
{
    // Shared by the rows of all sections. Title and subtitle come in untranslated; the text inside
    // the trailing widget must already be translated.
    MyListTileOptions options;
    options.title = translate(title);
    options.subtitle = subtitle.isEmpty() ? QString() : translate(subtitle);
    options.trailing = trailing;
    options.expandTrailing = true;
    // Has to be read before onTap is moved away on the next line, since a moved-from function need
    // not keep its state. Without an explicit arrow, a row shows one exactly when it can be
    // tapped.
    options.showArrow = arrow.value_or(bool(onTap));
    options.onTap = std::move(onTap);
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    auto *tile = new MyListTile(options);
    // The object name is more than a label: refresh finds the focused row by it, and the mortgage
    // sections pick rows out of other sections by it. Renaming a row means changing those lookups
    // too.
    tile->setObjectName(name);
    tile->setAccessibleName(options.title);
    return tile;
}

QWidget *InstallmentEditPage::sectionOf(const QString &title, const QString &note, const QList<QWidget *> &rows)
{
    auto *section = new QWidget;
    // settingSection casts this layout back to a QVBoxLayout to append its tip, so the section
    // needs a vertical box as its top layout.
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(installmentSectionHeader(title, note, this));
    column->addWidget(BillTemplateMixin::collection(rows));
    return section;
}

QWidget *InstallmentEditPage::startRow()
{
    // A missing date becomes an invalid QDateTime, which leaves the value text empty.
    const QDateTime start = working_.date.value_or(QDateTime());
    // A start that is not at midnight shows its time as well.
    const bool wholeDay = start.toMSecsSinceEpoch() % 86400000 == 0;
    return row(
        QStringLiteral("首期开始时间"),
        PageKit::text(start.isValid() ? formatDate(start, !wholeDay) : QString(),
                      FormRows::valueOrHintLook(false, QStringLiteral("installmentStartValue"))),
        [this] { onStartTap(); }, QStringLiteral("installmentStartRow"));
}

// Used for ordinary plans and mortgages with different titles. Below 1 the count is taken as not
// yet set, and the allowed range is shown as a grey hint in its place.
QWidget *InstallmentEditPage::periodsRow(const QString &title, const QString &subtitle)
{
    return row(
        title,
        PageKit::text(working_.periods >= 1
                          ? translateArgs(QStringLiteral("共 %s 期"), {QString::number(working_.periods)})
                          : QStringLiteral("(1 ~ 600)"),
                      FormRows::valueOrHintLook(working_.periods < 1, QStringLiteral("installmentPeriodsValue"))),
        [this] { onPeriodsTap(); }, QStringLiteral("installmentPeriodsRow"), subtitle);
}

// The row gets no tap handler and therefore no arrow; only the switch changes the setting. Its
// callback goes through a QPointer because the switch holds it on its own.
QWidget *InstallmentEditPage::reckonRow(const QString &subtitle)
{
    QPointer<InstallmentEditPage> self(this);
    auto *reckon = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [self](bool on) {
            if (self)
                self->setReckon(on);
        },
        ZyContextExtensions::switchTrackColor(this), working_.reckon);
    reckon->setObjectName(QStringLiteral("installmentReckonSwitch"));
    reckon->setAccessibleName(translate(QStringLiteral("计入总负债")));
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    // The stretch in front keeps the switch at its natural size at the right end of the expanded
    // trailing area.
    line->addStretch(1);
    line->addWidget(reckon);
    return row(QStringLiteral("计入总负债"), box, {}, QStringLiteral("installmentReckonRow"), subtitle);
}

QWidget *InstallmentEditPage::infoSection()
{
    QList<QWidget *> rows;
    const QString name = working_.name.value_or(QString());
    rows << row(
        QStringLiteral("分期名"),
        PageKit::text(name.isEmpty() ? translate(QStringLiteral("(选填)")) : name,
                      FormRows::valueOrHintLook(name.isEmpty(), QStringLiteral("installmentNameValue"))),
        [this] { onNameTap(); }, QStringLiteral("installmentNameRow"));

    const QString photo = working_.photo.value_or(QString());
    QWidget *photoValue = nullptr;
    // A web address is loaded from the network. A local path is drawn only when it is the copy
    // picked in this edit and belongs to the app's own image files; another local path, such as
    // one that came with the plan, shows the optional hint instead.
    if (photo.startsWith(QLatin1String("http")))
        photoValue = new InstallmentPhotoView(ImageSource {ImageSource::Kind::network, photo, 5}, 28, 4);
    else if (!photo.isEmpty() && photo == pickedPhoto_ && OwnImageFiles::isOwn(photo))
        photoValue = new InstallmentPhotoView(ImageSource {ImageSource::Kind::file, photo}, 28, 4);
    else
        photoValue = PageKit::text(translate(QStringLiteral("(可选)")),
                                   FormRows::valueOrHintLook(true, QStringLiteral("installmentPhotoValue")));
    auto *photoBox = new QWidget;
    auto *photoLine = new QHBoxLayout(photoBox);
    photoLine->setContentsMargins(0, 0, 0, 0);
    photoLine->addStretch(1);
    photoLine->addWidget(photoValue);
    rows << row(QStringLiteral("分期图片"), photoBox, [this] { onPhotoTap(); }, QStringLiteral("installmentPhotoRow"));

    // With multiple currencies switched off the row is missing, but a currency already in working_
    // stays there and is stored with the plan.
    if (BillAmountEnvironment::current().multiCurrencyOn()) {
        const QString base = BillAmountEnvironment::current().baseCodeOrDefault();
        rows << row(
            QStringLiteral("币种"),
            PageKit::text(working_.currency.value_or(base),
                          FormRows::valueOrHintLook(!working_.currency, QStringLiteral("installmentCurrencyValue"))),
            [this] { onCurrencyTap(); }, QStringLiteral("installmentCurrencyRow"));
    }
    rows << row(
        QStringLiteral("金额"),
        PageKit::text(working_.amount > 0 ? NumExtension::formatCurrency(working_.amount) : QString(),
                      FormRows::valueOrHintLook(false, QStringLiteral("installmentAmountValue"))),
        [this] { onAmountTap(); }, QStringLiteral("installmentAmountRow"));
    // Tests whether the interest is set, not whether it is positive, so an entered 0 is shown as
    // an amount.
    rows << row(
        QStringLiteral("利息"),
        PageKit::text(working_.interest ? NumExtension::formatCurrency(*working_.interest)
                                        : translate(QStringLiteral("(选填)")),
                      FormRows::valueOrHintLook(!working_.interest, QStringLiteral("installmentInterestValue"))),
        [this] { onInterestTap(); }, QStringLiteral("installmentInterestRow"));
    rows << reckonRow(QStringLiteral("未入账分期是否计入总负债"));

    QWidget *section = sectionOf(QStringLiteral("分期信息"), QString(), rows);
    return section;
}

QWidget *InstallmentEditPage::settingSection()
{
    QList<QWidget *> rows;
    rows << startRow();
    rows << periodsRow(QStringLiteral("分期数"), QString());
    rows << row(
        QStringLiteral("分期方式"),
        PageKit::text(translate(methodLabel(working_.method)),
                      FormRows::valueOrHintLook(false, QStringLiteral("installmentMethodValue"))),
        [this] { onChoiceTap(0); }, QStringLiteral("installmentMethodRow"));
    rows << row(
        QStringLiteral("余数计入"),
        PageKit::text(translate(working_.remainMethod == 1 ? QStringLiteral("末期") : QStringLiteral("首期")),
                      FormRows::valueOrHintLook(false, QStringLiteral("installmentRemainValue"))),
        [this] { onChoiceTap(1); }, QStringLiteral("installmentRemainRow"));
    rows << row(
        QStringLiteral("小数计算方式"),
        PageKit::text(translate(precisionLabel(InstallmentCalculator::extraInfo(working_).precision)),
                      FormRows::valueOrHintLook(false, QStringLiteral("installmentPrecisionValue"))),
        [this] { onChoiceTap(2); }, QStringLiteral("installmentPrecisionRow"));
    // The credit limit row depends on the account behind working_.cid. A plan without an account,
    // or with one that is not a credit account, does not offer it.
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(working_.cid);
    if (account && account->isCredit)
        rows << row(
            QStringLiteral("占用信用卡额度"),
            PageKit::text(translate(InstallmentCalculator::reckonLimitDesc(working_)),
                          FormRows::valueOrHintLook(false, QStringLiteral("installmentReckonLimitValue"))),
            [this] { onChoiceTap(3); }, QStringLiteral("installmentReckonLimitRow"));
    // Three outcomes: the optional hint when no account is set, the account's description when it
    // is found, and a text for no account when the stored id finds nothing.
    QString repay = translate(QStringLiteral("(选填)"));
    if (working_.repayCid) {
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(working_.repayCid);
        repay = cash ? CashDates::nameDesc(*cash) : translate(QStringLiteral("无账户"));
    }
    rows << row(
        QStringLiteral("还款账户"),
        PageKit::text(repay, FormRows::valueOrHintLook(!working_.repayCid, QStringLiteral("installmentRepayValue"))),
        [this] { onRepayTap(); }, QStringLiteral("installmentRepayRow"),
        QStringLiteral("在生成分期账单的同时，会自动生成一条还款账单"));

    QWidget *section = sectionOf(QStringLiteral("分期设置"), QString(), rows);
    // The tip goes into the section's own layout, below the group of rows, and not into the group.
    // The cast relies on sectionOf giving the section a vertical box.
    auto *column = qobject_cast<QVBoxLayout *>(section->layout());
    const QString tip = tipText();
    if (!tip.isEmpty()) {
        QLabel *label = PageKit::text(tip, PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
        label->setObjectName(QStringLiteral("installmentTip"));
        label->setWordWrap(true);
        label->setContentsMargins(8, 8, 8, 0);
        column->addWidget(label);
    }
    return section;
}

// The first mortgage section. It borrows the name and picture rows from infoSection so that both
// kinds of plan share their look and behaviour, and leaves the amount and interest rows to
// loanSection, which shows them as two principals.
QWidget *InstallmentEditPage::mortgageInfoSection()
{
    const MortgageInfo info = working_.mortgage();
    // Built only as a source of rows. The tap handlers capture the page and not this section, so
    // the rows keep working after it is deleted.
    QWidget *full = infoSection();
    QList<QWidget *> rows;
    // Name and picture as for every plan.
    for (const char *name : {"installmentNameRow", "installmentPhotoRow"})
        if (QWidget *found = full->findChild<QWidget *>(QString::fromLatin1(name)))
            rows << found;
    // Rows must leave the old section before it is deleted, because a QWidget deletes its
    // children. sectionOf gives them a new parent further down.
    for (QWidget *found : rows)
        found->setParent(nullptr);
    delete full;
    rows << row(
        QStringLiteral("还款方式"),
        PageKit::text(translate(info.repay == 1 ? QStringLiteral("等额本金") : QStringLiteral("等额本息")),
                      FormRows::valueOrHintLook(false, QStringLiteral("mortgageRepayValue"))),
        [this] { onChoiceTap(4); }, QStringLiteral("mortgageRepayRow"));
    // The order follows the type numbers 0, 1 and 2. The clamp below keeps an out-of-range stored
    // type from reading past the array: 3 shows as the combined loan.
    const QString kinds[] = {QStringLiteral("商业贷款"), QStringLiteral("公积金贷款"), QStringLiteral("组合贷款")};
    // A new plan opens the choice sheet. On a stored plan the tap still answers, with the message
    // from setLoanType, but the arrow is hidden explicitly, since a row with a handler would
    // otherwise show one.
    QWidget *kind = row(
        QStringLiteral("贷款方式"),
        PageKit::text(translate(kinds[std::clamp(info.type, 0, 2)]),
                      FormRows::valueOrHintLook(false, QStringLiteral("mortgageTypeValue"))),
        [this] {
            if (isNew())
                onChoiceTap(5);
            else
                setLoanType(-1);
        },
        QStringLiteral("mortgageTypeRow"), QString(), isNew());
    rows << kind;
    rows << startRow();
    rows << periodsRow(info.type == 2 ? QStringLiteral("商业贷款期数") : QStringLiteral("贷款期数"),
                       QStringLiteral("如贷款为30年，请输入360"));
    // Only a combined loan can have two terms, so only type 2 offers a second count; the plan's
    // own periods then belong to the commercial part.
    if (info.type == 2)
        rows << row(
            QStringLiteral("公积金期数"),
            PageKit::text(info.gjjPeriods
                              ? translateArgs(QStringLiteral("共 %s 期"), {QString::number(*info.gjjPeriods)})
                              : translate(QStringLiteral("(选填)")),
                          FormRows::valueOrHintLook(!info.gjjPeriods, QStringLiteral("mortgageFundPeriodsValue"))),
            [this] { onMortgageNumberTap(4); }, QStringLiteral("mortgageFundPeriodsRow"),
            QStringLiteral("一般情况下公积金与商贷分期数一致，无需填写"));
    rows << reckonRow(QStringLiteral("未还本金、利息（预估值）是否计入总负债"));

    QWidget *section = sectionOf(QStringLiteral("基本信息"), QString(), rows);
    return section;
}

// Shows the rows each loan type needs: type 0 the commercial pair, type 1 the fund pair, type 2
// both. Hidden principals and rates stay in working_ while the user switches types, so they
// reappear on switching back; mortgageRefusal clears them at save.
QWidget *InstallmentEditPage::loanSection()
{
    const MortgageInfo info = working_.mortgage();
    QList<QWidget *> rows;
    if (info.type != 1) {
        rows << row(
            QStringLiteral("商业贷款金额"),
            PageKit::text(wanText(working_.amount),
                          FormRows::valueOrHintLook(false, QStringLiteral("mortgageAmountValue"))),
            [this] { onMortgageNumberTap(0); }, QStringLiteral("mortgageAmountRow"));
        rows << row(
            QStringLiteral("商业贷款利率"),
            PageKit::text(rateText(info.rate),
                          FormRows::valueOrHintLook(!(info.rate > 0), QStringLiteral("mortgageRateValue"))),
            [this] { onMortgageNumberTap(1); }, QStringLiteral("mortgageRateRow"),
            QStringLiteral("LPR利率填写换算后的利率；中途利率调整请在还款记录中更改"));
    }
    if (info.type != 0) {
        rows << row(
            QStringLiteral("公积金贷款金额"),
            PageKit::text(wanText(working_.interest.value_or(0.0)),
                          FormRows::valueOrHintLook(false, QStringLiteral("mortgageFundValue"))),
            [this] { onMortgageNumberTap(2); }, QStringLiteral("mortgageFundRow"));
        rows << row(
            QStringLiteral("公积金贷款利率"),
            PageKit::text(rateText(info.gjjRate),
                          FormRows::valueOrHintLook(!(info.gjjRate > 0), QStringLiteral("mortgageFundRateValue"))),
            [this] { onMortgageNumberTap(3); }, QStringLiteral("mortgageFundRateRow"),
            QStringLiteral("利率调整后修改为新的利率即可"));
    }
    // Rounding and repayment account are taken from the ordinary settings section, the same way
    // mortgageInfoSection borrows its rows. Each one is detached when found, before the remainder
    // is deleted.
    QWidget *settings = settingSection();
    for (const char *name : {"installmentPrecisionRow", "installmentRepayRow"})
        if (QWidget *found = settings->findChild<QWidget *>(QString::fromLatin1(name))) {
            found->setParent(nullptr);
            rows << found;
        }
    delete settings;
    QWidget *section = sectionOf(QStringLiteral("贷款设置"), QString(), rows);
    return section;
}

// One handler for five numbers: 0 and 2 are the commercial and fund principals, 1 and 3 their
// rates, 4 the fund periods. The number indexes titles without a check, so a new caller must stay
// within 0 to 4.
QCoro::Task<> InstallmentEditPage::onMortgageNumberTap(int which)
{
    QPointer<InstallmentEditPage> self(this);
    static const char *const titles[] = {"商业贷款金额", "商业贷款利率", "公积金贷款金额", "公积金贷款利率",
                                         "公积金期数"};
    NumberDialogRequest request;
    request.title = translate(QString::fromUtf8(titles[which]));
    if (which == 0 || which == 2) {
        request.placeholder = translate(QStringLiteral("如100万，请输入100"));
    } else if (which == 4) {
        request.placeholder = translate(QStringLiteral("数值范围(1 ～ 600)"));
        // Starts from 1 when no separate fund term is set, as that is the lowest count periodsOf
        // accepts.
        request.def = double(working_.mortgage().gjjPeriods.value_or(1));
        request.digit = 0;
    } else {
        request.placeholder = translate(QStringLiteral("数值范围 （0～100）"));
    }
    const std::optional<double> entered = co_await showNumberDialog(request);
    // The page can be gone when the dialog answers, and the setters below write to its members. A
    // cancelled dialog gives no number and changes nothing.
    if (!self || !entered)
        co_return;
    switch (which) {
    case 0:
    case 2:
        setMortgageAmount(*entered, which == 2);
        break;
    case 1:
    case 3:
        setRate(*entered, which == 3);
        break;
    default:
        setFundPeriodsFromInput(*entered);
        break;
    }
}

// Draws the bill template either as a card or as a plain row. Both carry the same object name, so
// keyboard focus carries over when the first template is set and one form replaces the other.
QWidget *InstallmentEditPage::templateSection()
{
    const BillBean &bill = working_.templateBill;
    QWidget *content = nullptr;
    if (templateIsSet(bill)) {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        auto *head = new QHBoxLayout;
        // Other fields can make the template count as set before it has a category, so the lookup
        // falls back to id 0.
        const BillTypeBean type = BillTypeManager::instance().typeOfTid(bill.tid.value_or(0));
        BillTypeIconOptions icon;
        icon.type = type;
        icon.size = 28;
        head->addWidget(new BillTypeIcon(icon));
        QLabel *typeName
            = PageKit::text(type.fullname(), PageKit::TextLook {.size = 15, .color = ZyContextExtensions::color87});
        typeName->setObjectName(QStringLiteral("installmentTemplateType"));
        head->addWidget(typeName, 1);
        column->addLayout(head);
        QLabel *chips = PageKit::text(templateChips(bill).join(QStringLiteral("   ")),
                                      PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
        chips->setObjectName(QStringLiteral("installmentTemplateChips"));
        chips->setWordWrap(true);
        column->addWidget(chips);
        QStringList tags;
        for (const TagBean &tag : BillTemplateMixin::shownTags(bill))
            tags << QLatin1Char('#') + tag.name;
        if (!tags.isEmpty()) {
            QLabel *tagLine = PageKit::text(tags.join(QStringLiteral("  ")),
                                            PageKit::TextLook {.size = 12, .color = ZyContextExtensions::tintColor});
            tagLine->setWordWrap(true);
            column->addWidget(tagLine);
        }
        if (!bill.remark.value_or(QString()).isEmpty()) {
            QLabel *remark = PageKit::text(translate(QStringLiteral("备注")) + QStringLiteral("：") + *bill.remark,
                                           PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
            remark->setWordWrap(true);
            column->addWidget(remark);
        }
        // Wraps the finished card in a single tile, so that a tap anywhere on it opens the
        // template sheet. content is then pointed at the tile, which is what goes into the group
        // below.
        MyListTileOptions options;
        options.titleWidget = content;
        options.showArrow = true;
        options.onTap = [this] { onTemplateTap(); };
        options.color = QColor(Qt::transparent);
        options.margin = QMargins();
        auto *tile = new MyListTile(options);
        tile->setObjectName(QStringLiteral("installmentTemplateRow"));
        tile->setAccessibleName(type.fullname());
        content = tile;
    } else {
        content = row(
            QStringLiteral("账单模板"),
            PageKit::text(translate(QStringLiteral("点击设置")),
                          FormRows::valueOrHintLook(true, QStringLiteral("installmentTemplateValue"))),
            [this] { onTemplateTap(); }, QStringLiteral("installmentTemplateRow"));
    }
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        installmentSectionHeader(QStringLiteral("账单设置"), QStringLiteral("分期账单将使用以下模板生成账单"), this));
    column->addWidget(BillTemplateMixin::collection({content}));
    return section;
}

// Throws the rows away and builds them again from working_. The constructor and the setters call
// it, so a pointer to a row must not be kept across a setter call.
void InstallmentEditPage::refresh()
{
    // The name is copied before the rows are cleared, because the focused widget is usually one of
    // them. A row that no longer exists afterwards, such as the credit limit row after a change of
    // account, simply gets no focus back.
    QWidget *focused = focusWidget();
    const QString focusName = focused ? focused->objectName() : QString();
    // Out of the tree at once, so that lookups find only the new rows.
    PageKit::clearLayout(sections_);
    if (working_.isMortgage()) {
        sections_->addWidget(mortgageInfoSection());
        sections_->addWidget(loanSection());
    } else {
        sections_->addWidget(infoSection());
        sections_->addWidget(settingSection());
    }
    sections_->addWidget(templateSection());
    // The rows are rebuilt on every change: the keyboard stays on its row.
    if (!focusName.isEmpty())
        if (QWidget *again = findChild<QWidget *>(focusName); again && again->isVisibleTo(this))
            again->setFocus();
}

// ---- taps ----

QCoro::Task<> InstallmentEditPage::onNameTap()
{
    // The dialog runs while the page may be closed, so the guard is tested before setName uses it.
    // Confirming an empty text is accepted and stores an empty name; only cancelling leaves the
    // name alone.
    QPointer<InstallmentEditPage> self(this);
    const std::optional<QString> entered
        = co_await showTextFieldDialog(translate(QStringLiteral("分期名称")), translate(QStringLiteral("(选填)")));
    if (self && entered)
        setName(*entered);
}

QCoro::Task<> InstallmentEditPage::onPhotoTap()
{
    QPointer<InstallmentEditPage> self(this);
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Camera};
    // Removing the picture arrives through this callback and not through the returned path. An
    // empty or missing path therefore means that nothing was picked, and the current picture
    // stays.
    options.onResetCallback = [self] {
        if (self)
            self->setPhoto(std::nullopt);
    };
    const std::optional<QString> picked = co_await pickerImage(this, std::move(options));
    if (!self || !picked || picked->isEmpty())
        co_return;
    setPickedPhoto(*picked);
}

// Marks the path as picked in this edit, which is what lets infoSection preview it and uploadPhoto
// send it. The mark must be set before setPhoto, because setPhoto rebuilds the rows and the
// preview compares the two paths.
void InstallmentEditPage::setPickedPhoto(const QString &path)
{
    pickedPhoto_ = path;
    setPhoto(path);
}

QCoro::Task<> InstallmentEditPage::onCurrencyTap()
{
    QPointer<InstallmentEditPage> self(this);
    // Without a currency of its own the plan is shown in the base currency, and that one is
    // preselected. The plan is given an explicit code only when one is chosen.
    const QString shown = working_.currency.value_or(BillAmountEnvironment::current().baseCodeOrDefault());
    const std::optional<CurrencyBean> chosen = co_await UsedCurrencyChooseSheet::show(this, shown);
    if (self && chosen && !chosen->code.isEmpty())
        setCurrency(chosen->code);
}

QCoro::Task<> InstallmentEditPage::onAmountTap()
{
    // The same pattern serves the interest and period handlers. A refused number is reported by
    // the setter itself, so its return value is not needed here.
    QPointer<InstallmentEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("分期金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (self && entered)
        setAmount(*entered);
}

QCoro::Task<> InstallmentEditPage::onInterestTap()
{
    QPointer<InstallmentEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("分期利息"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (self && entered)
        setInterest(*entered);
}

QCoro::Task<> InstallmentEditPage::onStartTap()
{
    QPointer<InstallmentEditPage> self(this);
    // Whether a time of day can be picked follows the user's own bill setting.
    const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(this, working_.date, false, withTime);
    if (self && chosen)
        setStartDate(*chosen);
}

QCoro::Task<> InstallmentEditPage::onPeriodsTap()
{
    QPointer<InstallmentEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("分期数"));
    request.placeholder = translate(QStringLiteral("数值范围(1 ～ 600)"));
    // A new plan can still have 0 periods, which lies outside the accepted range, so the dialog
    // starts at 1 or more.
    request.def = double(std::max(working_.periods, 1));
    request.digit = 0;
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (self && entered)
        setPeriodsFromInput(*entered);
}

// Offers one fixed list of choices and passes the answer to its setter. The numbers are: 0 method,
// 1 remainder, 2 rounding, 3 credit limit, 4 repayment kind, 5 loan type. Two switches use them,
// one to build the list and one to apply the answer, and they must be changed together; 3 is the
// default branch in both.
QCoro::Task<> InstallmentEditPage::onChoiceTap(int which)
{
    QPointer<InstallmentEditPage> self(this);
    QString title;
    QVariantList items;
    switch (which) {
    case 0:
        title = QStringLiteral("分期方式");
        for (qint64 method = 0; method <= 2; ++method)
            items << installmentChoice(methodLabel(method), method);
        break;
    case 1:
        title = QStringLiteral("余数计入方式");
        items << installmentChoice(QStringLiteral("首期"), 0) << installmentChoice(QStringLiteral("末期"), 1);
        break;
    case 2:
        title = QStringLiteral("小数计算方式");
        for (int precision = 0; precision <= 2; ++precision)
            items << installmentChoice(precisionLabel(precision), precision);
        break;
    case 4:
        title = QStringLiteral("还款方式");
        items << installmentChoice(QStringLiteral("等额本息"), 0) << installmentChoice(QStringLiteral("等额本金"), 1);
        break;
    case 5:
        title = QStringLiteral("贷款方式");
        items << installmentChoice(QStringLiteral("商业贷款"), 0) << installmentChoice(QStringLiteral("公积金贷款"), 1)
              << installmentChoice(QStringLiteral("组合贷款"), 2);
        break;
    default:
        title = QStringLiteral("占用信用卡额度");
        // -1 stands for none: the sheet answers no null.
        items << installmentChoice(QStringLiteral("不占用"), -1) << installmentChoice(QStringLiteral("本金+利息"), 0)
              << installmentChoice(QStringLiteral("仅本金"), 1);
        break;
    }
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, translate(title), items);
    // Dismissing the sheet gives no value and keeps the former setting, which is why taking up no
    // credit limit needs an entry of its own.
    if (!self || !chosen)
        co_return;
    const qint64 value = chosen->toLongLong();
    switch (which) {
    case 0:
        setMethod(value);
        break;
    case 1:
        setRemainMethod(value);
        break;
    case 2:
        setPrecision(int(value));
        break;
    case 4:
        setRepay(int(value));
        break;
    case 5:
        setLoanType(int(value));
        break;
    default:
        setReckonLimit(value < 0 ? std::nullopt : std::optional<qint64>(value));
        break;
    }
}

QCoro::Task<> InstallmentEditPage::onRepayTap()
{
    QPointer<InstallmentEditPage> self(this);
    CashChooseSheet::Inputs inputs;
    // The plan's own account is left out of the list, as money cannot be repaid from the account
    // that owes it. onSaveBtn compares the two again, because the template may be changed after
    // this choice.
    if (working_.cid)
        inputs.excludeCid = {*working_.cid};
    const std::optional<CashBean> chosen = co_await CashChooseSheet::show(this, inputs);
    if (!self)
        co_return;
    // Closing the chooser is how the repayment account is removed.
    setRepayCid(chosen ? chosen->cid : std::nullopt);
}

QCoro::Task<> InstallmentEditPage::onTemplateTap()
{
    QPointer<InstallmentEditPage> self(this);
    // The sheet is given the current template and answers with an edited bill or nothing. Nothing
    // keeps the template; a bill goes through setTemplate, which also moves the plan's account.
    const std::optional<BillBean> edited = co_await InstallmentBillTemplateSheet::show(this, working_.templateBill);
    if (self && edited)
        setTemplate(*edited);
}

// ---- save ----

QCoro::Task<bool> InstallmentEditPage::uploadPhoto()
{
    // Answers true when the save may go on, including when there is nothing to send, and false
    // when it must stop. An empty picture or a web address needs no upload.
    const QString photo = working_.photo.value_or(QString());
    if (photo.isEmpty() || photo.startsWith(QLatin1String("http")))
        co_return true;
    // Only the copy picked in this edit is ours to send and delete; a local
    // reference that came with the plan (a backup's) stays as it is.
    if (photo != pickedPhoto_ || !OwnImageFiles::isOwn(photo))
        co_return true;
    QPointer<InstallmentEditPage> self(this);
    try {
        // The picture is reduced before sending. A failure to read or compress it ends the save
        // and leaves the local copy in place for another try.
        const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(photo, QSizeF(1000, 1000));
        if (!bytes || bytes->isEmpty()) {
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        const QString address = co_await Apis::uploadImage(*bytes, QStringLiteral("installment"));
        // The page may have been closed during the upload; working_ and pickedPhoto_ must not be
        // touched then.
        if (!self)
            co_return false;
        if (address.isEmpty()) {
            showToast(translate(QStringLiteral("图片上传失败")));
            co_return false;
        }
        // The local copy is removed only once an address has come back, so a failed upload can be
        // repeated. Clearing pickedPhoto_ also keeps a second save from sending again: the new
        // address no longer equals the picked path, and this function returns true early.
        OwnImageFiles::removeOwn(photo);
        pickedPhoto_.clear();
        working_.photo = address;
    } catch (const std::exception &error) {
        logError(QStringLiteral("installment photo"), error);
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return false;
    }
    co_return true;
}

// Ends a save that stopped early: the loading display goes and the button works again. It writes a
// member, so the page must still exist.
void InstallmentEditPage::endSave()
{
    hideLoading();
    saving_ = false;
}

// Both the button on the page and the action in the dialog's title bar come here. True means that
// the plan was stored, even if generating its bills failed or the page closed meanwhile.
QCoro::Task<bool> InstallmentEditPage::onSaveBtn()
{
    // Drops a second press while a save is waiting on a dialog, an upload or bill generation,
    // which would otherwise store the plan twice.
    if (saving_)
        co_return false;
    if (!ensureRecordPresent(this))
        co_return false;
    // The mortgage check can also tidy working_, so it has to run before needReset compares the
    // plan with its opened form; left-over values of another loan type could otherwise count as a
    // change.
    const std::optional<QString> refusal
        = working_.isMortgage() ? mortgageRefusal(working_) : formRefusal(working_);
    if (refusal) {
        showToast(translate(*refusal));
        co_return false;
    }
    // The template decides the account that is stored. This must come before the comparison below,
    // which would otherwise test an outdated account.
    working_.cid = working_.templateBill.cid;
    // Tests that a repayment account is set first: two unset accounts are equal too, but they are
    // no conflict.
    if (working_.repayCid && working_.repayCid == working_.cid) {
        showToast(translate(QStringLiteral("还款账户和分期账户不能是同一个")));
        co_return false;
    }
    // Set after the checks, which return without waiting, and before the first await. Each later
    // exit that finds the page alive has to clear it, or the button stays dead.
    saving_ = true;
    QPointer<InstallmentEditPage> self(this);
    const bool editing = !isNew();
    bool reset = false;
    // A new plan has no bills to replace and is not asked about. For a stored one, working_ is
    // compared with the plan as it was opened.
    if (!isNew() && InstallmentCalculator::needReset(working_, plan_)) {
        AlertDialogOptions question;
        question.okText = translate(QStringLiteral("继续"));
        if (working_.isMortgage())
            question.tipText = translate(QStringLiteral("如需提前还款或利率调整，请在还款记录中设置"));
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("提示")),
            translateArgs(QStringLiteral("%s设置已调整，原分期账单会被删除，将按照新的分期设置重新生成分期账单。是否继续？"),
                          {translate(working_.isMortgage() ? QStringLiteral("房贷") : QStringLiteral("分期"))}),
            question);
        if (!self)
            co_return false;
        // Closing the question without an answer counts as a no. The edits stay in the form, so
        // the user can change them and save again.
        if (!answer || !*answer) {
            showToast(translate(QStringLiteral("操作已取消")));
            saving_ = false;
            co_return false;
        }
        // Tells storeInstallment that the user agreed to have the former bills replaced.
        reset = true;
    }
    // Created only after the question has been answered, so the loading display does not cover the
    // dialog; it spans the upload, the store and the bill generation.
    LoadingGuard loading;
    // False has two causes here: the upload failed, or the page was closed during it. saving_
    // belongs to the page and can be reset only in the first case.
    if (!co_await uploadPhoto()) {
        if (self)
            endSave();
        else
            loading.hide();
        co_return false;
    }
    // The plan may have been deleted while the question or the upload waited;
    // its page closed then, and nothing is written for it.
    if (editing && (!self || !ensureRecordPresent(this))) {
        if (self)
            endSave();
        else
            hideLoading();
        co_return false;
    }
    InstallmentBean stored;
    try {
        // The source bill travels along with the plan, and the stored plan that comes back is used
        // from here on in place of working_.
        stored = RecycleController::instance().storeInstallment(working_, reset, srcBill_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("installment save"), error);
        endSave();
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    // The picture the plan no longer names goes once the plan is stored; a
    // later save must not delete the new one.
    if (stored.photo != openedPhoto_)
        Apis::deleteImage(openedPhoto_);
    // From now on the stored picture is the one in use, and a later save compares against it.
    openedPhoto_ = stored.photo;
    // Stays false when generation throws, so a stored plan being edited then announces no new
    // bills.
    bool generated = false;
    try {
        generated = co_await RecycleController::instance().excuteInstallment(stored);
    } catch (const std::exception &error) {
        // The plan is stored; the engine books what is left on its next run.
        logError(QStringLiteral("installment generate"), error);
    }
    if (generated || isNew()) {
        try {
            dbInstance().changeListener().announce(QStringLiteral("bill_record"));
        } catch (const std::exception &error) {
            logError(QStringLiteral("installment generate"), error);
        }
        // Posted outside the try block, so the event still goes out when the database announcement
        // above has thrown.
        AppEventBus::instance().post(EventBill {BillChange::insertedBulk, {}});
    }
    loading.hide();
    saved_ = stored;
    // The plan is already stored, so a page that closed in the meantime still answers true; only
    // syncing the form and closing the dialog are skipped.
    if (!self)
        co_return true;
    working_ = InstallmentCalculator::copy(stored);
    saving_ = false;
    // Hands the stored plan to the waiting show, which unwraps it from the QVariant and returns it
    // to its caller.
    closeZyDialog(this, QVariant::fromValue(stored));
    co_return true;
}
