/*
 * Lets the user set chosen fields to one shared value across a list of selected bills. The state
 * works out from the bills which fields may be offered, then keeps the picked fields in order
 * together with their values. A tap on a chip, or on the row of a field that is not a flag, awaits
 * the chooser; an answer goes into the state and rebuilds the rows, and a missing answer changes
 * nothing. Confirming turns the picks into columns, saves them without suspending and closes the
 * dialog with true. The list of picked fields and the map of values must name the same fields,
 * which choosing and removing keep true.
 */
#include "features/functions/bill/bill_multi_edit.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/choose_type.h"
#include "core/db/beans/json_kinds.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/cash_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/multi_image.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr qint64 kMillisPerDay = 86400000;
const QString kDefaultUser = QStringLiteral("assets/images/def_user.png");

// Decides how a field's row is edited: a flag gets a switch inside the row, other fields reopen
// their chooser on a tap. A new flag has to be added here, in flagColumn, and in the flag cases of
// writeValues, the standard chooser and valueView.
bool isFlag(MultiParam param)
{
    return param == MultiParam::excludeBudget || param == MultiParam::noStatistics
        || param == MultiParam::canReimbursement;
}

// The column of a flag field.
const char *flagColumn(MultiParam param)
{
    // Must be asked for flag fields alone: the default branch answers "canReimbursement" for every
    // other value, so a field such as remark would be written to the wrong column. writeValues
    // calls it only from its three flag cases.
    switch (param) {
    case MultiParam::excludeBudget:
        return "excludeBudget";
    case MultiParam::noStatistics:
        return "noStatistics";
    default:
        return "canReimbursement";
    }
}

// The one member of a split that names a member, or none.
std::optional<qint64> soleMember(const BillMembers &split)
{
    // The size test comes first because first() needs a non-empty list. One member with id 7 gives
    // 7; one member with id 0, two members or an empty split give none.
    if (split.members.size() == 1 && split.members.first().mid > 0)
        return split.members.first().mid;
    return std::nullopt;
}

// A small picture and a text side by side, as most values show.
QWidget *pictureAndText(QWidget *picture, const QString &text, const QWidget *)
{
    // The holder starts without a parent, and whoever places it takes it over. The layout makes
    // the picture and the text children of the holder, so they go with it. A null picture leaves
    // the text alone in the row.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (picture)
        row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addWidget(PageKit::text(text, PageKit::look(PageKit::TextRole::Body, 14)), 0, Qt::AlignVCenter);
    return holder;
}

QWidget *avatar(const std::optional<QString> &image, double size)
{
    ZyImageOptions options;
    options.image = image;
    options.width = size;
    options.height = size;
    options.defaultImage = kDefaultUser;
    return new ZyImage(options);
}

} // namespace

// One text serves the field's chip, the title of its row and the question of the flag dialog, so a
// change of wording shows in all three. A value outside the cases gives an empty string.
QString desc(MultiParam param)
{
    switch (param) {
    case MultiParam::book:
        return translate(QStringLiteral("账本"));
    case MultiParam::cash:
        return translate(QStringLiteral("资产账户"));
    case MultiParam::member:
        return translate(QStringLiteral("成员"));
    case MultiParam::payer:
        return translate(QStringLiteral("付款人/收款人"));
    case MultiParam::tag:
        return translate(QStringLiteral("标签"));
    case MultiParam::billTime:
        return translate(QStringLiteral("账单时间"));
    case MultiParam::excludeBudget:
        return translate(QStringLiteral("不计入预算"));
    case MultiParam::noStatistics:
        return translate(QStringLiteral("不计入收支"));
    case MultiParam::canReimbursement:
        return translate(QStringLiteral("可报销"));
    case MultiParam::remark:
        return translate(QStringLiteral("备注"));
    case MultiParam::billType:
        return translate(QStringLiteral("分类"));
    case MultiParam::contact:
        return translate(QStringLiteral("联系人"));
    }
    return {};
}

// ---- state ----

BillMultiEditState::BillMultiEditState(QList<BillBean> bills)
    : bills_(std::move(bills))
    , offered_(offeredParams(bills_))
{
}

// Starts from eight common fields, adds those that the kinds of the bills permit, then takes away
// what single bills rule out. The order of the result is the order of the chips. Two plain expense
// bills, neither refunded, in installments nor combined, get the eight plus noStatistics,
// billType, excludeBudget and canReimbursement, twelve in all. A plain income bill with a plain
// expense bill gets the eight plus noStatistics, nine in all.
QList<MultiParam> BillMultiEditState::offeredParams(const QList<BillBean> &bills)
{
    QList<MultiParam> params = {MultiParam::book,     MultiParam::cash,   MultiParam::member, MultiParam::tag,
                                MultiParam::billTime, MultiParam::remark, MultiParam::payer,  MultiParam::contact};
    QSet<int> kinds;
    // Starts false for an empty list, because the loop below would otherwise leave it true and
    // noStatistics would be offered for no bills.
    bool allIncomeOrExpense = !bills.isEmpty();
    bool anyRefunded = false;
    bool anyInstallment = false;
    bool anyCombined = false;
    for (const BillBean &bill : bills) {
        kinds.insert(bill.income);
        allIncomeOrExpense
            = allIncomeOrExpense && (bill.income == BillKind::income || bill.income == BillKind::expense);
        anyRefunded = anyRefunded || bill.hasRefunded();
        anyInstallment = anyInstallment || bill.insId.has_value();
        // An empty combine list counts the same as none, so such a bill does not lose the fields
        // taken away further down.
        anyCombined = anyCombined || (bill.combine && !bill.combine->isEmpty());
    }
    if (allIncomeOrExpense)
        params.append(MultiParam::noStatistics);
    // Fields tied to one kind need every bill to share it. This also lets the type chooser take
    // the kind from the first bill alone.
    if (kinds.size() == 1) {
        const int kind = *kinds.cbegin();
        if (kind == BillKind::income || kind == BillKind::expense)
            params.append(MultiParam::billType);
        if (kind == BillKind::expense) {
            params.append(MultiParam::excludeBudget);
            // One refunded bill is enough to withhold canReimbursement from the whole selection,
            // while excludeBudget stays on offer.
            if (!anyRefunded)
                params.append(MultiParam::canReimbursement);
        }
    }
    // The removals have to follow the additions above, since billType and canReimbursement are
    // appended there and may be withdrawn here. Removing a field that was never added does
    // nothing, so the three rules can overlap freely.
    const auto removeAll = [&params](std::initializer_list<MultiParam> gone) {
        for (const MultiParam param : gone)
            params.removeAll(param);
    };
    // A single transfer or loan in a mixed selection is enough. One transfer with one expense,
    // neither in installments nor combined, leaves book, member, tag, billTime and remark.
    if (kinds.contains(BillKind::transfer) || kinds.contains(BillKind::loan))
        removeAll({MultiParam::cash, MultiParam::payer, MultiParam::contact});
    if (anyInstallment)
        removeAll({MultiParam::cash, MultiParam::billType, MultiParam::canReimbursement, MultiParam::billTime});
    if (anyCombined)
        removeAll({MultiParam::cash, MultiParam::member});
    return params;
}

// Hands out a copy, so a caller may change it freely; nothing reaches the state until it is passed
// to choose. No value means that the field is not picked, which differs from a picked field
// holding an empty value.
std::optional<MultiValue> BillMultiEditState::valueOf(MultiParam param) const
{
    const auto found = values_.constFind(param);
    if (found == values_.cend())
        return std::nullopt;
    return *found;
}

void BillMultiEditState::choose(MultiParam param, MultiValue value)
{
    // A field picked again keeps its place and only its value is replaced. The order of first
    // picking is thus both the order of the rows and the order of the written columns. After a
    // removal, a new pick goes to the end.
    if (!chosen_.contains(param))
        chosen_.append(param);
    values_.insert(param, std::move(value));
}

void BillMultiEditState::remove(MultiParam param)
{
    // Both containers have to change together: a field left in the list without a value would make
    // rebuildRows dereference an empty optional.
    chosen_.removeAll(param);
    values_.remove(param);
}

// Translates each picked field into one column, and for members and tags also fills the separate
// flag and ids of the result. Fields that were not picked add nothing, so a null column means "set
// to nothing", not "leave as it is". It only reads the state, so a second save after a failure
// builds the same values again.
BillMultiEditValues BillMultiEditState::writeValues() const
{
    BillMultiEditValues values;
    const auto column = [&values](const char *name, SqlValue value) {
        values.columns.append({QString::fromLatin1(name), std::move(value)});
    };
    for (const MultiParam param : chosen_) {
        // The const lookup of a Qt map returns a copy, and binding it to this reference keeps it
        // alive to the end of the loop step.
        const MultiValue &value = values_[param];
        switch (param) {
        case MultiParam::book:
            // A book without an id is written as book 1, so this column is never null.
            column("bid", value.book.bid.value_or(1));
            break;
        case MultiParam::cash: {
            const qint64 cid = value.cash.cid.value_or(0);
            // Id 0 and a missing id both mean no account and are written as null; id 5 is written
            // as 5.
            column("cid", cid != 0 ? SqlValue(cid) : SqlValue());
            break;
        }
        case MultiParam::member: {
            const std::optional<qint64> member = soleMember(value.members);
            column("members", member);
            // Set even when the member is none, so that picking "no member" can be told apart from
            // not picking the field at all.
            values.setsMembers = true;
            values.memberId = member;
            break;
        }
        case MultiParam::payer:
            // The payer's id is stored as text, unlike the ids of the other columns: 12 becomes
            // "12". The dereference is reached only for an id above 0, and anything else becomes
            // null.
            column("payer", value.payer.mid.value_or(0) > 0 ? SqlValue(QString::number(*value.payer.mid)) : SqlValue());
            break;
        case MultiParam::tag: {
            // Tags without an id are skipped. If no id remains, the column is null and tagIds is
            // empty, yet setsTags is still true: picking an empty set of tags is a change in its
            // own right.
            QList<qint64> ids;
            for (const TagBean &tag : value.tags) {
                if (tag.tagId)
                    ids.append(*tag.tagId);
            }
            column("tags", ids.isEmpty() ? SqlValue() : SqlValue(JsonKinds::idListText(ids)));
            values.setsTags = true;
            values.tagIds = ids;
            break;
        }
        case MultiParam::billTime:
            column("billTime", value.billTime.toMSecsSinceEpoch());
            break;
        case MultiParam::excludeBudget:
        case MultiParam::noStatistics:
        case MultiParam::canReimbursement:
            column(flagColumn(param), value.flag);
            break;
        case MultiParam::remark:
            column("remark", value.remark);
            break;
        case MultiParam::billType:
            column("tid", value.type.tid);
            break;
        case MultiParam::contact: {
            const qint64 id = value.contact.cmgid.value_or(0);
            column("contact", id != 0 ? SqlValue(id) : SqlValue());
            break;
        }
        }
    }
    return values;
}

// ---- choosers ----

MultiParamChooser &BillMultiEdit::chooser()
{
    // Built on first use and returned by reference, so assigning to the result replaces the
    // chooser for every later tap in any of these dialogs.
    static MultiParamChooser chooser = standardChooser();
    return chooser;
}

MultiParamChooser BillMultiEdit::standardChooser()
{
    // The lambda captures nothing, which matters for a coroutine: captures live in the function
    // object, not in the coroutine frame, and could be gone after a suspension. The current value
    // is passed by copy for the same reason. The bills come by reference and are read only before
    // the first await.
    return [](QWidget *context, MultiParam param, std::optional<MultiValue> current,
              const QList<BillBean> &bills) -> QCoro::Task<std::optional<MultiValue>> {
        // Starts from the present value and each case overwrites only its own member. Returning
        // nothing means the user gave no answer, and the caller then keeps what was there.
        MultiValue value = current.value_or(MultiValue {});
        switch (param) {
        case MultiParam::book: {
            const std::optional<BillBookBean> preset = current ? std::optional(current->book) : std::nullopt;
            const std::optional<BillBookBean> book = co_await BookChooseSheet::show(context, ChooseType::local, preset);
            if (!book)
                co_return std::nullopt;
            value.book = *book;
            co_return value;
        }
        case MultiParam::cash: {
            CashChooseSheet::Inputs inputs;
            // An account without an id is still an answer here: it is kept as the value and
            // written as null, whereas no answer leaves the field untouched.
            inputs.mustChoose = false;
            const std::optional<CashBean> cash = co_await CashChooseSheet::show(context, inputs);
            if (!cash)
                co_return std::nullopt;
            value.cash = *cash;
            co_return value;
        }
        case MultiParam::member: {
            const std::optional<BillMembers> members
                = co_await BillMembersSheet::show(context, std::nullopt, true, 0, std::nullopt);
            if (!members)
                co_return std::nullopt;
            value.members = *members;
            co_return value;
        }
        case MultiParam::payer: {
            MemberChooseSheet::ShowOptions options;
            options.title = translate(QStringLiteral("付款人/收款人"));
            if (current && current->payer.mid)
                options.selectMids = {*current->payer.mid};
            const std::optional<MemberBean> payer = co_await MemberChooseSheet::show(context, options);
            if (!payer)
                co_return std::nullopt;
            value.payer = *payer;
            co_return value;
        }
        case MultiParam::tag: {
            // The tag chooser reports through a callback instead of a result. The optional stays
            // empty if nothing was reported, while a reported empty list is a real choice. Shared
            // ownership keeps the target valid for as long as either the callback or this
            // coroutine holds it.
            auto reported = std::make_shared<std::optional<QList<TagBean>>>();
            const QList<TagBean> preset = current ? current->tags : QList<TagBean>();
            std::function<void(const QList<TagBean> &)> report
                = [reported](const QList<TagBean> &tags) { *reported = tags; };
            co_await chooseTags(context, std::nullopt, std::move(report), preset);
            if (!*reported)
                co_return std::nullopt;
            value.tags = **reported;
            co_return value;
        }
        case MultiParam::billTime: {
            // The user's own bill setting decides whether the picker asks for a time of day or for
            // a date only.
            const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
            const std::optional<QDateTime> preset = current ? std::optional(current->billTime) : std::nullopt;
            const std::optional<QDateTime> time = co_await DatePickerSheet::show(context, preset, false, withTime);
            if (!time)
                co_return std::nullopt;
            value.billTime = *time;
            co_return value;
        }
        case MultiParam::excludeBudget:
        case MultiParam::noStatistics:
        case MultiParam::canReimbursement: {
            const bool preset = current ? current->flag : false;
            const std::optional<bool> flag = co_await showBoolDialog(desc(param), preset);
            if (!flag)
                co_return std::nullopt;
            value.flag = *flag;
            co_return value;
        }
        case MultiParam::remark: {
            TextFieldDialogOptions options;
            options.defaultText = current ? current->remark : QString();
            options.maxLines = 3;
            options.showExpandButton = true;
            const std::optional<QString> remark = co_await showTextFieldDialog(
                translate(QStringLiteral("备注")), translate(QStringLiteral("点击输入备注...")), options);
            if (!remark)
                co_return std::nullopt;
            value.remark = *remark;
            co_return value;
        }
        case MultiParam::billType: {
            // The first bill can speak for the rest because billType is offered only where all the
            // bills have one kind. The empty case merely keeps first() from being called on an
            // empty list.
            const qint64 kind = bills.isEmpty() ? BillKind::expense : bills.first().income;
            const std::optional<qint64> preset = current ? current->type.tid : std::nullopt;
            const std::optional<BillTypeBean> type
                = co_await BillTypeChooseSheet::show(context, kind, std::nullopt, false, preset);
            if (!type)
                co_return std::nullopt;
            value.type = *type;
            co_return value;
        }
        case MultiParam::contact: {
            const std::optional<qint64> presetContact = current ? current->contact.cmgid : std::nullopt;
            const std::optional<CommonGroupBean> contact = co_await ContactChooseSheet::show(context, presetContact);
            if (!contact)
                co_return std::nullopt;
            value.contact = *contact;
            co_return value;
        }
        }
        co_return std::nullopt;
    };
}

// ---- dialog ----

BillMultiEdit::BillMultiEdit(QList<BillBean> bills, QWidget *parent)
    : QWidget(parent)
    , state_(std::move(bills))
{
    setObjectName(QStringLiteral("billMultiEdit"));
    auto *body = new QWidget;
    auto *column = bareColumn(body);

    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("批量编辑"));
    bar.leading = new ZyBackButton([this] { requestZyDialogDismiss(this); });
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(12);

    // The offered fields.
    auto *offer = new QWidget;
    auto *offerColumn = bareColumn(offer);
    offerColumn->setSpacing(10);
    offerColumn->addWidget(PageKit::text(translate(QStringLiteral("以下是选中账单可批量编辑的属性：")),
                                         PageKit::TextLook {.size = 12,
                                                            .weight = QFont::DemiBold,
                                                            .color = ZyContextExtensions::color54,
                                                            .alignment = Qt::AlignLeft,
                                                            .wrap = true}));
    auto *chipsHolder = new QWidget;
    auto *chips = new WrapLayout(chipsHolder, 8, 8);
    ZyButtonStyle chipStyle;
    chipStyle.restFill = ZyContextExtensions::buttonBackground(this);
    chipStyle.text = ZyContextExtensions::foregroundColor(this);
    chipStyle.padding = QMargins(12, 4, 12, 4);
    chipStyle.shape = ZyButtonStyle::Shape::stadium;
    // The chips are made once, since the offered fields depend on the bills alone; later changes
    // rebuild the rows and leave the chips as they are.
    for (const MultiParam param : state_.offered()) {
        auto *label = new QLabel(desc(param));
        PageKit::style(label, PageKit::TextLook {.size = 14, .weight = -1});
        ZyTextButton::Options options;
        options.style = chipStyle;
        auto *chip = new ZyTextButton(
            label,
            [this, param] {
                // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs
                // on after its handle is gone. That is why onParamTap has to guard itself against
                // the dialog closing in the meantime.
                QCoro::Task<> opening = onParamTap(param);
                Q_UNUSED(opening);
            },
            options);
        chip->setObjectName(QStringLiteral("billMultiEditChip%1").arg(int(param)));
        chips->addWidget(chip);
        chips_.insert(param, chip);
    }
    offerColumn->addWidget(chipsHolder);
    inner->addWidget(dialogCard(offer, &StandardThemeData::card, 8, {}, QMargins(12, 12, 12, 12)));

    // The chosen values.
    auto *chosen = new QWidget;
    auto *chosenColumn = bareColumn(chosen);
    chosenColumn->setSpacing(8);
    chosenColumn->addWidget(PageKit::text(translate(QStringLiteral("选中账单将全部设置为以下属性")),
                                          PageKit::TextLook {.size = 12,
                                                             .weight = QFont::DemiBold,
                                                             .color = ZyContextExtensions::color54,
                                                             .alignment = Qt::AlignLeft,
                                                             .wrap = true}));
    EmptyView::Options emptyLook;
    emptyLook.showTitle = false;
    emptyLook.height = 100;
    emptyLook.iconWidth = 100;
    empty_ = new EmptyView(emptyLook);
    chosenColumn->addWidget(empty_);
    rowsHolder_ = new QWidget;
    rowsLayout_ = bareColumn(rowsHolder_);
    chosenColumn->addWidget(rowsHolder_);
    inner->addWidget(dialogCard(chosen, &StandardThemeData::card, 8, {}, QMargins(12, 12, 12, 12)));

    ZyConfirmButton::Options confirmLook;
    confirmLook.margin = QMargins(0, 20, 0, 10);
    confirm_ = new ZyConfirmButton(
        translate(QStringLiteral("确认修改")), [this] { onSave(); }, confirmLook);
    confirm_->setObjectName(QStringLiteral("billMultiEditConfirm"));
    inner->addWidget(confirm_);
    setZyDialogDefaultButton(confirm_->button());

    column->addWidget(new FittedScrollArea(content), 1);
    setDialogCardBody(this, body, 8);
    // Comes last because it uses the empty view, the rows holder and its layout, all made above.
    // With nothing picked yet, it shows the empty view and hides the rows.
    rebuildRows();
}

QCoro::Task<std::optional<bool>> BillMultiEdit::show(QWidget *context, QList<BillBean> bills)
{
    // Checked before any widget is made, so an empty selection costs only a message and gives the
    // caller the same result as a dismissed dialog.
    if (bills.isEmpty()) {
        showToast(translate(QStringLiteral("请选择账单")));
        co_return std::nullopt;
    }
    QWidget *root = context ? context->window() : zyRootContext();
    ZyDialogOptions options = cardDialogOptions(kMaxWidth);
    options.barrierColor = ZyContextExtensions::barrierColor(root);
    // Without a window to measure, the height is taken as 800, so that the limit below still has a
    // usable value.
    const double windowHeight = root ? root->height() : 800;
    options.constraints = SizeLimits {0, kMaxWidth, 0, windowHeight * kMaxHeightShare};
    const std::optional<QVariant> answer = co_await showZyDialog(context, new BillMultiEdit(std::move(bills)), options);
    // The caller gets either true, after a save, or nothing. False is never returned, so testing
    // whether there is a value is enough to know if the bills changed.
    if (answer && answer->toBool())
        co_return true;
    co_return std::nullopt;
}

ZyTextButton *BillMultiEdit::chipOf(MultiParam param) const
{
    return chips_.value(param);
}

QWidget *BillMultiEdit::rowOf(MultiParam param) const
{
    return rows_.value(param);
}

QCoro::Task<> BillMultiEdit::onParamTap(MultiParam param)
{
    // The dialog may be closed and destroyed while the chooser is open. After the await, members
    // may be touched only through this pointer and only once it has been checked.
    QPointer<BillMultiEdit> self(this);
    std::optional<MultiValue> chosen;
    try {
        chosen = co_await chooser()(this, param, state_.valueOf(param), state_.bills());
    } catch (const std::exception &error) {
        // A chooser that fails counts as no answer: the error is logged and the earlier pick, if
        // there was one, stays.
        logError(QStringLiteral("multi_edit chooser"), error);
        co_return;
    }
    // The widget can outlive its dialog for a while, so a live pointer alone is not enough; an
    // answer that arrives after the dialog has gone is dropped.
    if (!self || !chosen || !isInZyDialog(self))
        co_return;
    self->setChosen(param, std::move(*chosen));
}

void BillMultiEdit::setChosen(MultiParam param, MultiValue value)
{
    state_.choose(param, std::move(value));
    rebuildRows();
}

void BillMultiEdit::onSave()
{
    if (state_.chosen().isEmpty()) {
        showToast(translate(QStringLiteral("请添加要批量修改的属性")));
        return;
    }
    LoadingGuard loading;
    try {
        // An error leaves the dialog open with every pick in place, so the user can try again at
        // once. The loading display is hidden on both paths before the message is shown.
        BillMultiEditWrites::save(state_.bills(), state_.writeValues());
    } catch (const std::exception &error) {
        loading.hide();
        logError(QStringLiteral("multi_edit"), error);
        showToast(translate(QStringLiteral("批量修改失败")));
        return;
    }
    loading.hide();
    showToast(translate(QStringLiteral("批量修改完成")));
    // This true is what show passes on to its caller, so it may be reached only after the save has
    // returned without an error.
    closeZyDialog(this, QVariant(true));
}

void BillMultiEdit::rebuildRows()
{
    // Noted before the layout is cleared, because the row with the focus is about to be replaced.
    // The field is remembered rather than the widget, as the new row for it is a different object.
    QWidget *focused = QApplication::focusWidget();
    std::optional<MultiParam> focusedRow;
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        if (focused && (it.value() == focused || it.value()->isAncestorOf(focused)))
            focusedRow = it.key();
    }
    PageKit::clearLayout(rowsLayout_);
    // Emptied along with the layout, so that rowOf and the focus step below find only rows built
    // in this pass.
    rows_.clear();
    const QList<MultiParam> &chosen = state_.chosen();
    empty_->setVisible(chosen.isEmpty());
    rowsHolder_->setVisible(!chosen.isEmpty());
    for (qsizetype index = 0; index < chosen.size(); ++index) {
        const MultiParam param = chosen.at(index);
        // Dereferenced without a test: each listed field has a value as long as the list and the
        // map are changed only through choose and remove.
        const MultiValue value = *state_.valueOf(param);
        auto *remove = new ZyIconButton(AppIcon::removeCircle,
                                        [this, param] {
                                            // The field leaves the state at once, and only the
                                            // rebuild waits for the event loop. Rebuilding here
                                            // would take away the button while its own click is
                                            // still being handled. The guarded pointer covers a
                                            // dialog destroyed before the queued call runs.
                                            state_.remove(param);
                                            QPointer<BillMultiEdit> self(this);
                                            // The row that holds the button goes with it.
                                            QMetaObject::invokeMethod(
                                                this,
                                                [self] {
                                                    if (self)
                                                        self->rebuildRows();
                                                },
                                                Qt::QueuedConnection);
                                        },
                                        {QColor(0xF4, 0x43, 0x36), 20, QMargins(4, 4, 4, 4)});
        remove->setObjectName(QStringLiteral("billMultiEditRemove%1").arg(int(param)));
        MyListTile::Options tile;
        tile.title = desc(param);
        tile.leading = remove;
        tile.trailing = valueView(param, value);
        tile.showArrow = !isFlag(param);
        tile.padding = QMargins(0, 0, 4, 0);
        tile.height = 44;
        // A flag row gets no tap handler, as its switch already changes the value in place; the
        // missing arrow tells the user the same.
        if (!isFlag(param)) {
            tile.onTap = [this, param] {
                QCoro::Task<> opening = onParamTap(param);
                Q_UNUSED(opening);
            };
        }
        auto *row = new MyListTile(tile);
        row->setObjectName(QStringLiteral("billMultiEditRow%1").arg(int(param)));
        rowsLayout_->addWidget(row);
        rows_.insert(param, row);
        if (index + 1 < chosen.size()) {
            auto *divider = new DialogDivider;
            divider->setContentsMargins(8, 0, 0, 0);
            rowsLayout_->addWidget(divider);
        }
    }
    // The focus goes to the new row itself, even if a button or switch inside the old one had it.
    // If that field was removed, no row takes the focus.
    if (focusedRow && rows_.contains(*focusedRow))
        rows_.value(*focusedRow)->setFocus(Qt::OtherFocusReason);
    updateGeometry();
}

// Builds a fresh widget without a parent for the tile to take in. Apart from the switch, which
// writes back to the state, these views only show the value and are replaced at the next rebuild.
QWidget *BillMultiEdit::valueView(MultiParam param, const MultiValue &value)
{
    switch (param) {
    case MultiParam::book: {
        BookCover::Options cover;
        cover.book = value.book;
        cover.width = 21;
        cover.height = 24;
        cover.radius = 3;
        return pictureAndText(new BookCover(cover), value.book.name, this);
    }
    case MultiParam::cash: {
        // The name decides here, while the payer and the contact below go by their id.
        if (value.cash.name.isEmpty())
            return PageKit::text(translate(QStringLiteral("无账户")), PageKit::look(PageKit::TextRole::Body, 14));
        CashIconOptions icon;
        icon.cash = value.cash;
        icon.size = 20;
        return pictureAndText(new CashIcon(icon), CashDates::nameDesc(value.cash), this);
    }
    case MultiParam::member: {
        if (!soleMember(value.members) && value.members.members.isEmpty())
            return PageKit::text(translate(QStringLiteral("不指定")), PageKit::look(PageKit::TextRole::Body, 14));
        MultiImageMembersOptions look;
        look.maxLen = 3;
        look.textEnable = false;
        return MultiImage::members(value.members, 24, look);
    }
    case MultiParam::payer:
        // Id 0 reads as unspecified just as a missing id does, matching writeValues, which stores
        // null for both.
        if (!value.payer.mid || *value.payer.mid == 0)
            return PageKit::text(translate(QStringLiteral("不指定")), PageKit::look(PageKit::TextRole::Body, 14));
        return pictureAndText(avatar(value.payer.image, 24), value.payer.name, this);
    case MultiParam::tag: {
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        for (const TagBean &tag : value.tags) {
            // A tag without a colour takes the foreground colour. The background is the same ink
            // at a tenth of its opacity, so the text stays readable on it.
            const QColor ink = tag.color.value_or(ZyContextExtensions::foregroundColor(this));
            QColor wash = ink;
            wash.setAlphaF(0.1);
            auto *chip = new QLabel(QStringLiteral("# ") + tag.name);
            // Shows the tag's name literally; with the automatic format, a name that looks like
            // markup would be rendered as rich text.
            chip->setTextFormat(Qt::PlainText);
            PageKit::style(chip, PageKit::TextLook {.size = 12, .weight = -1});
            // The form with alpha is needed in the style sheet: the plain colour name drops the
            // alpha, and the background would then be as solid as the text on it.
            chip->setStyleSheet(
                QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 2px 6px; }")
                    .arg(ink.name(QColor::HexArgb), wash.name(QColor::HexArgb)));
            row->addWidget(chip);
        }
        return holder;
    }
    case MultiParam::billTime: {
        const bool wholeDay = value.billTime.toMSecsSinceEpoch() % kMillisPerDay == 0;
        return PageKit::text(formatDate(value.billTime, !wholeDay), PageKit::look(PageKit::TextRole::Body, 12));
    }
    case MultiParam::excludeBudget:
    case MultiParam::noStatistics:
    case MultiParam::canReimbursement: {
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [this, param](bool on) {
                // Reads the value again at the moment of the toggle. The field may already have
                // been removed while its row waits for the queued rebuild, and choosing it then
                // would bring it back.
                std::optional<MultiValue> now = state_.valueOf(param);
                if (!now)
                    return;
                now->flag = on;
                // No rebuild follows: the switch already shows the new state, and a rebuild would
                // replace it in the middle of its own callback. The field is already in the list,
                // so its place does not change.
                state_.choose(param, *now);
            },
            ZyContextExtensions::switchTrackColor(this), value.flag);
        toggle->setObjectName(QStringLiteral("billMultiEditSwitch%1").arg(int(param)));
        return toggle;
    }
    case MultiParam::remark: {
        QLabel *label = PageKit::text(value.remark, PageKit::look(PageKit::TextRole::Body, 14));
        label->setMaximumWidth(180);
        // Shortened with the label's own font metrics, hence only after the label has been styled.
        // The width has to match the maximum set above. Only the shown text is cut, and the full
        // remark stays in the state and is what gets written.
        label->setText(label->fontMetrics().elidedText(value.remark, Qt::ElideRight, 180));
        return label;
    }
    case MultiParam::billType: {
        BillTypeIcon::Options icon;
        icon.type = value.type;
        icon.size = 20;
        return pictureAndText(new BillTypeIcon(icon), value.type.fullname(), this);
    }
    case MultiParam::contact:
        if (!value.contact.cmgid || *value.contact.cmgid == 0)
            return PageKit::text(translate(QStringLiteral("不指定")), PageKit::look(PageKit::TextRole::Body, 14));
        return pictureAndText(avatar(value.contact.icon, 24), value.contact.name, this);
    }
    return new QWidget;
}
