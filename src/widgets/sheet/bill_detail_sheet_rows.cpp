// The bill detail sheet's rows: the basic information, the amount, the book,
// the accounts, the members, the merchant, the contact, the plan and the log.
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include "widgets/bill_photo_preview.h"
#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_detail_sections.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/bill_split_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "platform/key_value_store.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/cash_icon.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/member_tile.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_image.h"
#include "widgets/zy_scroll_configuration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kDetailPhotoSize = 64;
constexpr const char *kDefaultAvatar = "assets/images/def_user.png";

// Resolves the plain colour for the given widget at the moment of the call. secondaryText is also
// handed over as a function, to ThemeColor and PageKit::look, so its signature has to stay a
// colour from a widget pointer.
QColor plainText(const QWidget *place)
{
    return BillRowPainter::toneColor(BillTone::plain, place);
}

QColor secondaryText(const QWidget *place)
{
    return ZyContextExtensions::color54(place);
}

// A row of the main card: it lies on the card instead of a card of its own.
MyListTile *cardRow(MyListTileOptions options)
{
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    return new MyListTile(std::move(options));
}

// A row's value: an optional picture before a text of 15.
QWidget *trailingValue(QWidget *picture, const QString &text, const QWidget *place, double size = 15)
{
    // Built without a parent; the caller gives it to a tile as its trailing widget. `place` is
    // used to look up the colour and does not become the parent.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (picture) {
        // From here the box owns the picture, so the caller must not reuse it in another row.
        picture->setParent(box);
        row->addWidget(picture);
    }
    QLabel *label
        = PageKit::text(text, PageKit::look(PageKit::TextRole::Body, size, QFont::Normal, plainText(place)), box);
    label->setObjectName(QStringLiteral("RowValue"));
    row->addWidget(label);
    return box;
}

// Puts a divider line above a row and returns both as one widget. `indent` shortens the line on
// both sides and leaves the row at full width. Because each row brings its own line, a row that is
// left out takes its divider with it.
QWidget *withDivider(QWidget *row, int indent)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *divider = new DividerLine(Qt::Horizontal, box);
    auto *line = new QWidget(box);
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(indent, 0, indent, 0);
    lineRow->addWidget(divider);
    column->addWidget(line);
    row->setParent(box);
    column->addWidget(row);
    // The name is derived from the row, so the caller has to name the row before wrapping it:
    // "BillDetailBookRow" gives "BillDetailBookRowSlot", while an unnamed row would give just
    // "Slot".
    box->setObjectName(row->objectName() + QStringLiteral("Slot"));
    return box;
}

// An empty cash is passed on to the icon, so callers can use this for an account that could not be
// found and still get a picture of the usual size.
QWidget *cashPicture(const std::optional<CashBean> &cash, double size)
{
    CashIconOptions options;
    options.cash = cash;
    options.size = size;
    auto *icon = new CashIcon(options);
    icon->setFixedSize(qRound(size), qRound(size));
    return icon;
}

// The default picture stands in for two cases: no member at all, and a member without a picture of
// its own.
QWidget *avatar(const std::optional<MemberBean> &member, double size)
{
    ZyImageOptions options;
    options.image = member ? member->avator() : std::nullopt;
    options.defaultImage = QString::fromLatin1(kDefaultAvatar);
    options.width = size;
    options.height = size;
    auto *image = new ZyImage(options);
    image->setFixedSize(qRound(size), qRound(size));
    return image;
}

// Looks up a member and falls back to one named "？", so that a bill pointing to an unknown member
// still shows a row. The placeholder has no mid.
MemberBean memberOrPlaceholder(qint64 mid)
{
    if (std::optional<MemberBean> member = MemberManager::instance().memberOf(mid))
        return *member;
    MemberBean placeholder;
    placeholder.name = QStringLiteral("？");
    return placeholder;
}

// Same idea as memberOrPlaceholder for merchants and contacts. `type` is used for the placeholder
// alone; a group that is found keeps its own. The placeholder has no cmgid, so callers must be
// ready for an empty id.
CommonGroupBean groupOrPlaceholder(std::optional<qint64> cmgid, qint64 type)
{
    if (std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(cmgid))
        return *group;
    CommonGroupBean placeholder;
    placeholder.type = type;
    placeholder.name = QStringLiteral("?");
    return placeholder;
}

// An expandable panel: a header row that opens and closes the lines under it.
QWidget *expandablePanel(const QString &objectName, QWidget *header, QWidget *lines)
{
    // Assembles the panel but does not connect it: the header's tap handler, set by the caller,
    // has to toggle `lines`. Both widgets become children of the panel.
    auto *panel = new QWidget;
    panel->setObjectName(objectName);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header->setParent(panel);
    column->addWidget(header);
    lines->setParent(panel);
    // Hidden explicitly, because Qt shows a child along with its parent unless the child was
    // hidden by a call. Without this line the panel would start open.
    lines->setVisible(false);
    column->addWidget(lines);
    return panel;
}

} // namespace

// Returns the untranslated key, so callers pass it through translate(). buildFromCash and
// onFromCashTap both use it, which keeps the row and its toast in agreement. For loans the wording
// follows the direction of the money: borrowed and collected bring it in, lent and repaid send it
// out. Other bills get the neutral "账户".
QString BillDetailSheet::cashTitle(const BillBean &bill)
{
    if (bill.income == BillKind::transfer)
        return QStringLiteral("转出账户");
    if (bill.income == BillKind::loan) {
        if (bill.tid == SystemTid::borrowed || bill.tid == SystemTid::collected)
            return QStringLiteral("收款账户");
        if (bill.tid == SystemTid::lent || bill.tid == SystemTid::repaid)
            return QStringLiteral("支出账户");
    }
    return QStringLiteral("账户");
}

// Stacks the header and the rows in display order. The builders decide for themselves whether
// their row applies and return null if it does not, so a new row needs no condition here. The two
// account rows are the exception, since a combined payment replaces them.
QWidget *BillDetailSheet::buildBasicInfo(const BillBean &bill)
{
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("BillDetailBasicInfo"));
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Drops the null that a builder returns for a row the bill has no use for.
    const auto add = [column](QWidget *row) {
        if (row)
            column->addWidget(row);
    };
    add(buildBase(bill));
    add(buildBnplStatus(bill));
    add(buildBook(bill));
    // A combined payment draws on several accounts, so one panel listing all the parts takes the
    // place of the single source and target rows. This test also protects buildCombine, which
    // dereferences combineBills without checking it.
    if (bill.combineBills && !bill.combineBills->isEmpty()) {
        add(buildCombine(bill));
    } else {
        add(buildFromCash(bill));
        add(buildToCash(bill));
    }
    add(buildToMember(bill));
    add(buildPayer(bill));
    add(buildMerchant(bill));
    add(buildContact(bill));
    // The row leads to the plan's page. The option lets the opener leave it out, and
    // pushBillDetail hands the same choice on to the next sheet.
    if (options_.installmentTile)
        add(buildInstallment(bill));
    add(buildOperateInfo(bill));
    return info;
}

// Builds the header: type icon, name and labels, and amount side by side, then the box with remark
// and pictures if there is something to put in it, and the time at the bottom right.
QWidget *BillDetailSheet::buildBase(const BillBean &bill)
{
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("BillDetailHeader"));
    auto *column = new QVBoxLayout(base);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    column->addLayout(top);

    // A bill without a tid is looked up as type 0, so the icon and the name come from whatever the
    // manager returns for that id.
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(bill.tid.value_or(0));
    BillTypeIconOptions iconOptions;
    iconOptions.type = type;
    iconOptions.size = 48;
    iconOptions.decoration = 2;
    auto *icon = new BillTypeIcon(iconOptions);
    // The detector wraps the icon and takes the taps over its whole area. The focus ring radius of
    // 24 is half the icon size of 48, which makes the ring a circle; the two numbers belong
    // together.
    auto *iconTap = new ZyGestureDetector(
        icon, [this] { onTypeIconTap(); }, HitTestBehavior::opaque, base);
    iconTap->setObjectName(QStringLiteral("BillDetailTypeIcon"));
    iconTap->setFocusRingRadius(24);
    top->addWidget(iconTap, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    QLabel *name = PageKit::text(type.fullname(),
                                 PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold, plainText(this)), base);
    name->setObjectName(QStringLiteral("BillDetailTypeName"));
    middle->addWidget(name);
    // A small warning under the name, for shared bills. If a bill is both unsynced and of a type
    // whose del is 3, the invalid type wins, as the text asks the user to act while "未同步" only
    // reports a state.
    if (bill.isShare() && (bill.unsync == 1 || type.del == 3)) {
        const bool invalid = type.del == 3;
        middle->addWidget(PageKit::text(
            invalid ? translate(QStringLiteral("分类无效，请修改分类")) : translate(QStringLiteral("未同步")),
            PageKit::look(PageKit::TextRole::Body, 9, QFont::DemiBold,
                          invalid ? ThemeColor(AppTheme::googleRed()) : ThemeColor(secondaryText)),
            base));
    }
    auto *labels = new QWidget(base);
    labels->setObjectName(QStringLiteral("BillDetailLabels"));
    auto *wrap = new WrapLayout(labels, 4, 4);
    QList<std::pair<QString, QColor>> chips;
    // The project chip appears if the id is set and the group can still be found; an unknown
    // project is left out and gets no placeholder here, unlike the merchant and contact rows.
    if (const std::optional<CommonGroupBean> project
        = bill.reimburseGroup ? CommonGroupManager::instance().groupOf(bill.reimburseGroup) : std::nullopt)
        chips.append({translate(QStringLiteral("项目-")) + project->name, QColor::fromRgba(0xFFFF9800)});
    // Shown while the bill is marked as reimbursable and hasBaoxiao() is still false.
    if (bill.canReimbursement.value_or(false) && !bill.hasBaoxiao())
        chips.append({translate(QStringLiteral("待报销")), QColor::fromRgba(0xFF9E9E9E)});
    // A tag without a colour of its own takes the tint colour of the theme.
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean> {}))
        chips.append({tag.name, tag.color.value_or(ZyContextExtensions::tintColor(this))});
    for (const auto &[text, color] : chips)
        wrap->addWidget(new BillDetailChip(text, color, 10, QFont::Normal, labels));
    labels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // A layout skips hidden widgets, so a bill without chips leaves no empty strip and no extra
    // spacing under the name.
    labels->setVisible(!chips.isEmpty());
    middle->addWidget(labels);
    top->addLayout(middle, 1);
    top->addWidget(buildAmount(bill), 0, Qt::AlignTop);

    const QStringList photos = bill.photoUrls();
    const bool hasRemark = bill.remark && !bill.remark->isEmpty();
    if (hasRemark || !photos.isEmpty()) {
        auto *box = new QWidget(base);
        box->setObjectName(QStringLiteral("BillDetailRemarkBox"));
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window,
                         AppTheme::instance().installed().dark ? QColor(255, 255, 255, 20) : QColor::fromRgb(0xF7F7F7));
        box->setPalette(palette);
        // Two or more pictures need the full width and go below the remark; a single one fits
        // beside it. The casts give both branches the common type that the conditional expression
        // needs.
        auto *boxLayout = photos.size() >= 2 ? static_cast<QBoxLayout *>(new QVBoxLayout(box))
                                             : static_cast<QBoxLayout *>(new QHBoxLayout(box));
        boxLayout->setContentsMargins(8, 8, 8, 8);
        boxLayout->setSpacing(8);
        // The label is created even if the remark is empty and the box is there for its pictures
        // alone. With its stretch of 1 it fills the free space, so a single picture still sits at
        // the right edge.
        QLabel *remark = PageKit::text(bill.remark.value_or(QString()),
                                       PageKit::look(PageKit::TextRole::Body, 13, QFont::Normal, plainText(this)), box);
        remark->setObjectName(QStringLiteral("BillDetailRemark"));
        remark->setWordWrap(true);
        remark->setCursor(Qt::PointingHandCursor);
        const QString text = bill.remark.value_or(QString());
        // A QLabel has no click signal, so the sheet watches the label's events in eventFilter.
        // The property keeps the remark's text on the label itself, where the filter can reach it
        // through the watched object.
        remark->installEventFilter(this);
        remark->setProperty("remarkText", text);
        boxLayout->addWidget(remark, 1);
        if (!photos.isEmpty())
            boxLayout->addWidget(buildPhotoRow(bill, box));
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(52, 8, 0, 0);
        indent->addWidget(box);
        column->addLayout(indent);
    }
    // Falls back from the bill's own time to its creation time and finally to the current time, so
    // there is a value to format in every case.
    const QDateTime time = bill.billTime.value_or(bill.createTime.value_or(Clock::now()));
    const BillCardSettings settings = billCardSettings();
    QLabel *timeLabel = PageKit::text(timeText(time, settings.billTime, settings.languageCode),
                                      PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, secondaryText), base);
    timeLabel->setObjectName(QStringLiteral("BillDetailTime"));
    timeLabel->setAlignment(Qt::AlignRight);
    timeLabel->setContentsMargins(0, 4, 0, 0);
    column->addWidget(timeLabel);
    return base;
}

// Static, so it depends on the bill and the parent and not on the state of a sheet.
QWidget *BillDetailSheet::buildPhotoRow(const BillBean &bill, QWidget *parent)
{
    auto *strip = new BillPhotoPreview(bill.photoUrls(), kDetailPhotoSize, QString(), parent);
    strip->setObjectName(QStringLiteral("BillDetailPhotoRow"));
    return strip;
}

// Shows the total and, if amountOf reports a different amount before discount and refunds, that
// amount struck through below it. The arithmetic is left to amountOf; this method formats the
// result.
QWidget *BillDetailSheet::buildAmount(const BillBean &bill)
{
    const BillDetailAmount amount = amountOf(bill);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("BillDetailAmount"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *line = PageKit::text(
        amount.sign + NumExtension::numCurrencyWithCode(std::abs(amount.total), amount.currencyCode),
        PageKit::look(PageKit::TextRole::Body, 24, QFont::DemiBold, BillRowPainter::toneColor(amount.tone, this)), box);
    line->setObjectName(QStringLiteral("BillDetailTotal"));
    line->setAlignment(Qt::AlignRight);
    column->addWidget(line);
    if (amount.showsUndiscounted()) {
        // The blanks on both sides are struck through as well, which lets the line reach slightly
        // past the figures.
        QLabel *struck = PageKit::text(QLatin1Char(' ')
                                           + NumExtension::numCurrencyWithCode(amount.undiscounted, amount.currencyCode)
                                           + QLatin1Char(' '),
                                       PageKit::look(PageKit::TextRole::Body, 14, QFont::DemiBold, secondaryText), box);
        // font() returns the label's font as a constant reference, so the change is made on a copy
        // that is then set back.
        QFont font = struck->font();
        font.setStrikeOut(true);
        struck->setFont(font);
        struck->setObjectName(QStringLiteral("BillDetailUndiscounted"));
        struck->setAlignment(Qt::AlignRight);
        column->addWidget(struck);
    }
    return box;
}

// The pay-later row, for payState 1 and 2. buildFromCash returns nothing for the same two states,
// so the account is shown here and not twice. Both tests have to cover the same states.
QWidget *BillDetailSheet::buildBnplStatus(const BillBean &bill)
{
    if (bill.payState != 1 && bill.payState != 2)
        return nullptr;
    // The account chosen for the later payment comes first, then the bill's own account. If
    // neither can be found, the row has no value on the right.
    std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.bnplPreCid);
    if (!cash)
        cash = CashManager::instance().cashOfOrNull(bill.cid);
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(PageKit::text(translate(QStringLiteral("先用后付")),
                                      PageKit::look(PageKit::TextRole::Body, 15, QFont::Normal, plainText(this)),
                                      title));
    // State 2 is the paid one and gets the chip; state 1 shows the title alone.
    if (bill.payState == 2) {
        auto *chip = new BillDetailChip(translate(QStringLiteral("已支付")), AppTheme::googleGreen(), 12,
                                        QFont::DemiBold, title);
        chip->setObjectName(QStringLiteral("BillDetailPaidChip"));
        titleRow->addWidget(chip);
    }
    titleRow->addStretch();
    MyListTileOptions row;
    row.titleWidget = title;
    if (bill.bnplPaidTime) {
        row.subtitle = translate(QStringLiteral("实际支付时间")) + QStringLiteral("：")
            + paidTimeText(*bill.bnplPaidTime, billCardSettings().billTime);
    }
    if (cash)
        row.trailing = trailingValue(cashPicture(cash, 18), CashDates::nameDesc(*cash), this);
    // The arrow and the tap depend on the same answer, so a row never looks tappable without being
    // so. onConfirmBnplPaid asks again, because the bill may have changed by the time of the tap.
    const bool canConfirm = canShowConfirmBnplPaid(bill);
    row.showArrow = canConfirm;
    if (canConfirm)
        row.onTap = [this] { onConfirmBnplPaid(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailBnplRow"));
    return withDivider(tile, 12);
}

// The book row. A bill without a bid has none.
QWidget *BillDetailSheet::buildBook(const BillBean &bill)
{
    if (!bill.bid)
        return nullptr;
    const BillBookBean book = BookManager::instance().bookOf(*bill.bid);
    QWidget *picture = BookCover::rowCover(book);
    MyListTileOptions row;
    row.title = translate(QStringLiteral("账本"));
    row.trailing = trailingValue(picture, book.name, this);
    row.borderRadius = CornerRadii {0, 0, 8, 8};
    // Three conditions must hold for a move: the bill is not shared, operations are on and extend3
    // is empty. onBookTap repeats the first two.
    const bool tappable = !bill.isShare() && options_.operatorEnable && !(bill.extend3 && !bill.extend3->isEmpty());
    row.showArrow = tappable;
    if (tappable)
        row.onTap = [this] { onBookTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailBookRow"));
    // An indent of 0 draws this divider across the full width; the attribute rows use 12.
    return withDivider(tile, 0);
}

// Lists all parts of a combined payment with their accounts, discounts and amounts, folded away
// under one header. The lines are for reading and have no tap of their own. The caller must have
// made sure that combineBills is set.
QWidget *BillDetailSheet::buildCombine(const BillBean &bill)
{
    auto *lines = new QWidget;
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // combineBills holds the parts other than the bill itself, so the bill is put in front: with
    // two entries there the panel shows three lines.
    QList<BillBean> parts {bill};
    parts.append(*bill.combineBills);
    for (const BillBean &part : parts) {
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(part.cid);
        auto *line = new QWidget(lines);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(6);
        row->addWidget(cashPicture(cash, 24));
        row->addWidget(PageKit::text(cash ? CashDates::nameDesc(*cash) : QStringLiteral("?"),
                                     PageKit::look(PageKit::TextRole::Body, 14, QFont::Normal, plainText(this)), line));
        row->addStretch();
        if (part.discount.value_or(0) > 0) {
            row->addWidget(
                PageKit::text(translateArgs(QStringLiteral("(优惠 %s)"),
                                            {NumExtension::numCurrencyWithCode(*part.discount, part.discountCode())}),
                              PageKit::look(PageKit::TextRole::Body, 10, QFont::DemiBold, secondaryText), line));
        }
        // The amount is shown in the currency of the account it was paid from. If the account
        // cannot be found, the payment currency stored on the part is used.
        const QString code = cash ? BillAttributeWrites::cashCurrencyCode(*cash) : part.payCodeOrBaseCode();
        row->addWidget(PageKit::text(NumExtension::numCurrencyWithCode(part.payAmountOrAmount(), code),
                                     PageKit::look(PageKit::TextRole::Body, 14, QFont::Normal, plainText(this)), line));
        column->addWidget(new DividerLine(Qt::Horizontal, lines));
        column->addWidget(line);
    }
    // The handler captures a QPointer and not the raw widget, so it does nothing if the lines have
    // been destroyed before the header.
    const QPointer<QWidget> shownLines = lines;
    MyListTileOptions header;
    header.title = translate(QStringLiteral("账户"));
    header.trailing = trailingValue(nullptr, translate(QStringLiteral("[组合付款]")), this);
    header.showArrow = true;
    header.onTap = [shownLines] {
        // isVisible() is also false when a parent is hidden, but a tap can reach the header only
        // while the panel is on screen, so here it tells open from closed.
        if (shownLines)
            shownLines->setVisible(!shownLines->isVisible());
    };
    auto *headerTile = cardRow(header);
    headerTile->setObjectName(QStringLiteral("BillDetailCombineHeader"));
    return expandablePanel(QStringLiteral("BillDetailCombinePanel"), headerTile, lines);
}

QWidget *BillDetailSheet::buildFromCash(const BillBean &bill)
{
    // Pay-later bills show their account in the row of buildBnplStatus.
    if (bill.payState == 1 || bill.payState == 2)
        return nullptr;
    if (bill.income == BillKind::loan && bill.cid)
        return nullptr;
    if (bill.income != BillKind::transfer && bill.income != BillKind::loan && !bill.cid)
        return nullptr;
    const QString title = translate(cashTitle(bill));
    MyListTileOptions row;
    row.title = title;
    // A transfer keeps its row even without a source account and shows " / ", so the user can
    // still tap it and choose one.
    if (!bill.cid) {
        row.trailing = trailingValue(nullptr, QStringLiteral(" / "), this);
    } else {
        // An id that leads to no account shows "?" with an empty icon. That is different from " /
        // ", which means that no account is set.
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.cid);
        row.trailing
            = trailingValue(cashPicture(cash, 20), cash ? CashDates::nameDesc(*cash) : QStringLiteral("?"), this);
    }
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onFromCashTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailFromCashRow"));
    return withDivider(tile, 12);
}

// The receiving account. A transfer has this row in every case, since its second side belongs to
// the bill even while it is open; other kinds have it once toCid is set.
QWidget *BillDetailSheet::buildToCash(const BillBean &bill)
{
    if (bill.income != BillKind::transfer && !bill.toCid)
        return nullptr;
    MyListTileOptions row;
    row.title = translate(bill.income == BillKind::transfer ? QStringLiteral("转入账户") : QStringLiteral("账户"));
    if (!bill.toCid) {
        row.trailing = trailingValue(nullptr, QStringLiteral(" / "), this);
    } else {
        // If toCid is set but the account cannot be found, the text is "无账户" next to an icon
        // without an account.
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.toCid);
        row.trailing = trailingValue(cashPicture(cash, 20),
                                     cash ? CashDates::nameDesc(*cash) : translate(QStringLiteral("无账户")), this);
    }
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onToCashTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailToCashRow"));
    return withDivider(tile, 12);
}

// The member row, which can be opened and edited in place. Without members there is no row.
// Changes come back through onChanged to onMembersChanged, which saves them at once.
QWidget *BillDetailSheet::buildToMember(const BillBean &bill)
{
    if (!bill.members || bill.members->members.isEmpty())
        return nullptr;
    MemberTileOptions options;
    options.members = *bill.members;
    options.income = bill.income;
    options.expandable = true;
    // The shared book's id is passed on for shared bills alone; for private ones the option keeps
    // its default.
    if (bill.isShare())
        options.sBid = bill.sBid;
    // Members of a shared bill are shown but cannot be changed here, even while operations are on.
    options.editable = !bill.isShare() && options_.operatorEnable;
    // The controller belongs to the sheet and not to the tile. Each build makes a new tile, and
    // they all work with this one controller.
    options.controller = memberExpansion_;
    options.onChanged = [this](std::optional<BillMembers> members) { onMembersChanged(std::move(members)); };
    auto *tile = new MemberTile(options);
    tile->setObjectName(QStringLiteral("BillDetailMembersRow"));
    return withDivider(tile, 12);
}

// The payer or recipient row. payerMid() is 0 when nobody is set, and then there is no row; a mid
// that is set but unknown shows the "？" placeholder with the default picture.
QWidget *BillDetailSheet::buildPayer(const BillBean &bill)
{
    const qint64 mid = bill.payerMid();
    if (mid == 0)
        return nullptr;
    const MemberBean member = memberOrPlaceholder(mid);
    MyListTileOptions row;
    row.title = translate(bill.income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
    row.trailing = trailingValue(avatar(member, 24), member.name, this);
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onPayerTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailPayerRow"));
    return withDivider(tile, 12);
}

// The merchant row. An id without a known group is shown as "?", so the row stays and the user can
// tap it to choose another merchant.
QWidget *BillDetailSheet::buildMerchant(const BillBean &bill)
{
    if (!bill.merchantId)
        return nullptr;
    const CommonGroupBean merchant = groupOrPlaceholder(bill.merchantId, 4);
    MyListTileOptions row;
    row.title = translate(QStringLiteral("商家"));
    row.trailing = trailingValue(nullptr, merchant.name, this);
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onMerchantTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailMerchantRow"));
    return withDivider(tile, 12);
}

// The contact row has two tap targets: the name on the right is a tile of its own that opens the
// contact's page, and the rest of the row opens the chooser. The first is set without asking
// operatorEnable, the second depends on it.
QWidget *BillDetailSheet::buildContact(const BillBean &bill)
{
    if (!bill.contact)
        return nullptr;
    const CommonGroupBean contact = groupOrPlaceholder(bill.contact, 2);
    ZyImageOptions image;
    image.width = 24;
    image.height = 24;
    // The picture is made from the name on a coloured ground. The colour is derived from the
    // contact's id, so the same contact looks the same on each build; the placeholder has no id
    // and uses 0.
    image.text = contact.name;
    image.textBackgroundColor = ColorPalette::staticColorWithId(contact.cmgid.value_or(0));
    auto *picture = new ZyImage(image);
    picture->setFixedSize(24, 24);
    // The contact's own name opens its page, also on a read-only sheet.
    MyListTileOptions name;
    name.leading = picture;
    name.title = contact.name;
    name.padding = QMargins(4, 0, 4, 0);
    name.height = 36;
    name.onTap = [this] { onContactNameTap(); };
    auto *nameTile = cardRow(name);
    nameTile->setObjectName(QStringLiteral("BillDetailContactName"));
    MyListTileOptions row;
    row.title = translate(QStringLiteral("联系人"));
    row.trailing = nameTile;
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onContactTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailContactRow"));
    return withDivider(tile, 12);
}

// The plan row, for bills with an insId. It opens the plan's page and edits nothing, so its arrow
// and tap do not depend on operatorEnable.
QWidget *BillDetailSheet::buildInstallment(const BillBean &bill)
{
    if (!bill.insId)
        return nullptr;
    MyListTileOptions row;
    row.title = translate(QStringLiteral("分期"));
    // The second element is the total number of periods: {3, 12} shows "共 12 期". A shorter list
    // has no total, and the row then goes without a value.
    if (bill.insPeriod && bill.insPeriod->size() >= 2)
        row.trailing = trailingValue(
            nullptr, translateArgs(QStringLiteral("共 %s 期"), {QString::number(bill.insPeriod->at(1))}), this);
    row.showArrow = true;
    row.onTap = [this] { onInstallmentTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailInstallmentRow"));
    return withDivider(tile, 12);
}

// The operation log: who created the bill and who changed it last, folded away under a header.
// Missing ids are looked up as 0. If neither member is known, the whole panel is left out.
QWidget *BillDetailSheet::buildOperateInfo(const BillBean &bill)
{
    const std::optional<MemberBean> creator = MemberManager::instance().memberOf(bill.creator.value_or(0));
    const std::optional<MemberBean> updater = MemberManager::instance().memberOf(bill.updator.value_or(0));
    if (!creator && !updater)
        return nullptr;
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("BillDetailLogLines"));
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(0);
    // Captures by reference, which is sound because the lambda is called inside this method and
    // never stored. The label is passed untranslated and translated here, and the time is
    // converted to local time before formatting.
    const auto addLine = [&](const MemberBean &member, const QString &label, const QDateTime &time) {
        auto *line = new QWidget(lines);
        line->setFixedHeight(32);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(avatar(member, 24));
        row->addWidget(PageKit::text(member.name,
                                     PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, plainText(this)), line));
        row->addStretch();
        row->addWidget(PageKit::text(translate(label) + QStringLiteral("  ")
                                         + time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                     PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, secondaryText), line));
        column->addWidget(line);
    };
    // A line needs both the member and the time. A known creator without a creation time gets no
    // line, and the same goes for the updater.
    if (creator && bill.createTime)
        addLine(*creator, QStringLiteral("创建于"), *bill.createTime);
    if (updater && bill.modifyTime)
        addLine(*updater, QStringLiteral("修改于"), *bill.modifyTime);
    // Same folding as in buildCombine: the header toggles the lines through a QPointer, and
    // expandablePanel has them hidden at the start.
    const QPointer<QWidget> shownLines = lines;
    MyListTileOptions header;
    header.title = translate(QStringLiteral("操作日志"));
    header.showArrow = true;
    header.onTap = [shownLines] {
        if (shownLines)
            shownLines->setVisible(!shownLines->isVisible());
    };
    auto *headerTile = cardRow(header);
    headerTile->setObjectName(QStringLiteral("BillDetailLogHeader"));
    // The panel already carries the name "BillDetailLog" from expandablePanel, so withDivider can
    // derive "BillDetailLogSlot" from it.
    return withDivider(expandablePanel(QStringLiteral("BillDetailLog"), headerTile, lines), 12);
}
