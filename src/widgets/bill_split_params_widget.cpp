/*
 * Shows the attributes of one bill as a row of chips and lets a tap change them. assemble turns
 * the wanted order and the state of the bill into chip numbers, build makes a button for each
 * number, and most tap handlers await a chooser taken from BillSplitParamsServices. The handlers
 * edit the widget's own copy, bill_, and pass it to the owner through report. Labels are worked
 * out when the chips are built, in the constructor, so an edit does not relabel them here. A
 * chooser can outlast the widget, so handlers test a QPointer before they touch members after an
 * await.
 */
#include "widgets/bill_split_params_widget.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/choose_type.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_param_rules.h"
#include "widgets/bill_params_button.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/sheet/bill_cash_choose_sheet.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace BillSplitChips {

// Filters the wanted order step by step, then maps what is left to chip numbers. The steps depend
// on their sequence, because a later one can remove or restore what an earlier one decided. For an
// expense in a private book with the order time, cash, baoxiao and canReimbursement set, the
// result is cash, baoxiao, kProjectChip.
QList<int> assemble(const Inputs &inputs)
{
    // A copy, since the steps below both remove and add entries while the inputs stay const.
    QList<BillEditMenu> order = inputs.order;
    const auto drop = [&order](std::initializer_list<BillEditMenu> menus) {
        for (const BillEditMenu menu : menus)
            order.removeAll(menu);
    };
    drop({BillEditMenu::time});
    // Such a book needs a payer chip even when the configured order lacks one, so it goes to the
    // front; a payer already in the order keeps its place.
    if (inputs.aaBook) {
        if (!order.contains(BillEditMenu::payer))
            order.prepend(BillEditMenu::payer);
        drop({BillEditMenu::shouxufei});
    }
    if (inputs.sharedBook)
        drop({BillEditMenu::shouxufei, BillEditMenu::baoxiao, BillEditMenu::contact});
    // This runs after the payer was prepended above, so a transfer ends up without a payer chip in
    // an aaBook too.
    if (inputs.income == BillKind::transfer) {
        drop({BillEditMenu::cash, BillEditMenu::more, BillEditMenu::baoxiao, BillEditMenu::payer, BillEditMenu::member,
              BillEditMenu::contact});
    } else {
        drop({BillEditMenu::shouxufei});
    }
    // A bill that already has a contact keeps the chip for it, whatever the rules above removed.
    // This must stay after the drops: for a transfer with a contact, the chip is taken out there
    // and comes back here as the last one.
    if (inputs.hasContact && !order.contains(BillEditMenu::contact))
        order.append(BillEditMenu::contact);

    QList<int> chips;
    for (const BillEditMenu menu : std::as_const(order)) {
        switch (menu) {
        case BillEditMenu::book:
        case BillEditMenu::cash:
        case BillEditMenu::payer:
        case BillEditMenu::member:
        case BillEditMenu::tag:
        case BillEditMenu::more:
        case BillEditMenu::picture:
        case BillEditMenu::discount:
        case BillEditMenu::contact:
            chips.append(int(menu));
            break;
        // The project chip has no menu entry of its own. It directly follows the reimbursement
        // chip, and only while the bill is marked for reimbursement.
        case BillEditMenu::baoxiao:
            chips.append(int(menu));
            if (inputs.canReimbursement)
                chips.append(kProjectChip);
            break;
        // Menu entries without a chip in this widget end here, for example shouxufei, which the
        // filter above leaves in place for a transfer.
        default:
            break;
        }
    }
    return chips;
}

} // namespace BillSplitChips

namespace {

// Turns the callback style of chooseTags into an awaitable result. If the callback never runs, the
// result is nullopt, which onTagTap treats as no change; an empty list is a real answer and clears
// the tags.
QCoro::Task<std::optional<QList<TagBean>>> chooseSplitTags(QWidget *context, std::optional<QString> sBid,
                                                           QList<TagBean> current)
{
    // Shared ownership keeps the slot valid for the callback even if the sheet holds on to it
    // longer than this coroutine lives.
    auto chosen = std::make_shared<std::optional<QList<TagBean>>>();
    co_await chooseTags(
        context, sBid, [chosen](const QList<TagBean> &tags) { *chosen = tags; }, current);
    co_return *chosen;
}

// The label takes the stretch, which pushes the switch to the right edge. The value only sets the
// initial state; later changes arrive through onChanged.
QWidget *splitSwitchLine(const QString &text, bool value, std::function<void(bool)> onChanged, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(16, 8, 12, 8);
    auto *label = new QLabel(text, line);
    layout->addWidget(label, 1);
    auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(parent), std::move(onChanged), std::nullopt,
                                         value, line);
    layout->addWidget(toggle);
    return line;
}

// Each switch writes straight into the bill it was given and then calls onChanged, so there is no
// confirm step and closing the dialog undoes nothing. An unset flag is shown as off.
QCoro::Task<> chooseSplitExclusions(QWidget *context, BillBean &bill, std::function<void()> onChanged)
{
    auto *content = new QWidget;
    content->setMinimumSize(300, 200);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    auto *title = new QLabel(translate(QStringLiteral("不计入")), content);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The caller keeps the bill alive while the dialog shows.
    BillBean *target = &bill;
    column->addWidget(splitSwitchLine(
        translate(QStringLiteral("不计入预算")), bill.excludeBudget.value_or(false),
        [target, onChanged](bool on) {
            target->excludeBudget = on;
            onChanged();
        },
        content));
    column->addWidget(splitSwitchLine(
        translate(QStringLiteral("不计入收支")), bill.noStatistics.value_or(false),
        [target, onChanged](bool on) {
            target->noStatistics = on;
            onChanged();
        },
        content));
    column->addStretch(1);
    ZyDialogOptions options;
    options.showHeader = false;
    co_await showZyDialog(context, content, options);
}

// Fills in the choosers that exist. chooseProject is left empty here, and onProjectTap answers
// that case with a toast; the other handlers simply return when their chooser is empty.
BillSplitParamsServices defaultSplitParamsServices()
{
    BillSplitParamsServices services;
    services.chooseBook = [](QWidget *context, BillBookBean current) {
        return BookChooseSheet::show(context, ChooseType::local, current);
    };
    services.chooseCash = [](QWidget *context, std::optional<qint64> bid, int income) {
        return BillCashChooseSheet::show(context, bid, income);
    };
    services.choosePayer
        = [](QWidget *context, std::optional<QString> sBid, qint64 current, QString title, bool mustChoose) {
              MemberChooseSheet::ShowOptions options;
              options.sBid = std::move(sBid);
              // An id of 0 or below stands for no payer, so the sheet then opens without a
              // preselection.
              if (current > 0)
                  options.selectMids = {current};
              options.title = std::move(title);
              options.mustChoose = mustChoose;
              return MemberChooseSheet::show(context, std::move(options));
          };
    services.chooseMembers = [](QWidget *context, std::optional<QString> sBid, bool transfer, double amount,
                                std::optional<BillMembers> members) {
        return BillMembersSheet::show(context, std::move(sBid), transfer, amount, std::move(members));
    };
    services.chooseTags = chooseSplitTags;
    services.chooseContact
        = [](QWidget *context, std::optional<qint64> current) { return ContactChooseSheet::show(context, current); };
    // The photo sheet offers no new pictures yet, so nothing is picked.
    services.choosePhotos = [](QWidget *context, QStringList photos, std::function<void(const QString &)>) {
        return BillImageChooseSheet::show(context, std::move(photos));
    };
    services.chooseExclusions = chooseSplitExclusions;
    return services;
}

// Resolves the comma-separated ids of the bill to tags, keeping their order. Blank parts, parts
// that are not numbers and ids that TagManager does not know are skipped: "3, x,,7" looks up 3 and
// 7 only.
QList<TagBean> tagsOfBill(const BillBean &bill)
{
    QList<TagBean> tags;
    if (!bill.tags)
        return tags;
    for (const QString &id : bill.tags->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 tagId = id.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (const std::optional<TagBean> tag = TagManager::instance().tagOf(tagId))
            tags.append(*tag);
    }
    return tags;
}

} // namespace

// One shared, changeable set, created on first use. The handlers read it at each tap, so a chooser
// replaced here takes effect on the next tap without rebuilding a widget.
BillSplitParamsServices &BillSplitParamsServices::instance()
{
    static BillSplitParamsServices services = defaultSplitParamsServices();
    return services;
}

BillSplitParamsWidget::BillSplitParamsWidget(QList<BillEditMenu> order, BillBean bill, OnChanged onChanged,
                                             QWidget *parent)
    : QWidget(parent)
    , order_(std::move(order))
    , bill_(std::move(bill))
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("billSplitParams"));
    build();
}

// Keeps the configured height between 20 and 48: a setting of 10 gives 20, 36 stays 36 and 60
// gives 48.
double BillSplitParamsWidget::chipHeight(int menuButtonHeight)
{
    return std::clamp(menuButtonHeight, 20, 48);
}

// Looked up anew on each call, so it follows a change of bill_.bid. A bill without a book id
// counts as belonging to book 1.
BillBookBean BillSplitParamsWidget::book() const
{
    return BookManager::instance().bookOf(bill_.bid.value_or(1));
}

void BillSplitParamsWidget::build()
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    const BillBookBean book = this->book();
    // Kept as a member because tabStops walks the same numbers in the same order.
    chips_ = BillSplitChips::assemble({.order = order_,
                                       .aaBook = book.bookType == 1,
                                       .sharedBook = book.isShare(),
                                       .income = bill_.income,
                                       .hasContact = bill_.contact.value_or(0) > 0,
                                       .canReimbursement = bill_.canReimbursement.value_or(false)});

    QList<QWidget *> items;
    for (const int row : std::as_const(chips_))
        items.append(buildChip(row));
    // The separate photo button stands in for the picture chip, so exactly one of the two is
    // shown. Testing order_ is enough, since assemble never removes picture.
    if (!order_.contains(BillEditMenu::picture)) {
        auto *divider = new QWidget(this);
        divider->setFixedSize(1, 24);
        divider->setAutoFillBackground(true);
        ThemeFollow::setColor(divider, QPalette::Window, ZyContextExtensions::color12);
        items.append(divider);
        auto *photo = new BillParamsPhotoButton(this);
        photo->setObjectName(QStringLiteral("billSplitPhoto"));
        photo->setPhotos(bill_.photoUrls());
        connect(photo, &QAbstractButton::clicked, this, [this] { onPictureTap(); });
        photo_ = photo;
        items.append(photo);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The wrapping layout grows in height with its rows and needs no scroll area, so this branch
    // ends the build early.
    if (setting.menuMultiLine) {
        auto *block = new QWidget(this);
        auto *wrap = new WrapLayout(block, 8, 8);
        for (QWidget *item : std::as_const(items))
            wrap->addWidget(item);
        outer->addWidget(block);
        return;
    }
    // One line that scrolls sideways.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the line grow to the width of the viewport when the chips are narrower than it; the
    // stretch at its end then keeps them on the left.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *line = new QWidget(scroll);
    line->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget *item : std::as_const(items))
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->addStretch(1);
    scroll->setWidget(line);
    // The line must hold the taller of the photo button and a chip. With a setting of 60 the chip
    // height is 48, so the scroll area is at least 56 high, including the 8 spare pixels.
    const int height = std::max<int>(BillParamsPhotoButton::kPhotoSize, int(chipHeight(setting.menuButtonHeight)));
    scroll->setFixedHeight(height + 8);
    outer->addWidget(scroll);
}

// Takes a number from assemble: kProjectChip or the integer value of a BillEditMenu. kProjectChip
// is tested first because it is not a menu value to cast. A menu newly let through by assemble
// also needs a case here, otherwise its chip has no label and tap stays empty.
QWidget *BillSplitParamsWidget::buildChip(int row)
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    BillParamsButton::Look look;
    look.labelPixelSize = 12;
    look.followsMenuColor = false;
    std::function<void()> tap;
    // Wraps a coroutine member as a plain callback. The returned task is dropped on purpose: a
    // QCoro task starts at once and runs on without its handle, which is why the handlers must
    // guard against the widget being gone.
    const auto asTask
        = [this](QCoro::Task<> (BillSplitParamsWidget::*member)()) { return [this, member] { (this->*member)(); }; };
    if (row == BillSplitChips::kProjectChip) {
        const std::optional<CommonGroupBean> project = CommonGroupManager::instance().groupOf(bill_.reimburseGroup);
        look.label
            = BillParamRules::reimburseGroupLabel(project ? std::optional<QString>(project->name) : std::nullopt);
        tap = asTask(&BillSplitParamsWidget::onProjectTap);
    } else {
        switch (BillEditMenu(row)) {
        case BillEditMenu::book:
            look.label = book().name;
            look.leading = BillParamsLeadings::icon(AppIcon::book);
            tap = asTask(&BillSplitParamsWidget::onBookTap);
            break;
        case BillEditMenu::cash: {
            const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill_.cid);
            look.label = BillParamRules::cashLabel(bill_, cash, std::nullopt);
            if (cash) {
                CashIconOptions icon;
                icon.cash = *cash;
                icon.size = BillParamsButton::kLeadingSize;
                // The options are captured by value because painting happens long after this
                // function and its local cash have ended. A bill without a known account gets no
                // leading icon.
                look.leading = [icon](QPainter &painter, const QRectF &box, const QColor &) {
                    CashIcon::paint(painter, box, icon);
                };
            }
            tap = asTask(&BillSplitParamsWidget::onCashTap);
            break;
        }
        case BillEditMenu::payer:
            look.label = BillParamRules::payerLabel(bill_);
            look.leading = BillParamsLeadings::icon(AppIcon::person);
            tap = asTask(&BillSplitParamsWidget::onPayerTap);
            break;
        case BillEditMenu::member:
            look.label = BillParamRules::memberLabel(bill_);
            // The first member's avatar stands for the whole group; without members a placeholder
            // picture is drawn.
            if (bill_.members && !bill_.members->members.isEmpty()) {
                look.leading = BillParamsLeadings::memberAvatar(bill_.members->members.first().mid);
            } else {
                look.leading = [](QPainter &painter, const QRectF &box, const QColor &) {
                    AssetPicture::paint(painter, box, QStringLiteral("assets/images/unknow.png"));
                };
            }
            tap = asTask(&BillSplitParamsWidget::onMemberTap);
            break;
        case BillEditMenu::tag: {
            QStringList names;
            for (const TagBean &tag : tagsOfBill(bill_))
                names.append(tag.name);
            look.label = names.isEmpty() ? translate(QStringLiteral("标签")) : names.join(QLatin1Char(','));
            look.leading = BillParamsLeadings::icon(AppIcon::label);
            tap = asTask(&BillSplitParamsWidget::onTagTap);
            break;
        }
        case BillEditMenu::baoxiao:
            look.label = BillParamRules::baoxiaoLabel(bill_);
            look.highlighted = bill_.canReimbursement.value_or(false);
            tap = [this] { onBaoxiaoTap(); };
            break;
        case BillEditMenu::more:
            look.label = BillParamRules::moreLabel(bill_);
            tap = asTask(&BillSplitParamsWidget::onMoreTap);
            break;
        case BillEditMenu::picture:
            look.label = translate(QStringLiteral("图片"));
            // With photos the chip is highlighted and asks for a trailing check; without any it
            // shows the image icon in front instead.
            look.highlighted = !bill_.photoUrls().isEmpty();
            look.checkTrailing = look.highlighted;
            if (!look.highlighted)
                look.leading = BillParamsLeadings::icon(AppIcon::image);
            tap = asTask(&BillSplitParamsWidget::onPictureTap);
            break;
        case BillEditMenu::discount:
            look.label = BillParamRules::discountLabel(bill_, std::nullopt);
            // The offer icon is shown only while there is no discount or it is zero; otherwise the
            // label stands alone.
            if (!bill_.discount || NumExtension::isZero(*bill_.discount))
                look.leading = BillParamsLeadings::icon(AppIcon::localOffer);
            tap = [this] { onDiscountTap(); };
            break;
        case BillEditMenu::contact: {
            const std::optional<CommonGroupBean> contact = CommonGroupManager::instance().groupOf(bill_.contact);
            look.label = contact ? contact->name : translate(QStringLiteral("联系人"));
            look.leading = BillParamsLeadings::icon(AppIcon::people);
            tap = asTask(&BillSplitParamsWidget::onContactTap);
            break;
        }
        default:
            break;
        }
    }
    auto *button = new BillParamsButton(look, chipHeight(setting.menuButtonHeight), 0, this);
    button->setObjectName(QStringLiteral("billSplitChip%1").arg(row));
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QAbstractButton::clicked, this, std::move(tap));
    // Filed under the chip number so that tabStops can find the button again.
    buttons_.insert(row, button);
    return button;
}

// Follows the visual order: the chips as assembled, then the separate photo button if build made
// one.
QList<QWidget *> BillSplitParamsWidget::tabStops() const
{
    QList<QWidget *> stops;
    for (const int row : chips_)
        stops.append(buttons_.value(row));
    if (photo_)
        stops.append(photo_);
    return stops;
}

// Hands over the whole edited bill. Handlers call this after their last change to bill_, so the
// owner does not receive a half-edited state.
void BillSplitParamsWidget::report()
{
    if (onChanged_)
        onChanged_(bill_);
}

// Moves the bill to another book and clears what cannot go along. Choosing the current book again
// changes nothing, and a bill with related bills is refused a shared book before any field is
// touched.
QCoro::Task<> BillSplitParamsWidget::onBookTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseBook;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    // Taken before the await so that the later comparisons use the same book the sheet was opened
    // with.
    const BillBookBean current = book();
    const std::optional<BillBookBean> chosen = co_await choose(this, current);
    if (!self || !chosen || chosen->bid == current.bid)
        co_return;
    if (bill_.hasRelativeBill() && chosen->isShare()) {
        showToast(translate(QStringLiteral("已报销或退款的账单不支持更改到共享账本")));
        co_return;
    }
    // Only crossing between a shared and a private book clears these fields; a move between two
    // books of the same kind keeps type, payer, members, creator and tags.
    if (current.isShare() != chosen->isShare()) {
        bill_.tid.reset();
        bill_.payer.reset();
        bill_.members.reset();
        bill_.creator.reset();
        bill_.tags.reset();
    }
    // The account survives only if the new book offers it. With cid 5, a book listing accounts 3
    // and 5 keeps it, while one listing just 3 clears it.
    bool offered = false;
    for (const CashBean &cash : chosen->cashs())
        offered = offered || (bill_.cid && cash.cid == bill_.cid);
    if (!offered)
        bill_.cid.reset();
    bill_.bid = chosen->bid;
    report();
}

// An account is accepted only in the currency of the bill. On a mismatch the toast names both
// codes and the bill stays as it was; no amount is converted.
QCoro::Task<> BillSplitParamsWidget::onCashTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseCash;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    const std::optional<CashBean> chosen = co_await choose(this, bill_.bid, bill_.income);
    if (!self || !chosen)
        co_return;
    const QString accountCode = BillAttributeWrites::cashCurrencyCode(*chosen);
    const QString billCode = bill_.currencyCodeOrBaseCode();
    if (accountCode != billCode) {
        showToast(translateArgs(QStringLiteral("账户币种(%s)与账单币种(%s)不一致"), {accountCode, billCode}));
        co_return;
    }
    bill_.cid = chosen->cid;
    report();
}

// The title asks for the one who pays on an expense and for the one who receives otherwise. In a
// book of type 1 the sheet is told that a choice is required.
QCoro::Task<> BillSplitParamsWidget::onPayerTap()
{
    const auto &choose = BillSplitParamsServices::instance().choosePayer;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    const QString role = bill_.income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人");
    const std::optional<MemberBean> chosen = co_await choose(
        this, bill_.sBid, bill_.payerMid(), translate(QStringLiteral("选择")) + translate(role), book().bookType == 1);
    if (!self)
        co_return;
    // An empty result is not ignored here: no member, or a member without an id, clears the payer
    // and is reported as well.
    if (chosen && chosen->mid)
        bill_.payer = QString::number(*chosen->mid);
    else
        bill_.payer.reset();
    report();
}

QCoro::Task<> BillSplitParamsWidget::onMemberTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseMembers;
    if (!choose)
        co_return;
    // Runs before the sheet opens because bill_.amount is read below, both for the sheet and for
    // the starting shares. The currency amount takes precedence over the plain amount. If
    // setAmount throws, the error is logged and the sheet still opens with the amount the bill
    // holds.
    try {
        const double typed = bill_.currencyAmount ? *bill_.currencyAmount : bill_.amount.value_or(0.0);
        bill_.setAmount(typed, bill_.discount, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_split_params"), error);
    }
    std::optional<BillMembers> start = bill_.members;
    // In a book of type 1, a bill without members starts from everybody known locally. This is
    // only a proposal for the sheet; bill_ gets members through applyMemberResult after a choice.
    if ((!start || start->members.isEmpty()) && book().bookType == 1) {
        QList<qint64> everyone;
        for (const MemberBean &member : MemberManager::instance().locals()) {
            if (member.mid)
                everyone.append(*member.mid);
        }
        start = BillMembers::fromMembers(everyone, bill_.amount.value_or(0.0));
    }
    QPointer<BillSplitParamsWidget> self(this);
    const std::optional<BillMembers> chosen
        = co_await choose(this, bill_.sBid, bill_.income == BillKind::transfer, bill_.amount.value_or(0.0), start);
    if (!self || !chosen)
        co_return;
    // The rule decides whether the result counts, and the owner is told only when it returns true.
    if (BillParamRules::applyMemberResult(bill_, *chosen))
        report();
}

QCoro::Task<> BillSplitParamsWidget::onTagTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseTags;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    const std::optional<QList<TagBean>> chosen = co_await choose(this, book().sBid, tagsOfBill(bill_));
    if (!self || !chosen)
        co_return;
    QStringList ids;
    for (const TagBean &tag : *chosen) {
        if (tag.tagId)
            ids.append(QString::number(*tag.tagId));
    }
    // The ids are stored in the form tagsOfBill splits again, for example "3,7". No ids means an
    // unset field rather than an empty string.
    if (ids.isEmpty())
        bill_.tags.reset();
    else
        bill_.tags = ids.join(QLatin1Char(','));
    report();
}

// Switches at once, without a sheet. The project chip depends on this flag but is decided in
// assemble, so it appears or goes only when the chips are built again.
void BillSplitParamsWidget::onBaoxiaoTap()
{
    BillParamRules::toggleReimbursement(bill_, false,
                                        KVManager::instance().read<bool>(QStringLiteral("kv_baoxiao_reckon_out")));
    report();
}

QCoro::Task<> BillSplitParamsWidget::onProjectTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseProject;
    if (!choose) {
        logInfo(QStringLiteral("the reimbursement projects are not installed"), QStringLiteral("BillSplit"));
        showToast(translate(QStringLiteral("暂不支持选择报销项目")));
        co_return;
    }
    QPointer<BillSplitParamsWidget> self(this);
    const std::optional<CommonGroupBean> chosen = co_await choose(this, bill_.reimburseGroup);
    // A dismissal changes nothing; "不选择" comes back as a project without id.
    if (!self || !chosen)
        co_return;
    // A project without an id is the explicit choice of none and clears the field, unlike a
    // dismissal, which has returned above.
    if (chosen->cmgid)
        bill_.reimburseGroup = chosen->cmgid;
    else
        bill_.reimburseGroup.reset();
    report();
}

QCoro::Task<> BillSplitParamsWidget::onMoreTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseExclusions;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    // The dialog switches a copy; each switch is reported at once.
    auto edited = std::make_shared<BillBean>(bill_);
    // The callback owns a share of the copy, and the default dialog stores the callback in its
    // switches, so the bill they write to lives as long as they do. Only the two flags are copied
    // back, which leaves other fields of bill_ untouched.
    co_await choose(this, *edited, [self, edited] {
        if (!self)
            return;
        self->bill_.excludeBudget = edited->excludeBudget;
        self->bill_.noStatistics = edited->noStatistics;
        self->report();
    });
}

QCoro::Task<> BillSplitParamsWidget::onPictureTap()
{
    const auto &choose = BillSplitParamsServices::instance().choosePhotos;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    // A newly picked path goes directly to onPhotoPicked_ while the sheet is in use and does not
    // alter bill_ here. The list the sheet returns is what replaces the bill's photos.
    const std::optional<QStringList> chosen = co_await choose(this, bill_.photoUrls(), [self](const QString &path) {
        if (self && self->onPhotoPicked_)
            self->onPhotoPicked_(path);
    });
    if (!self || !chosen)
        co_return;
    if (chosen->isEmpty())
        bill_.photos.reset();
    else
        bill_.photos = chosen->join(QLatin1Char(','));
    report();
}

// The chip shows the discount but cannot change it: a tap only explains this, and nothing is
// reported.
void BillSplitParamsWidget::onDiscountTap()
{
    showToast(translate(QStringLiteral("拆分账单不支持修改优惠金额")));
}

QCoro::Task<> BillSplitParamsWidget::onContactTap()
{
    const auto &choose = BillSplitParamsServices::instance().chooseContact;
    if (!choose)
        co_return;
    QPointer<BillSplitParamsWidget> self(this);
    const std::optional<CommonGroupBean> chosen = co_await choose(this, bill_.contact);
    if (!self)
        co_return;
    // Only a positive id sets the contact. Any other result, including none at all, clears it, and
    // both outcomes are reported.
    if (chosen && chosen->cmgid && *chosen->cmgid > 0)
        bill_.contact = chosen->cmgid;
    else
        bill_.contact.reset();
    report();
}
