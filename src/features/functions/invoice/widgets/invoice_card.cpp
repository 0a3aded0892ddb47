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

const QColor kInvoiceTagGreen(0x43, 0xA0, 0x47);
const QColor kInvoiceTagOrange(0xFB, 0x8C, 0x00);
const QColor kInvoiceTagBlue(0x1E, 0x88, 0xE5);
const QColor kInvoiceTagPurple(0x8E, 0x24, 0xAA);
const QColor kInvoiceTagRed(0xE5, 0x39, 0x35);

// One label, painted: small text in its colour on a light tint of it.
class InvoiceTagView : public QWidget
{
public:
    explicit InvoiceTagView(InvoiceTag tag)
        : tag_(std::move(tag))
    {
        setObjectName(QStringLiteral("invoiceTag"));
        font_ = font();
        font_.setPixelSize(11);
        if (tag_.billTypeId) {
            BillTypeIconOptions options;
            options.type = BillTypeManager::instance().typeOfTid(*tag_.billTypeId);
            options.size = 16;
            options.decoration = 0;
            auto *icon = new BillTypeIcon(options, this);
            icon->setGeometry(4, 1, 16, 16);
        }
        setAccessibleName(tag_.text);
    }
    QSize sizeHint() const override
    {
        const int icon = tag_.billTypeId ? 19 : 0;
        return QSize(QFontMetrics(font_).horizontalAdvance(tag_.text) + 10 + icon, 18);
    }
    const InvoiceTag &tag() const { return tag_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = tag_.color;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setFont(font_);
        painter.setPen(tag_.color);
        painter.drawText(rect().adjusted(tag_.billTypeId ? 24 : 5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, tag_.text);
    }

private:
    InvoiceTag tag_;
    QFont font_;
};

} // namespace

InvoiceCard::InvoiceCard(InvoiceBean invoice, InvoiceCardOptions options, QWidget *parent)
    : QWidget(parent)
    , invoice_(std::move(invoice))
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("InvoiceCard"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title() + QLatin1Char(' ') + amountText());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, options_.isLast ? 10 : 10);
    row->setSpacing(10);
    if (options_.showCheckbox) {
        checkbox_ = new ZyCheckbox(options_.selected, [this](bool on) {
            if (options_.onSelectChanged)
                options_.onSelectChanged(on);
        });
        checkbox_->setFixedSize(18, 18);
        checkbox_->setFocusPolicy(Qt::NoFocus);
        row->addWidget(checkbox_, 0, Qt::AlignVCenter);
    }
    if (options_.showMerchant) {
        ZyImageOptions image;
        const std::optional<CommonGroupBean> merchant
            = invoice_.merchantId ? CommonGroupManager::instance().groupOf(invoice_.merchantId) : std::nullopt;
        image.image = merchant ? merchant->icon : std::nullopt;
        image.text = title();
        image.width = 36;
        image.height = 36;
        auto *avatar = new ZyImage(image);
        avatar->setFixedSize(36, 36);
        row->addWidget(avatar, 0, Qt::AlignTop);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *amount = new QLabel(amountText());
    amount->setObjectName(QStringLiteral("invoiceCardAmount"));
    QFont number = AppTheme::instance().numberStyle();
    number.setBold(true);
    amount->setFont(number);
    auto *tags = new QWidget;
    auto *wrap = new WrapLayout(tags, 4, 4);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const InvoiceTag &tag : this->tags())
        wrap->addWidget(new InvoiceTagView(tag));
    if (options_.showMerchant) {
        auto *head = new QHBoxLayout;
        auto *name = new QLabel;
        name->setObjectName(QStringLiteral("invoiceCardTitle"));
        name->setTextFormat(Qt::PlainText);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(title());
        head->addWidget(name, 1);
        head->addWidget(amount);
        column->addLayout(head);
        column->addWidget(tags);
    } else {
        auto *head = new QHBoxLayout;
        head->addWidget(tags, 1);
        head->addWidget(amount, 0, Qt::AlignTop);
        column->addLayout(head);
    }
    const QStringList files = invoice_.fileUrls();
    if (!files.isEmpty())
        column->addWidget(new BillPhotoPreview(files, 48, QStringLiteral("invoice_card_")), 0, Qt::AlignLeft);
    auto *date = new QLabel(dateText());
    date->setObjectName(QStringLiteral("invoiceCardDate"));
    QFont small = date->font();
    small.setPixelSize(11);
    date->setFont(small);
    QPalette muted = date->palette();
    muted.setColor(QPalette::WindowText, ZyContextExtensions::color54(this));
    date->setPalette(muted);
    column->addWidget(date);
    row->addLayout(column, 1);
}

void InvoiceCard::setSelected(bool selected)
{
    options_.selected = selected;
    if (checkbox_ && checkbox_->value() != selected)
        checkbox_->setValue(selected);
}

QString InvoiceCard::title() const
{
    if (invoice_.merchantId) {
        if (const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(invoice_.merchantId))
            return merchant->name;
    }
    return translate(QStringLiteral("未知商家"));
}

QList<InvoiceTag> InvoiceCard::tags() const
{
    QList<InvoiceTag> tags;
    tags.append({translate(InvoiceRecords::statusText(invoice_)), invoice_.status == 1 ? kInvoiceTagGreen : kInvoiceTagOrange, {}});
    if (invoice_.number && !invoice_.number->isEmpty())
        tags.append({QStringLiteral("NO.") + *invoice_.number, kInvoiceTagBlue, {}});
    if (invoice_.rgId) {
        if (const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(invoice_.rgId))
            tags.append({group->name, kInvoiceTagPurple, {}});
    }
    if (invoice_.billId) {
        if (const std::optional<BillBean> bill = BillController::instance().billOf(*invoice_.billId)) {
            const BillTypeBean type = BillTypeManager::instance().typeOfTid(bill->tid.value_or(0));
            tags.append({type.fullname(), kInvoiceTagRed, bill->tid.value_or(0)});
        }
    }
    return tags;
}

QString InvoiceCard::amountText() const
{
    return NumExtension::numCurrencyWithCode(invoice_.amount.value_or(0), InvoiceController::effectiveCurrencyCode(invoice_),
                                             true);
}

QString InvoiceCard::dateText() const
{
    return formatDate(invoice_.invoiceTime ? *invoice_.invoiceTime : invoice_.createTime.value_or(Clock::now()), true);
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
    path.addRoundedRect(box, r, r);
    if (!top)
        path.addRect(QRectF(box.left(), box.top(), box.width(), r));
    if (!bottom)
        path.addRect(QRectF(box.left(), box.bottom() - r, box.width(), r));
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path.simplified(), ZyCard::themeAt(this).cardFill);
    if (hasFocus()) {
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.12);
        painter.fillPath(path.simplified(), focus);
    }
    if (!options_.isLast) {
        painter.setPen(QPen(ZyContextExtensions::color12(this), 0.5));
        const int indent = options_.showCheckbox ? 40 : 12;
        painter.drawLine(QPointF(indent, box.bottom() - 0.5), QPointF(box.right() - 12, box.bottom() - 0.5));
    }
}

void InvoiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && options_.onTap)
        options_.onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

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

QWidget *invoiceMonthBlock(const InvoiceMonthStats &month, const QString &totalText,
                           const std::function<QWidget *(const InvoiceBean &, bool isLast)> &row)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("invoiceMonthBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("invoiceMonthHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    QColor tint = header->palette().color(QPalette::Highlight);
    tint.setAlphaF(0.15);
    header->setStyleSheet(QStringLiteral("QWidget#invoiceMonthHeader { background: %1; border-top-left-radius: 10px; "
                                         "border-top-right-radius: 10px; }")
                              .arg(tint.name(QColor::HexArgb)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    auto *monthLabel = new QLabel(formatDateSkeleton(month.month.date(), QStringLiteral("yMMM"),
                                                     DataCenter::instance().languageCode()));
    monthLabel->setObjectName(QStringLiteral("invoiceMonthTitle"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    headerRow->addWidget(monthLabel);
    headerRow->addStretch(1);
    auto *summary = new QLabel(translateArgs(QStringLiteral("%s 笔 · %s"), {QString::number(month.invoices.size()), totalText}));
    summary->setObjectName(QStringLiteral("invoiceMonthSummary"));
    headerRow->addWidget(summary);
    column->addWidget(header);
    for (int i = 0; i < month.invoices.size(); ++i)
        column->addWidget(row(month.invoices.at(i), i == month.invoices.size() - 1));
    return block;
}
