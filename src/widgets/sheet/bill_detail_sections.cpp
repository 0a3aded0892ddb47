/*
 * Builds the parts of the bill detail sheet that show what a bill is linked to: its fee or
 * transfer, refunds or origin, loan, split parts and related bills. Each builder reads links
 * already loaded into the BillBean and returns either a new widget without a parent, which the
 * caller has to place, or null when the bill has nothing of that kind. Rows are put together from
 * the shared helpers at the top, and taps leave through the callbacks of the
 * BillDetailSectionHost. The amount functions bring linked bills into one currency where a sum is
 * needed.
 */
#include "widgets/sheet/bill_detail_sections.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/loan_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/bill_type_icon.h"
#include "widgets/divider_line.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_gesture_detector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Split totals are sums of doubles, so anything closer to zero than this counts as zero.
constexpr double kSectionZero = 0.000001;

QColor sectionPlain(const QWidget *place)
{
    return BillRowPainter::toneColor(BillTone::plain, place);
}

QColor sectionSecondary(const QWidget *place)
{
    return ZyContextExtensions::color54(place);
}

QWidget *column(QWidget *parent = nullptr, const QString &name = QString())
{
    auto *box = new QWidget(parent);
    if (!name.isEmpty())
        box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return box;
}

// The cast is unchecked: `box` has to come from column(), which installs the QVBoxLayout.
void append(QWidget *box, QWidget *child)
{
    child->setParent(box);
    static_cast<QVBoxLayout *>(box->layout())->addWidget(child);
}

// A heading on a line of 40, 8 from the left.
QWidget *sectionHeader(const QString &heading, const QWidget *place, QWidget *trailing = nullptr)
{
    // Created without a parent; append() adopts the line when the header joins its section.
    auto *line = new QWidget;
    line->setFixedHeight(40);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(8, 0, trailing ? 10 : 8, 0);
    row->setSpacing(0);
    QLabel *title = PageKit::text(
        heading, PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold, sectionPlain(place)), line);
    title->setObjectName(QStringLiteral("BillDetailSectionHeading"));
    row->addWidget(title);
    // The stretch keeps the heading at the left and pushes a trailing view to the right edge.
    row->addStretch();
    if (trailing) {
        trailing->setParent(line);
        row->addWidget(trailing);
    }
    return line;
}

// A row of a section: the title, then a trailing view or text, and an arrow;
// a divider under it.
QWidget *sectionTile(std::function<void()> onTap, QWidget *titleWidget, QWidget *trailing, const QString &name)
{
    // The outer box carries `name` and the tile inside carries `name` plus "Tile", so the two can
    // be looked up separately. The box exists to hold the divider together with the tile.
    auto *box = column(nullptr, name);
    MyListTileOptions options;
    options.titleWidget = titleWidget;
    options.trailing = trailing;
    options.showArrow = true;
    options.onTap = std::move(onTap);
    options.padding = QMargins(8, 8, 8, 8);
    options.margin = QMargins();
    options.color = QColor(Qt::transparent);
    auto *tile = new MyListTile(std::move(options));
    tile->setObjectName(name + QStringLiteral("Tile"));
    append(box, tile);
    append(box, new DividerLine(Qt::Horizontal));
    return box;
}

// An amount at the end of its row.
PageKit::TextLook amountLook(double size, const ThemeColor &color)
{
    return PageKit::TextLook {
        .size = size, .weight = QFont::DemiBold, .color = color, .alignment = Qt::AlignRight | Qt::AlignVCenter};
}

// One bill as the lists draw it, without grouping; a tap does `onTap`.
QWidget *billRow(const BillBean &bill, const BillDetailSectionHost &host, std::function<void(const BillBean &)> onTap,
                 bool showSplitFlag = true, bool divider = true)
{
    // The user's profile sets the starting options; the assignments after it override what must be
    // the same in this sheet.
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.style = 0;
    options.groupEnable = false;
    options.level = host.level;
    options.showSplitFlag = showSplitFlag;
    options.dividerEnable = divider;
    options.onTap = std::move(onTap);
    // A whole list view for a single bill, so that the row is drawn by the same model and view as
    // in the lists. With its scroll bars off, its frame gone and its base transparent, it passes
    // for a plain row of the section.
    auto *view = new BillListView;
    view->setObjectName(QStringLiteral("BillDetailLinkedRow"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    view->setPalette(palette);
    view->setAutoFillBackground(false);
    view->billModel()->setRowOptions(options);
    view->billModel()->setBills({bill});
    // Asked last, when the model holds the bill and its options: without a row Qt answers -1. The
    // lower bound of 50 covers that case and very low rows.
    view->setFixedHeight(std::max(view->sizeHintForRow(0), 50));
    return view;
}

// The tap of a linked bill: its own sheet on top of this one.
std::function<void(const BillBean &)> opener(const BillDetailSectionHost &host, bool operatorEnable)
{
    // Keeps copies of the callback and the flag rather than the host, so the closure may outlive
    // the reference passed in. A host without openBill, or a bill without a rid, makes the tap do
    // nothing.
    return [open = host.openBill, operatorEnable](const BillBean &target) {
        if (open && target.rid)
            open(*target.rid, operatorEnable);
    };
}

// A dotted line across the available width.
class DottedLine : public QWidget
{
public:
    DottedLine()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, not stored, so a repaint picks up the current
        // one.
        QPen pen(ZyContextExtensions::color24(this));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(0, 0, width(), 0);
    }
};

// One part of a split bill: icon, type name, an optional discount chip and the amount at the
// right, with the whole row as the tap area.
QWidget *splitPartRow(const BillBean &part, const BillDetailSectionHost &host)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("BillDetailSplitPart"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    BillTypeIconOptions icon;
    // A part without a type is looked up as type 0.
    icon.type = BillTypeManager::instance().typeOfTid(part.tid.value_or(0));
    icon.size = NormalBillCardOptions::fromProfile().iconSize;
    auto *picture = new BillTypeIcon(icon, line);
    row->addWidget(picture);
    row->addSpacing(8);
    row->addWidget(PageKit::text(icon.type.fullname(),
                                 PageKit::look(PageKit::TextRole::Body, 14, QFont::Normal, sectionPlain(host.place)),
                                 line));
    const double discount = part.discount.value_or(0);
    // The second test drops discounts that are above zero but that NumExtension takes for zero,
    // which would otherwise show a chip without a meaningful amount.
    if (discount > 0 && !NumExtension::isZero(discount)) {
        row->addSpacing(4);
        auto *chip = new BillDetailChip(translate(QStringLiteral("优惠"))
                                            + NumExtension::numCurrencyWithCode(discount, part.discountCode()),
                                        DataCenter::instance().upColor(), 10, QFont::Normal);
        chip->setObjectName(QStringLiteral("BillDetailSplitDiscount"));
        chip->setParent(line);
        row->addWidget(chip);
    }
    row->addStretch();
    // No sign is added before a part's amount, so the tone is what tells the direction; whatever
    // is not an expense gets the income tone.
    const BillTone tone = part.income == BillKind::expense ? BillTone::expense : BillTone::income;
    QLabel *amount = PageKit::text(NumExtension::numCurrencyWithCode(part.realAmount(), part.currencyCodeOrBaseCode()),
                                   amountLook(14, BillRowPainter::toneColor(tone, host.place)));
    amount->setParent(line);
    row->addWidget(amount);
    // `part` is captured by value, so the tap does not depend on the list the row was built from.
    auto *box = new ZyGestureDetector(line, [open = opener(host, host.operatorEnable), part] { open(part); });
    box->setObjectName(QStringLiteral("BillDetailSplitPartBox"));
    return box;
}

} // namespace

BillDetailChip::BillDetailChip(QString text, QColor color, double size, QFont::Weight weight, QWidget *parent)
    : QWidget(parent)
    , text_(std::move(text))
    , color_(std::move(color))
{
    // The font is set on the widget as well as measured, because a QPainter starts with its
    // widget's font; measuring one and drawing with another would clip the text.
    QFont chipFont = font();
    chipFont.setPixelSize(qRound(size));
    chipFont.setWeight(weight);
    setFont(chipFont);
    const QFontMetrics metrics(chipFont);
    // Leaves 6 at each side and 2 above and below the text. The size is fixed here once, for the
    // text given at construction.
    setFixedSize(metrics.horizontalAdvance(text_) + 12, metrics.height() + 4);
}

void BillDetailChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background is the text colour at a tenth of its opacity, changed on a copy so that
    // color_ stays opaque for the text drawn after it.
    QColor wash = color_;
    wash.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(rect(), 4, 4);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

namespace BillDetailSections {

// The amount in the bill's own currency, to be read together with currencyCodeOrBaseCode().
double amountOf(const BillBean &bill)
{
    return bill.currencyAmountOrAmount();
}

// Converts by way of the base currency. Rates are units per one unit of base, so the way in
// divides and the way out multiplies: 10 at a source rate of 2 is 5 in base, and 15 at a target
// rate of 3.
double amountIn(const BillBean &other, const QString &code)
{
    const QString source = other.currencyCodeOrBaseCode();
    // An amount already in the wanted currency is returned untouched, which spares it the rounding
    // of a trip through the base.
    const double value = amountOf(other);
    if (source == code)
        return value;
    const BillAmountEnvironment &environment = BillAmountEnvironment::current();
    const QString base = environment.baseCodeOrDefault();
    // The stored base amount is exact; a rate is only needed without it.
    const double inBase = other.amount && other.baseCodeNotNull() == base
        ? *other.amount
        : value / (source == base ? 1.0 : environment.usableRate(source));
    return inBase * (code == base ? 1.0 : environment.usableRate(code));
}

// Refunds may be in other currencies than the bill, so each is converted to the bill's currency
// before it is added. Without refunds the sum is 0.
double refundedSum(const BillBean &bill)
{
    const QString code = bill.currencyCodeOrBaseCode();
    double sum = 0;
    for (const BillBean &refund : bill.refundBills)
        sum += amountIn(refund, code);
    return sum;
}

QString refundTimeText(const std::optional<QDateTime> &time)
{
    // A missing time reads as the current moment, so the line is never blank.
    return time.value_or(Clock::now()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// relateBill is read from both ends: on a transfer it is the fee, on a fee bill it is the
// transfer. For other bills the link means something else, and this section stays out.
QWidget *buildFee(const BillBean &bill, const BillDetailSectionHost &host)
{
    const BillBean *linked = bill.relateBill.get();
    if (!linked)
        return nullptr;
    if (bill.income == BillKind::transfer) {
        const QString text = QStringLiteral("-")
            + NumExtension::numCurrencyWithCode(amountOf(*linked), linked->currencyCodeOrBaseCode());
        QLabel *amount = PageKit::text(text, amountLook(18, BillRowPainter::toneColor(BillTone::expense, host.place)));
        // Stays empty while operations are disabled, so the fee does not open then; that is also
        // why the opener can be given a fixed true.
        std::function<void()> tap;
        if (host.operatorEnable)
            tap = [open = opener(host, true), fee = *linked] { open(fee); };
        QLabel *title
            = PageKit::text(translate(QStringLiteral("手续费")),
                            PageKit::look(PageKit::TextRole::Body, 15, QFont::Medium, sectionPlain(host.place)));
        return sectionTile(std::move(tap), title, amount, QStringLiteral("BillDetailFeeSection"));
    }
    // The other end of the link: the bill shown is the fee itself, and its transfer is drawn as a
    // full bill row.
    if (bill.income == BillKind::expense && bill.tid == SystemTid::fee) {
        auto *box = column(nullptr, QStringLiteral("BillDetailTransferSection"));
        append(box, sectionHeader(translate(QStringLiteral("转账账单")), host.place));
        append(box, billRow(*linked, host, opener(host, host.operatorEnable)));
        return box;
    }
    return nullptr;
}

// refundBills also has two meanings. On a refund, reimbursement or fee bill its first entry is the
// origin; on other bills it lists the refunds made from it. The type therefore has to be tested
// before the list is used.
QWidget *buildRefunds(const BillBean &bill, const BillDetailSectionHost &host)
{
    const bool refundChild = bill.tid == SystemTid::refund || bill.tid == SystemTid::reimbursement;
    if (bill.tid == SystemTid::fee || refundChild) {
        // A refund names its origin in either link; a fee bill's first link
        // is its transfer, shown above.
        const BillBean *origin
            = !bill.refundBills.isEmpty() ? &bill.refundBills.first() : (refundChild ? bill.relateBill.get() : nullptr);
        if (!origin)
            return nullptr;
        auto *box = column(nullptr, QStringLiteral("BillDetailOriginSection"));
        append(box, sectionHeader(translate(QStringLiteral("原账单")), host.place));
        // The origin always opens with its operations: it is an ordinary bill.
        append(box, billRow(*origin, host, opener(host, true)));
        return box;
    }
    if (bill.refundBills.isEmpty())
        return nullptr;
    // Chooses between the reimbursement and refund wording for both the heading and the summary.
    const bool reimbursable = bill.canReimbursement.value_or(false);
    const QString code = bill.currencyCodeOrBaseCode();
    // The total is in the bill's own currency, while the lines below show each refund in the
    // currency it was made in. A refund in a foreign currency thus appears converted in the total
    // alone.
    QLabel *summary
        = PageKit::text(translate(reimbursable ? QStringLiteral("已报") : QStringLiteral("已退")) + QLatin1Char(' ')
                            + NumExtension::numCurrencyWithCode(refundedSum(bill), code),
                        PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, sectionSecondary(host.place)));
    summary->setObjectName(QStringLiteral("BillDetailRefundSummary"));
    auto *box = column(nullptr, QStringLiteral("BillDetailRefundSection"));
    append(box,
           sectionHeader(translate(reimbursable ? QStringLiteral("报销记录") : QStringLiteral("退款记录")), host.place,
                         summary));
    append(box, new DividerLine(Qt::Horizontal));
    for (const BillBean &refund : bill.refundBills) {
        QLabel *title
            = PageKit::text(refundTimeText(refund.billTime),
                            PageKit::look(PageKit::TextRole::Body, 14, QFont::Normal, sectionPlain(host.place)));
        QLabel *amount = PageKit::text(
            QStringLiteral("+") + NumExtension::numCurrencyWithCode(amountOf(refund), refund.currencyCodeOrBaseCode()),
            amountLook(15, sectionPlain(host.place)));
        // amountLook() is semi-bold; here the weight is put back to normal while the size and
        // alignment are kept.
        amount->setFont([&] {
            QFont font = amount->font();
            font.setWeight(QFont::Normal);
            return font;
        }());
        // Each closure owns a copy of its refund, because the loop variable is a reference into
        // `bill`, which may be gone by the time of the tap.
        append(box,
               sectionTile([open = opener(host, host.operatorEnable), refund] { open(refund); }, title, amount,
                           QStringLiteral("BillDetailRefundLine")));
    }
    return box;
}

QWidget *buildLoan(const BillBean &bill, const BillDetailSectionHost &host)
{
    if (!bill.loan)
        return nullptr;
    const LoanBean &loan = *bill.loan;
    // Only 2 means borrowing; any other loanType is worded as lending. The choice turns the
    // heading and the role of the contact around together.
    const bool borrowing = loan.loanType == 2;
    bool isId = false;
    // The loan's name field is read as the id of a contact. Text such as "42" is looked up; text
    // that is no number, or an id without a group, shows "?".
    const qint64 contactId = loan.name.toLongLong(&isId);
    std::optional<CommonGroupBean> contact = isId ? CommonGroupManager::instance().groupOf(contactId) : std::nullopt;
    const QString name = contact ? contact->name : QStringLiteral("?");
    auto *box = column(nullptr, QStringLiteral("BillDetailLoanSection"));
    append(box, sectionHeader(translate(borrowing ? QStringLiteral("借入") : QStringLiteral("借出")), host.place));
    QLabel *title
        = PageKit::text(translateArgs(borrowing ? QStringLiteral("出借人：%s") : QStringLiteral("借款人：%s"), {name}),
                        PageKit::look(PageKit::TextRole::Body, 15, QFont::Medium, sectionPlain(host.place)));
    // The amount is the loan's, but the currency code is taken from the bill.
    QLabel *amount = PageKit::text(NumExtension::numCurrencyWithCode(loan.amount, bill.currencyCodeOrBaseCode()),
                                   amountLook(18, sectionPlain(host.place)));
    append(box,
           sectionTile(
               [open = host.openLoan, lid = loan.lid] {
                   if (open && lid)
                       open(*lid);
               },
               title, amount, QStringLiteral("BillDetailLoanLine")));
    return box;
}

// Serves both sides of a split. The parent lists its parts; a part shows the parent first and then
// its siblings. The total in the heading is worked out the same way for both.
QWidget *buildSplit(const BillBean &bill, const BillDetailSectionHost &host)
{
    if (!bill.splitted.value_or(false))
        return nullptr;
    // A split bill that names no splitFrom is the parent. Each side then needs its own link
    // loaded: splitBills for the parent, splitParent for a part.
    const bool parent = !bill.splitFrom.has_value();
    if (parent && !bill.splitBills)
        return nullptr;
    if (!parent && !bill.splitParent)
        return nullptr;

    const double total = BillOperations::splitTotalAmount(bill);
    // A positive split total is spending, so it takes the minus sign and the expense tone: 35
    // shows as -35 and -12 as +12. A total of zero falls on the income side.
    const bool positive = total > kSectionZero;
    const QColor tone = BillRowPainter::toneColor(positive ? BillTone::expense : BillTone::income, host.place);
    auto *group = new QWidget;
    auto *groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(4);
    groupRow->addWidget(PageKit::text(translate(QStringLiteral("合计")),
                                      PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, tone), group));
    // The sign is written separately, so the number itself must not carry one. Remainders of the
    // addition below the tolerance become a clean 0.
    const double shown = std::abs(total) < kSectionZero ? 0.0 : std::abs(total);
    QLabel *amount = PageKit::text((positive ? QStringLiteral("-") : QStringLiteral("+"))
                                       + NumExtension::numCurrencyWithCode(shown, bill.currencyCodeOrBaseCode()),
                                   amountLook(14, tone));
    amount->setObjectName(QStringLiteral("BillDetailSplitTotalAmount"));
    amount->setParent(group);
    groupRow->addWidget(amount);
    QLabel *arrow = PageKit::text(
        QString(), PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, sectionSecondary(host.place)), group);
    arrow->setText(QStringLiteral("›"));
    groupRow->addWidget(arrow);

    auto *box = column(nullptr, QStringLiteral("BillDetailSplitSection"));
    append(box,
           sectionHeader(parent ? translate(QStringLiteral("子账单")) : translate(QStringLiteral("原账单")), host.place,
                         group));
    append(box, new DividerLine(Qt::Horizontal));
    // Puts a divider between parts but none before the first or after the last. Its indent of 12
    // equals the left margin of splitPartRow(), so the line starts where the icons do.
    const auto appendParts = [&](const QList<BillBean> &parts) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                auto *indent = new QWidget;
                auto *indentRow = new QHBoxLayout(indent);
                indentRow->setContentsMargins(12, 0, 0, 0);
                indentRow->addWidget(new DividerLine(Qt::Horizontal, indent));
                append(box, indent);
            }
            append(box, splitPartRow(parts.at(i), host));
        }
    };
    if (parent) {
        appendParts(*bill.splitBills);
        return box;
    }
    // The parent's row leaves out the split flag, which the section already makes plain, and its
    // divider, as the dotted separator may follow.
    append(box, billRow(*bill.splitParent, host, opener(host, host.operatorEnable), false, false));
    QList<BillBean> others;
    // The siblings include this bill itself, so it is filtered out by rid. An absent list counts
    // as empty, and the parent's row then stands alone.
    for (const BillBean &part : bill.splitBills.value_or(QList<BillBean> {})) {
        if (part.rid != bill.rid)
            others.append(part);
    }
    if (!others.isEmpty()) {
        auto *separator = new QWidget;
        separator->setObjectName(QStringLiteral("BillDetailOtherParts"));
        auto *separatorRow = new QHBoxLayout(separator);
        separatorRow->setContentsMargins(8, 4, 8, 4);
        separatorRow->setSpacing(4);
        // Both dotted lines have stretch 1 and share the free width equally, which centres the
        // caption between them.
        separatorRow->addWidget(new DottedLine, 1);
        separatorRow->addWidget(PageKit::text(
            translate(QStringLiteral("其他子账单")),
            PageKit::look(PageKit::TextRole::Body, 10, QFont::Normal, sectionSecondary(host.place)), separator));
        separatorRow->addWidget(new DottedLine, 1);
        append(box, separator);
        appendParts(others);
    }
    return box;
}

// Needs a relation id that is set and not empty, and at least one other bill under it; an id
// alone, with no partner left, shows nothing.
QWidget *buildRelations(const BillBean &bill, const BillDetailSectionHost &host)
{
    if (!bill.relationId || bill.relationId->isEmpty() || BillOperations::relatedBillsCount(bill) < 1)
        return nullptr;
    const double total = BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(bill);
    // The sign is the reverse of the split section's: here a positive total is income and takes
    // the plus. Zero goes with the expense tone and the minus.
    const bool positive = total > 0;
    const QColor tone = BillRowPainter::toneColor(positive ? BillTone::income : BillTone::expense, host.place);
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    // The count leaves out the bill itself, so 1 is added: two related bills read as three in the
    // group.
    QLabel *count = PageKit::text(
        translateArgs(QStringLiteral("共%s条"), {QString::number(BillOperations::relatedBillsCount(bill) + 1)}),
        PageKit::look(PageKit::TextRole::Body, 12, QFont::Normal, sectionSecondary(host.place)), trailing);
    count->setObjectName(QStringLiteral("BillDetailRelationCount"));
    row->addWidget(count);
    // The total comes signed, so its absolute value is formatted behind the sign chosen above, in
    // the currency the total was worked out in.
    QLabel *amount = PageKit::text((positive ? QStringLiteral("+") : QStringLiteral("-"))
                                       + NumExtension::numCurrencyWithCode(
                                           std::abs(total), BillOperations::relatedBillsTotalAmountCurrencyCode(bill)),
                                   amountLook(14, tone));
    amount->setObjectName(QStringLiteral("BillDetailRelationTotal"));
    amount->setParent(trailing);
    row->addWidget(amount);

    MyListTileOptions options;
    options.titleWidget
        = PageKit::text(translate(QStringLiteral("关联账单")),
                        PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold, sectionPlain(host.place)));
    options.trailing = trailing;
    // The trailing view takes the remaining width, and the stretch at its front pushes count and
    // amount to the right edge.
    options.expandTrailing = true;
    options.showArrow = true;
    options.onTap = host.openRelations;
    // The condition groups as (no level, or popup layout), giving 8 at the sides; only a host with
    // a level and without the popup layout gets 0.
    const int side = !host.level || host.popupLayout ? 8 : 0;
    options.margin = QMargins(side, 8, side, 0);
    auto *tile = new MyListTile(std::move(options));
    tile->setObjectName(QStringLiteral("BillDetailRelationSection"));
    return tile;
}

} // namespace BillDetailSections
