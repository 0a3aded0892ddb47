/*
 * Draws one invoice as a list row and groups rows under a month header. A card builds its fixed
 * parts once from its options; `showInvoice()` then fills them and can be called again to reuse
 * the card for another invoice. The static text functions turn an invoice into title, tags, amount
 * and date without needing a widget. Background, rounded corners, divider and focus tint are
 * painted by the card itself from its place among the rows, so neighbouring cards look like one
 * surface.
 */
#include "features/functions/invoice/widgets/invoice_card.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_type_icon.h"
#include "widgets/theme_follow.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Green marks status 1 and orange any other status; blue is for the invoice number, purple for the
// group of `rgId` and red for the linked bill's type.
const QColor kInvoiceTagGreen(0x43, 0xA0, 0x47);
const QColor kInvoiceTagOrange(0xFB, 0x8C, 0x00);
const QColor kInvoiceTagBlue(0x1E, 0x88, 0xE5);
const QColor kInvoiceTagPurple(0x8E, 0x24, 0xAA);
const QColor kInvoiceTagRed(0xE5, 0x39, 0x35);

} // namespace

// One label, painted: small text in its colour on a light tint of it.
class InvoiceTagView : public QWidget
{
public:
    explicit InvoiceTagView(InvoiceTag tag)
    {
        setObjectName(QStringLiteral("invoiceTag"));
        font_ = font();
        font_.setPixelSize(11);
        setTag(std::move(tag));
    }
    // Can be called again to reuse the view. The icon is made for the first tag that has a bill
    // type, and afterwards only hidden or given new options.
    void setTag(InvoiceTag tag)
    {
        tag_ = std::move(tag);
        if (tag_.billTypeId) {
            BillTypeIconOptions options;
            options.type = BillTypeManager::instance().typeOfTid(*tag_.billTypeId);
            options.size = 16;
            options.decoration = 0;
            if (!icon_) {
                icon_ = new BillTypeIcon(options, this);
                icon_->setGeometry(4, 1, 16, 16);
            } else {
                icon_->setOptions(options);
            }
            // Needed for a child added to a widget already on screen, which stays hidden until
            // shown.
            icon_->show();
        } else if (icon_) {
            icon_->hide();
        }
        setAccessibleName(tag_.text);
        // The width follows the text, so the layout has to ask for the size again before the
        // repaint.
        updateGeometry();
        update();
    }
    // Padding of 5 on both sides, plus 19 when there is an icon: a text 40 wide needs 50, or 69
    // with an icon. `paintEvent()` starts the text at 5 or 24 to match, so these numbers have to
    // change together.
    static int widthFor(const QFontMetrics &metrics, const InvoiceTag &tag)
    {
        const int icon = tag.billTypeId ? 19 : 0;
        return metrics.horizontalAdvance(tag.text) + 10 + icon;
    }
    QSize sizeHint() const override { return QSize(widthFor(QFontMetrics(font_), tag_), 18); }
    const InvoiceTag &tag() const { return tag_; }
    const QFont &tagFont() const { return font_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = tag_.color;
        // The tint is the tag's own colour at 12 percent, so a new tag colour needs no second one
        // for its background.
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setFont(font_);
        painter.setPen(tag_.color);
        painter.drawText(rect().adjusted(tag_.billTypeId ? 24 : 5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         tag_.text);
    }

private:
    InvoiceTag tag_;
    QFont font_;
    BillTypeIcon *icon_ = nullptr;
};

// The checkbox and the avatar are created here or not at all. Later options can change the
// selection, the row's position and the callbacks, but cannot add or remove these two, so a card
// should be reused only with the same `showCheckbox` and `showMerchant`.
InvoiceCard::InvoiceCard(InvoiceBean invoice, InvoiceCardOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("InvoiceCard"));
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    if (options_.showCheckbox) {
        // Reads `options_` at the moment of the click, so callbacks replaced by `showInvoice()`
        // take effect without a new connection.
        checkbox_ = new ZyCheckbox(options_.selected, [this](bool on) {
            if (options_.onSelectChanged)
                options_.onSelectChanged(on);
        });
        checkbox_->setFixedSize(18, 18);
        // Keyboard focus stays on the card, whose `keyPressEvent()` handles Space for the box.
        checkbox_->setFocusPolicy(Qt::NoFocus);
        row->addWidget(checkbox_, 0, Qt::AlignVCenter);
    }
    if (options_.showMerchant) {
        ZyImageOptions image;
        image.width = 36;
        image.height = 36;
        avatar_ = new ZyImage(image);
        avatar_->setFixedSize(36, 36);
        row->addWidget(avatar_, 0, Qt::AlignTop);
    }
    column_ = new QVBoxLayout;
    column_->setSpacing(4);
    amount_ = new QLabel;
    amount_->setObjectName(QStringLiteral("invoiceCardAmount"));
    QFont number = AppTheme::instance().numberStyle();
    number.setBold(true);
    amount_->setFont(number);
    ThemeFollow::useNumberFont(amount_);
    auto *tags = new QWidget;
    wrap_ = new WrapLayout(tags, 4, 4);
    wrap_->setContentsMargins(0, 0, 0, 0);
    if (options_.showMerchant) {
        auto *head = new QHBoxLayout;
        title_ = new QLabel;
        title_->setObjectName(QStringLiteral("invoiceCardTitle"));
        // Keeps a name containing markup characters from being read as rich text.
        title_->setTextFormat(Qt::PlainText);
        QFont bold = title_->font();
        bold.setBold(true);
        title_->setFont(bold);
        // The title's own width is ignored, so a long name cannot widen the card or squeeze the
        // amount; it gets what is left of the line.
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(title_, 1);
        head->addWidget(amount_);
        column_->addLayout(head);
        column_->addWidget(tags);
    } else {
        // With no title the tags move up beside the amount, which saves a line.
        auto *head = new QHBoxLayout;
        head->addWidget(tags, 1);
        head->addWidget(amount_, 0, Qt::AlignTop);
        column_->addLayout(head);
    }
    date_ = new QLabel;
    date_->setObjectName(QStringLiteral("invoiceCardDate"));
    QFont small = date_->font();
    small.setPixelSize(11);
    date_->setFont(small);
    ThemeFollow::setColor(date_, QPalette::WindowText, ZyContextExtensions::color54);
    column_->addWidget(date_);
    row->addLayout(column_, 1);
    // The options are passed by value, so they are copied before `showInvoice()` writes to
    // `options_`.
    showInvoice(std::move(invoice), options_);
}

// Refills the existing widgets. Checkbox, avatar and photos are compared first and left alone when
// nothing changed, which spares needless work when a list reuses its cards.
void InvoiceCard::showInvoice(InvoiceBean invoice, InvoiceCardOptions options)
{
    invoice_ = std::move(invoice);
    options_ = std::move(options);
    const QString name = title();
    const QString money = amountText();
    setAccessibleName(name + QLatin1Char(' ') + money);
    if (checkbox_ && checkbox_->value() != options_.selected)
        checkbox_->setValue(options_.selected);
    if (avatar_) {
        ZyImageOptions image = avatar_->options();
        const std::optional<CommonGroupBean> merchant
            = invoice_.merchantId ? CommonGroupManager::instance().groupOf(invoice_.merchantId) : std::nullopt;
        // Without a known merchant the image is emptied, so a reused card does not keep the
        // previous merchant's icon.
        image.image = merchant ? merchant->icon : std::nullopt;
        image.text = name;
        if (image.image != avatar_->options().image || image.text != avatar_->options().text)
            avatar_->setOptions(image);
    }
    if (title_)
        title_->setText(name);
    amount_->setText(money);
    showTags(tags());
    const QStringList files = invoice_.fileUrls();
    // The preview is made for the first invoice that has files and is then kept. For a later
    // invoice without files it is emptied and hidden.
    if (!files.isEmpty() && !preview_) {
        preview_ = new BillPhotoPreview(files, 48, QStringLiteral("invoice_card_"));
        // Placed by the date label's index, so it always comes right above the date whatever
        // stands before it.
        column_->insertWidget(column_->indexOf(date_), preview_, 0, Qt::AlignLeft);
    } else if (preview_ && preview_->photos() != files) {
        preview_->setPhotos(files);
    }
    if (preview_)
        preview_->setVisible(!files.isEmpty());
    date_->setText(dateText());
    // Being first or last in the block affects only the painting, so new options need a repaint.
    update();
}

// Views are reused by position and never removed. Going from four tags to two hides views 2 and 3;
// a later invoice with three tags shows view 2 again with its new content.
void InvoiceCard::showTags(const QList<InvoiceTag> &tags)
{
    for (int i = 0; i < tags.size(); ++i) {
        if (i < tagViews_.size()) {
            const InvoiceTag &was = tagViews_.at(i)->tag();
            if (was.text != tags.at(i).text || was.color != tags.at(i).color || was.billTypeId != tags.at(i).billTypeId)
                tagViews_.at(i)->setTag(tags.at(i));
            tagViews_.at(i)->show();
        } else {
            auto *view = new InvoiceTagView(tags.at(i));
            wrap_->addWidget(view);
            // A label added to a row already shown stays hidden (and out of
            // the labels' lines) until shown.
            view->show();
            tagViews_.append(view);
        }
    }
    for (int i = int(tags.size()); i < tagViews_.size(); ++i)
        tagViews_.at(i)->hide();
    // Views were shown, hidden or resized, so the arrangement of lines has to be worked out anew.
    wrap_->invalidate();
}

// Measures a tag without placing it. The font of an existing view is enough; only a card with no
// views yet builds a temporary one.
int InvoiceCard::tagWidth(const InvoiceTag &tag) const
{
    if (!tagViews_.isEmpty())
        return InvoiceTagView::widthFor(QFontMetrics(tagViews_.first()->tagFont()), tag);
    InvoiceTagView probe(tag);
    return probe.sizeHint().width();
}

QFont InvoiceCard::tagFont() const
{
    if (!tagViews_.isEmpty())
        return tagViews_.first()->tagFont();
    return InvoiceTagView({}).tagFont();
}

void InvoiceCard::setSelected(bool selected)
{
    // The stored option changes along with the box, so the card's own record of the selection
    // agrees with what it shows.
    options_.selected = selected;
    if (checkbox_ && checkbox_->value() != selected)
        checkbox_->setValue(selected);
}

// Gives the card the focus tint without keyboard focus, and repaints only when the state changes.
void InvoiceCard::setFocusLook(bool focused)
{
    if (focusLook_ != focused) {
        focusLook_ = focused;
        update();
    }
}

// The fallback covers both an invoice without a merchant and one whose merchant is no longer
// found.
QString InvoiceCard::titleOf(const InvoiceBean &invoice)
{
    if (invoice.merchantId) {
        if (const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(invoice.merchantId))
            return merchant->name;
    }
    return translate(QStringLiteral("未知商家"));
}

// The status tag is always there; the others follow in a fixed order when their data exists. An
// invoice with status 1, number "88" and no group or bill gives two tags, the status and "NO.88".
QList<InvoiceTag> InvoiceCard::tagsOf(const InvoiceBean &invoice)
{
    QList<InvoiceTag> tags;
    tags.append({translate(InvoiceRecords::statusText(invoice)),
                 invoice.status == 1 ? kInvoiceTagGreen : kInvoiceTagOrange,
                 {}});
    if (invoice.number && !invoice.number->isEmpty())
        tags.append({QStringLiteral("NO.") + *invoice.number, kInvoiceTagBlue, {}});
    // An id whose group is not found adds no tag, rather than an empty one. The bill below is
    // treated the same way.
    if (invoice.rgId) {
        if (const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(invoice.rgId))
            tags.append({group->name, kInvoiceTagPurple, {}});
    }
    if (invoice.billId) {
        if (const std::optional<BillBean> bill = BillController::instance().billOf(*invoice.billId)) {
            const BillTypeBean type = BillTypeManager::instance().typeOfTid(bill->tid.value_or(0));
            // The third value makes the tag show the type's icon; a bill without a type is looked
            // up as 0.
            tags.append({type.fullname(), kInvoiceTagRed, bill->tid.value_or(0)});
        }
    }
    return tags;
}

// A missing amount is shown as zero in the invoice's effective currency.
QString InvoiceCard::amountTextOf(const InvoiceBean &invoice)
{
    return NumExtension::numCurrencyWithCode(invoice.amount.value_or(0),
                                             InvoiceController::effectiveCurrencyCode(invoice), true);
}

// Uses the invoice's own date, then the time it was created, and the present time if neither is
// set.
QString InvoiceCard::dateTextOf(const InvoiceBean &invoice)
{
    return formatDate(invoice.invoiceTime ? *invoice.invoiceTime : invoice.createTime.value_or(Clock::now()), true);
}

void InvoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double r = 10;
    QPainterPath path;
    const bool top = options_.isFirst;
    const bool bottom = !top && options_.isLast;
    // All four corners start round, and strips laid over one end make that end square. A middle
    // row gets both strips, a first row only the lower one, and a last row after others only the
    // upper one.
    path.addRoundedRect(box, r, r);
    if (!top)
        path.addRect(QRectF(box.left(), box.top(), box.width(), r));
    if (!bottom)
        path.addRect(QRectF(box.left(), box.bottom() - r, box.width(), r));
    // The strips overlap the rounded shape. Under the default odd-even rule the overlap would be
    // cut out as a hole; winding joins the shapes into one.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path.simplified(), ZyCard::themeAt(this).cardFill);
    // Painted over the card's fill, so the translucent highlight tints it.
    if (hasFocus() || focusLook_) {
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.12);
        painter.fillPath(path.simplified(), focus);
    }
    if (!options_.isLast) {
        painter.setPen(QPen(ZyContextExtensions::color12(this), 0.5));
        // Starts the divider at the content: 12 of margin, 18 of checkbox and 10 of spacing make
        // 40. Without a checkbox only the margin of 12 remains.
        const int indent = options_.showCheckbox ? 40 : 12;
        painter.drawLine(QPointF(indent, box.bottom() - 0.5), QPointF(box.right() - 12, box.bottom() - 0.5));
    }
}

void InvoiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the card and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && options_.onTap)
        options_.onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

// Return and Enter act as a tap, Space as a click on the box. When the card has no tap handler or
// no box, the key goes to the base class, which lets the parent have it.
void InvoiceCard::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && options_.onTap) {
        options_.onTap();
        return;
    }
    if (event->key() == Qt::Key_Space && checkbox_) {
        const bool on = !checkbox_->value();
        checkbox_->setValue(on);
        if (options_.onSelectChanged)
            options_.onSelectChanged(on);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Used both for a new header and for refreshing a shown one, so the two read alike: 3 invoices and
// a total of "¥120.00" give "3 笔 · ¥120.00".
QString invoiceMonthSummaryText(int count, const QString &totalText)
{
    return translateArgs(QStringLiteral("%s 笔 · %s"), {QString::number(count), totalText});
}

// `rows` may be null, which leaves a block with only its header for the caller to extend.
QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText, QWidget *rows)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("invoiceMonthBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("invoiceMonthHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The theme's tint, read again when the theme changes under the page.
    ThemeFollow::setStyleSheet(header, [](const QWidget *place) {
        QColor tint = place->palette().color(QPalette::Highlight);
        tint.setAlphaF(0.15);
        // The object name in the selector keeps the background off the labels inside, and has to
        // match the name set on the header.
        return QStringLiteral("QWidget#invoiceMonthHeader { background: %1; border-top-left-radius: 10px; "
                              "border-top-right-radius: 10px; }")
            .arg(tint.name(QColor::HexArgb));
    });
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    auto *monthLabel = new QLabel(
        formatDateSkeleton(month.month.date(), QStringLiteral("yMMM"), DataCenter::instance().languageCode()));
    monthLabel->setObjectName(QStringLiteral("invoiceMonthTitle"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    headerRow->addWidget(monthLabel);
    headerRow->addStretch(1);
    auto *summary = new QLabel(invoiceMonthSummaryText(int(month.invoices.size()), totalText));
    // The manager page looks the label up by this name; under another name its summary would no
    // longer be refreshed.
    summary->setObjectName(QStringLiteral("invoiceMonthSummary"));
    headerRow->addWidget(summary);
    column->addWidget(header);
    if (rows)
        column->addWidget(rows);
    return block;
}

QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText,
                           const std::function<QWidget *(const InvoiceBean &, bool isLast)> &row)
{
    // The cast picks the overload above, which returns the header alone.
    QWidget *block = invoiceMonthBlock(month, totalText, static_cast<QWidget *>(nullptr));
    // Relies on that overload giving the block a QVBoxLayout; another layout there would make this
    // cast wrong.
    auto *column = static_cast<QVBoxLayout *>(block->layout());
    // `isLast` is true for the final invoice only, index 2 of three, so that its card can leave
    // out the divider. A month with no invoices adds no rows.
    for (int i = 0; i < month.invoices.size(); ++i)
        column->addWidget(row(month.invoices.at(i), i == month.invoices.size() - 1));
    return block;
}
