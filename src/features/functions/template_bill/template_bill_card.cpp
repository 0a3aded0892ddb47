/*
 * Builds the card for one template bill: a header row with type icon, name and amount, then, if
 * the bill carries any detail, a dotted rule, a wrapped set of chips and a bottom row with remark,
 * members and accounts. The constructor does all the assembly once, working on a loaded copy of
 * the bill, and takes its wording and colours from the static helpers. The chips depend on a
 * shared order: chipTexts puts the tags first and the book right after them, and the constructor
 * picks each chip's look by comparing its index with the tag count.
 */
#include "features/functions/template_bill/template_bill_card.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/cash_icon.h"
#include "widgets/multi_image.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The dotted rule between the header and the details.
class TemplateCardDottedLine : public QWidget
{
public:
    // Only the height is fixed, so the layout decides the width and paintEvent fills whatever
    // width it gets.
    explicit TemplateCardDottedLine(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor color = ZyCard::themeAt(this).dividerLine;
        // Dashes of 8 pixels start every 13, leaving gaps of 5. The last one is cut at the edge:
        // at width 30 they start at 0, 13 and 26, and the third is min(8, 4) = 4 wide.
        for (int x = 0; x < width(); x += 13)
            painter.fillRect(QRect(x, 0, std::min(8, width() - x), 1), color);
    }
};

// Makes one rounded chip with an optional 12-pixel glyph before the text. It is returned without a
// parent, so the caller has to put it into a layout, which then takes it over.
QWidget *templateCardChip(const QString &text, std::optional<AppIcon> icon, const QColor &ink, const QColor &fill)
{
    auto *chip = new QWidget;
    chip->setAttribute(Qt::WA_StyledBackground, true);
    // HexArgb keeps the alpha of the fill, which the default colour name would drop. The rule has
    // no selector and so reaches the child labels as well; they set a transparent background, or
    // the translucent fill would be painted a second time behind glyph and text.
    chip->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 10px;").arg(fill.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(2);
    if (icon) {
        auto *glyph = new QLabel;
        glyph->setStyleSheet(QStringLiteral("background: transparent;"));
        glyph->setPixmap(AppIcons::pixmap(*icon, 12, ink, chip->devicePixelRatioF()));
        row->addWidget(glyph);
    }
    QLabel *label = PageKit::text(text, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = ink});
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(label);
    return chip;
}

} // namespace

QString TemplateBillCard::amountText(const BillBean &bill)
{
    // The amount in the bill's own currency wins over the plain amount, and a bill with neither
    // counts as 0. An expense of 12.5 gets "-", an expense of -12.5 gets "+", and in both cases
    // the number is formatted from 12.5, so the sign is never doubled.
    const double value = bill.currencyAmount.value_or(bill.amount.value_or(0.0));
    QString sign;
    if (!NumExtension::isZero(value)) {
        if (bill.income == BillKind::income)
            sign = QStringLiteral("+");
        else if (bill.income == BillKind::expense)
            sign = value >= 0 ? QStringLiteral("-") : QStringLiteral("+");
    }
    return sign + NumExtension::numCurrencyWithCode(std::abs(value), bill.currencyCodeOrBaseCode());
}

// The statistics flag is tested first, so an excluded income or expense has no colour of its own.
// The constructor replaces an empty result with its normal text colour.
std::optional<QColor> TemplateBillCard::amountColor(const BillBean &bill)
{
    if (bill.noStatistics.value_or(false))
        return std::nullopt;
    if (bill.income == BillKind::income)
        return DataCenter::instance().incomeColor();
    if (bill.income == BillKind::expense)
        return DataCenter::instance().payoutColor();
    return std::nullopt;
}

// The order is a contract with the constructor, which styles chips by position. Each tag adds
// exactly one text, even with an empty name, because skipping one would shift the later chips onto
// the wrong tag colours. A new kind of chip belongs after the book.
QStringList TemplateBillCard::chipTexts(const BillBean &bill)
{
    QStringList texts;
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean>()))
        texts.append(tag.name);
    if (bill.bid)
        texts.append(bill.book().name);
    if (bill.canReimbursement.value_or(false))
        texts.append(translate(QStringLiteral("待报销")));
    if (bill.excludeBudget.value_or(false))
        texts.append(translate(QStringLiteral("不计入预算")));
    if (bill.noStatistics.value_or(false))
        texts.append(translate(QStringLiteral("不计入收支")));
    // A contact or merchant that resolves to no group, or to one without a name, adds no chip.
    if (const std::optional<CommonGroupBean> contact = CommonGroupManager::instance().groupOf(bill.contact);
        contact && !contact->name.isEmpty())
        texts.append(contact->name);
    if (const std::optional<CommonGroupBean> merchant = bill.merchantGroup(); merchant && !merchant->name.isEmpty())
        texts.append(merchant->name);
    return texts;
}

// For contact, merchant and members this tests only that a value is set, not that it resolves to
// something to show. The result can therefore be true while chipTexts is empty, which is why the
// constructor checks the chips and the member list again.
bool TemplateBillCard::hasDetailContent(const BillBean &bill)
{
    return (bill.tagList && !bill.tagList->isEmpty()) || bill.canReimbursement.value_or(false)
        || bill.noStatistics.value_or(false) || bill.excludeBudget.value_or(false) || bill.bid || bill.contact
        || bill.merchantId || bill.cash || bill.members || (bill.remark && !bill.remark->isEmpty())
        || (bill.photos && !bill.photos->isEmpty());
}

TemplateBillCard::TemplateBillCard(TemplateBillBean bean, QWidget *parent)
    : QWidget(parent)
    , bean_(std::move(bean))
{
    setObjectName(QStringLiteral("templateBillCard"));
    // Loading works on a copy, so bean() keeps returning the template as it was passed in. If
    // loading throws, the error is logged and the card is still built from whatever the copy holds
    // by then.
    BillBean bill = bean_.bill;
    try {
        BillLoadOptions options;
        options.onlyTag = true;
        bill.loadAll(options);
    } catch (const std::exception &error) {
        logError(QStringLiteral("template card load"), error);
    }
    const QColor text87 = ZyContextExtensions::color87(this);
    const QColor text54 = ZyContextExtensions::color54(this);
    const QColor tint = ZyContextExtensions::tintColor(this);

    // Most widgets below are created without a parent. Adding them to a layout that is already
    // installed on a widget gives them that widget as parent, so each one must end up in a layout
    // to be owned and shown.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(6);

    auto *header = new QWidget;
    header->setFixedHeight(44);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    BillTypeIconOptions icon;
    icon.type = BillTypeManager::instance().typeOfTid(bill.tid.value_or(0));
    icon.size = 24;
    headerRow->addWidget(new BillTypeIcon(icon));
    QLabel *name = PageKit::text(TemplateBillStore::displayName(bean_),
                                 PageKit::TextLook {.size = 14, .weight = QFont::DemiBold, .color = text87});
    name->setObjectName(QStringLiteral("templateCardName"));
    headerRow->addWidget(name);
    if (bean_.immediately) {
        auto *fast = new QLabel;
        fast->setObjectName(QStringLiteral("templateCardFast"));
        fast->setPixmap(
            AppIcons::pixmap(AppIcon::touchApp, 16, ZyContextExtensions::foregroundColor(this), devicePixelRatioF()));
        headerRow->addWidget(fast);
    }
    headerRow->addStretch(1);
    QLabel *amount = PageKit::text(
        amountText(bill),
        PageKit::TextLook {.size = 15, .weight = QFont::DemiBold, .color = amountColor(bill).value_or(text87)});
    amount->setObjectName(QStringLiteral("templateCardAmount"));
    headerRow->addWidget(amount);
    column->addWidget(header);

    if (hasDetailContent(bill)) {
        column->addWidget(new TemplateCardDottedLine);
        const QStringList chips = chipTexts(bill);
        if (!chips.isEmpty()) {
            auto *chipBox = new QWidget;
            auto *wrap = new WrapLayout(chipBox, 4, 4);
            const QList<TagBean> tags = bill.tagList.value_or(QList<TagBean>());
            QColor plainFill = tint;
            plainFill.setAlphaF(0.08);
            for (int index = 0; index < chips.size(); ++index) {
                // With two tags, a book and the reimbursement mark, indexes 0 and 1 take their
                // tag's colour, or the tint if it has none, over the same colour at alpha 26 of
                // 255, about a tenth. Indexes 2 and 3 take the plain look.
                if (index < tags.size()) {
                    const QColor color = tags[index].color.value_or(tint);
                    QColor fill = color;
                    fill.setAlpha(26);
                    wrap->addWidget(templateCardChip(chips[index], std::nullopt, color, fill));
                    continue;
                }
                std::optional<AppIcon> glyph;
                // The first index after the tags is the book only when the bill has one; without
                // the bid test another chip would get the book glyph.
                if (index == tags.size() && bill.bid)
                    glyph = AppIcon::book;
                wrap->addWidget(templateCardChip(chips[index], glyph, text54, plainFill));
            }
            column->addWidget(chipBox);
        }
        auto *bottom = new QWidget;
        auto *bottomRow = new QHBoxLayout(bottom);
        bottomRow->setContentsMargins(0, 0, 0, 0);
        bottomRow->setSpacing(6);
        const QString remark = bill.remark.value_or(QString()).trimmed();
        QLabel *remarkLabel
            = PageKit::text(remark, PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = text54});
        remarkLabel->setWordWrap(true);
        // Wrapped text is limited to the height of three lines; a longer remark is cut off there.
        remarkLabel->setMaximumHeight(QFontMetrics(remarkLabel->font()).lineSpacing() * 3);
        // The label is added even when the remark is empty: its stretch of 1 takes the free width
        // and keeps members and accounts at the right edge.
        bottomRow->addWidget(remarkLabel, 1, Qt::AlignBottom);
        if (bill.members && !bill.members->members.isEmpty())
            bottomRow->addWidget(MultiImage::members(*bill.members, 18), 0, Qt::AlignBottom);
        if (bill.cash) {
            auto *pill = new QWidget;
            pill->setObjectName(QStringLiteral("templateCardCash"));
            pill->setAttribute(Qt::WA_StyledBackground, true);
            QColor fill = tint;
            fill.setAlphaF(0.1);
            pill->setStyleSheet(
                QStringLiteral("background-color: %1; border-radius: 10px;").arg(fill.name(QColor::HexArgb)));
            auto *pillRow = new QHBoxLayout(pill);
            pillRow->setContentsMargins(8, 2, 8, 2);
            pillRow->setSpacing(4);
            // Adds one account, icon then name, to the pill. It runs once for cash and, after the
            // arrow, again for toCash, so a transfer reads from source to target.
            const auto addCash = [&](const CashBean &cash) {
                CashIconOptions options;
                options.cash = cash;
                options.size = 14;
                auto *picture = new CashIcon(options);
                picture->setFixedSize(14, 14);
                pillRow->addWidget(picture);
                QLabel *cashName = PageKit::text(
                    cash.name, PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = text87});
                cashName->setStyleSheet(QStringLiteral("background: transparent;"));
                pillRow->addWidget(cashName);
            };
            addCash(*bill.cash);
            if (bill.toCash) {
                auto *arrow = new QLabel;
                arrow->setStyleSheet(QStringLiteral("background: transparent;"));
                arrow->setPixmap(AppIcons::pixmap(AppIcon::arrowForward, 14, tint, devicePixelRatioF()));
                pillRow->addWidget(arrow);
                addCash(*bill.toCash);
            }
            bottomRow->addWidget(pill, 0, Qt::AlignBottom);
        }
        column->addWidget(bottom);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ZyCard(content));
}
