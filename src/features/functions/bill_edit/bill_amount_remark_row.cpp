/*
 * Shows the bill editor's remark field beside the amount, with the running expression and an
 * exchange hint on a second line. The controller's observables all lead to one refresh(), which
 * reads the present state again and restyles the labels, so no listener depends on the value it is
 * handed or on the order of changes. Taps on the amount go straight to the controller, while the
 * expand button and the hint only emit signals. The remark field sizes itself to its text and
 * tells typed changes from those set by code. The controller and the expand observable are kept by
 * reference and must outlive the row.
 */
#include "features/functions/bill_edit/bill_amount_remark_row.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRemarkPixelSize = 14;
constexpr int kAmountPixelSize = 28;

// Restyles a label completely on each call, so refresh() can repeat it. The number font replaces
// the label's own font, otherwise the present font is kept and only its size and weight change.
// WindowText is the palette role a QLabel paints its text with.
void styleLabel(QLabel *label, int pixelSize, QFont::Weight weight, const QColor &color, bool numberStyle)
{
    QFont font = numberStyle ? AppTheme::instance().numberStyle() : label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    if (numberStyle)
        ThemeFollow::useNumberFont(label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The exchange hint's capsule.
class HintCapsule : public QWidget
{
public:
    // Adding the label to this layout makes the capsule its parent, whatever parent it was created
    // with.
    explicit HintCapsule(QLabel *label, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 8, 2);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::isDarkAt(this) ? QColor::fromRgbF(0, 0, 0, 0.38)
                                                             : ZyContextExtensions::secondaryBackgroundColor(this));
        // A radius of half the height makes both ends half circles at any height the label's font
        // leads to.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

} // namespace

// ---- BillRemarkEdit ----

BillRemarkEdit::BillRemarkEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("remarkField"));
    setAcceptRichText(false);
    // Tab has to leave the field for the row's tab order to work; by default a text edit would
    // insert a tab character.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QFont font = this->font();
    font.setPixelSize(kRemarkPixelSize);
    setFont(font);
    // This margin counts twice, above and below the text, in wantedHeight().
    document()->setDocumentMargin(2);
    setPlaceholderText(translate(QStringLiteral("点击输入备注或分类名")));
    // The height follows every change of text, but only changes made outside setTextFromCode() are
    // reported, so writing the bill's remark into the field does not come back as an edit.
    connect(this, &QTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!fromCode_)
            Q_EMIT editedByUser();
    });
    fitHeight();
}

void BillRemarkEdit::setTextFromCode(const QString &text)
{
    // Equal text returns early, which keeps the cursor where the user is typing; setting it again
    // would reset the cursor and the undo history.
    if (text == toPlainText())
        return;
    // textChanged is emitted inside setPlainText(), so the flag has to be up before that call and
    // down only after it.
    fromCode_ = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    fromCode_ = false;
}

// Height of the wrapped text, held between one line and kMaxLines. With a line spacing of 17 and a
// document margin of 2, one line needs 17 + 4 = 21 pixels, and three lines would need 51 + 4 = 55.
// Fractions are rounded up so that the last line is not cut. The document's size depends on its
// text width, which fitHeight() sets first.
int BillRemarkEdit::wantedHeight() const
{
    const QFontMetrics metrics(font());
    const double margin = document()->documentMargin() * 2;
    const int oneLine = int(std::ceil(metrics.lineSpacing() + margin));
    const int maxHeight = int(std::ceil(metrics.lineSpacing() * kMaxLines + margin));
    const int content = int(std::ceil(document()->size().height()));
    return std::clamp(content, oneLine, maxHeight);
}

QSize BillRemarkEdit::sizeHint() const
{
    return {120, wantedHeight()};
}

QSize BillRemarkEdit::minimumSizeHint() const
{
    return {60, wantedHeight()};
}

void BillRemarkEdit::fitHeight()
{
    document()->setTextWidth(viewport()->width());
    const int height = wantedHeight();
    // setFixedHeight() can cause a resize event, which calls fitHeight() again; the comparison
    // ends that loop once the height fits.
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void BillRemarkEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // Another width wraps the text into more or fewer lines, so the height has to be worked out
    // again.
    fitHeight();
}

void BillRemarkEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter, on the main keys or the keypad, submits unless the profile's newline setting is on.
    // Shift+Enter always goes on to QTextEdit and breaks the line. A submitting key is not passed
    // on, so it leaves no line break in the remark.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)
        && !DataCenter::instance().profile().get().bill_setting.newline) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// ---- BillAmountRemarkRow ----

BillAmountRemarkRow::BillAmountRemarkRow(BillEditController &controller, Observable<bool> &showExpandButton,
                                         QWidget *parent)
    : QWidget(parent)
    , ctl_(controller)
    , showExpandButton_(showExpandButton)
{
    setObjectName(QStringLiteral("amountRemarkRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    BillTypeIconOptions iconOptions;
    iconOptions.size = 32;
    typeIcon_ = new BillTypeIcon(iconOptions, this);
    typeIcon_->setObjectName(QStringLiteral("remarkTypeIcon"));
    row->addWidget(typeIcon_, 0, Qt::AlignVCenter);

    ZyIconButtonOptions expandOptions;
    expandOptions.iconSize = 18;
    expandOptions.padding = QMargins(4, 4, 4, 4);
    expandOptions.constraints = QSize(28, 28);
    expandOptions.radius = 14;
    expandOptions.key = QStringLiteral("remarkExpandButton");
    expandButton_ = new ZyIconButton(AppIcon::keyboardArrowUp, [this] { Q_EMIT expandTapped(); }, expandOptions, this);
    expandButton_->setToolTip(translate(QStringLiteral("点击输入备注或分类名")));
    row->addWidget(expandButton_, 0, Qt::AlignVCenter);

    remarkField_ = new BillRemarkEdit(this);
    row->addWidget(remarkField_, 1, Qt::AlignVCenter);

    // The amount column at the right end.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *amountRow = new QWidget(this);
    auto *amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(4, 0, 4, 0);
    amountLayout->setSpacing(2);
    unitLabel_ = new QLabel(amountRow);
    unitLabel_->setObjectName(QStringLiteral("amountUnit"));
    amountLabel_ = new QLabel(amountRow);
    amountLabel_->setObjectName(QStringLiteral("amountValue"));
    amountLayout->addWidget(unitLabel_);
    amountLayout->addWidget(amountLabel_);
    amountTap_ = new ZyGestureDetector(amountRow, [this] { ctl_.onCurrencyTap(this); });
    amountTap_->setObjectName(QStringLiteral("amountLine"));
    amountTap_->setFocusRingRadius(6);
    // The shaker wraps the whole tap area, so unit and value move together when the controller
    // signals on its notifier.
    column->addWidget(new ShakerBox(&ctl_.amountShakeNotifier(), amountTap_, 4, this), 0, Qt::AlignRight);

    secondLine_ = new QWidget(this);
    auto *second = new QHBoxLayout(secondLine_);
    second->setContentsMargins(0, 0, 4, 0);
    second->setSpacing(6);
    expressLabel_ = new QLabel(secondLine_);
    expressLabel_->setObjectName(QStringLiteral("amountExpression"));
    // The expression has a shaker and notifier of its own, so it can shake without the amount
    // line.
    expressBox_ = new ShakerBox(&ctl_.expressShakeNotifier(), expressLabel_, 4, secondLine_);
    second->addWidget(expressBox_);
    hintLabel_ = new QLabel(secondLine_);
    hintLabel_->setObjectName(QStringLiteral("exchangeHint"));
    hintPill_ = new ZyGestureDetector(new HintCapsule(hintLabel_, secondLine_), [this] { Q_EMIT hintTapped(); });
    hintPill_->setObjectName(QStringLiteral("exchangeHintPill"));
    hintPill_->setFocusRingRadius(10);
    second->addWidget(hintPill_);
    column->addWidget(secondLine_, 0, Qt::AlignRight);
    row->addLayout(column);

    // Tab: the remark, then the amount (currency), then the rate.
    setTabOrder(remarkField_, amountTap_);
    setTabOrder(amountTap_, hintPill_);

    // Amount, expression, hint and colours depend on several of these values at once, the hint for
    // example on bill, amount and currencies, so each change redoes the whole row.
    ctl_.bill().listen(this, [this](const BillBean &) { refresh(); });
    ctl_.amount().listen(this, [this](double) { refresh(); });
    ctl_.book().listen(this, [this](const BillBookBean &) { refresh(); });
    ctl_.amountShaking().listen(this, [this](bool) { refresh(); });
    ctl_.expressShaking().listen(this, [this](bool) { refresh(); });
    ctl_.expressText().listen(this, [this](const QString &) { refresh(); });
    showExpandButton_.listen(this, [this](bool shown) { expandButton_->setVisible(shown); });
    // Applies the value held at construction; the listener above takes care of changes.
    expandButton_->setVisible(showExpandButton_.get());
    refresh();
}

// Empty, meaning no hint, when currencies are off, either one is missing or without code, or both
// codes are equal. Otherwise a positive amount is shown converted: 100 at a rate of 0.5 gives "≈ "
// and 50 in the pay currency's format. For zero or a negative amount the rate itself is shown. A
// bill without a rate counts as 1.0.
QString BillAmountRemarkRow::exchangeHint(bool currencyEnable, const std::optional<CurrencyBean> &currency,
                                          const std::optional<CurrencyBean> &payCurrency, double amount,
                                          std::optional<double> exchangerate)
{
    if (!currencyEnable || !currency || !payCurrency || currency->code.isEmpty() || payCurrency->code.isEmpty()
        || currency->code == payCurrency->code)
        return {};
    const double rate = exchangerate.value_or(1.0);
    if (amount > 0)
        return QStringLiteral("≈ ") + NumExtension::numCurrencyWithCode(amount * rate, payCurrency->code);
    // The placeholder is filled after translating, so the lookup key stays constant and a
    // translation can put the rate where it needs it.
    return translate(QStringLiteral("汇率 %s")).replace(QStringLiteral("%s"),
                                                        NumExtension::toStringAsFixedWithoutZero(rate, 6));
}

QString BillAmountRemarkRow::rateDialogTitle(const BillBean &bill)
{
    // This comes before the kind is looked at: a missing, zero or negative cid gives this title
    // even for a transfer.
    if (bill.cid.value_or(0) <= 0)
        return QStringLiteral("本位币金额");
    if (bill.income == BillKind::transfer)
        return QStringLiteral("转出金额");
    if (bill.income == 1)
        return QStringLiteral("转入金额");
    return QStringLiteral("扣款金额");
}

bool BillAmountRemarkRow::showsExpression(const QString &express)
{
    // Digits with at most one point count as a plain number: "12.5", "12." and ".5" show no
    // expression, since the amount already says it, while "12+3" does. A leading minus, as in
    // "-5", also makes it an expression. The pattern is static, so it is built once.
    static const QRegularExpression plainNumber(QStringLiteral("^\\d*\\.?\\d*$"));
    return !express.isEmpty() && !plainNumber.match(express).hasMatch();
}

QWidget *BillAmountRemarkRow::expandButton() const
{
    return expandButton_;
}

QWidget *BillAmountRemarkRow::amountLine() const
{
    return amountTap_;
}

QWidget *BillAmountRemarkRow::hintPill() const
{
    return hintPill_;
}

QString BillAmountRemarkRow::amountText() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so the
    // text is right even before the row is first shown.
    return unitLabel_->isHidden() ? amountLabel_->text() : unitLabel_->text() + amountLabel_->text();
}

QString BillAmountRemarkRow::expressionText() const
{
    return expressBox_->isHidden() ? QString() : expressLabel_->text();
}

QString BillAmountRemarkRow::hintText() const
{
    return hintPill_->isHidden() ? QString() : hintLabel_->text();
}

QColor BillAmountRemarkRow::amountColor() const
{
    return amountColor_;
}

// Brings every part of the row in line with the controller and the profile. It only reads them, so
// it can run after any change, any number of times.
void BillAmountRemarkRow::refresh()
{
    const BillBean &bill = ctl_.bill().get();
    const PcSetting desktop = DataCenter::instance().profile().get().ext_setting.pcSetting.value_or(PcSetting {});

    // The chosen type's icon, in the chip style only.
    std::optional<BillTypeBean> type;
    // Without a tid, in another choose style, or for a tid the manager does not know, `type` stays
    // empty and the icon is hidden.
    if (bill.tid && desktop.typeChooseStyle == 2)
        type = BillTypeManager::instance().typeOf(*bill.tid);
    if (type) {
        // Starting from the present options keeps the size given in the constructor; only the type
        // is replaced.
        BillTypeIconOptions iconOptions = typeIcon_->options();
        iconOptions.type = *type;
        typeIcon_->setOptions(iconOptions);
    }
    typeIcon_->setVisible(type.has_value());

    // The amount line.
    const bool currencyEnable = ctl_.currencyEnable();
    const CurrencyBean currency = ctl_.currency();
    const bool showUnit = currencyEnable && !currency.code.isEmpty();
    unitLabel_->setText(showUnit ? currency.unit : QString());
    unitLabel_->setHidden(!showUnit);
    // darker(130) divides the tint's brightness by 1.3, which sets the unit off from the value
    // beside it.
    styleLabel(unitLabel_, kAmountPixelSize, QFont::DemiBold, ZyContextExtensions::tintColor(this).darker(130), false);
    amountLabel_->setText(NumExtension::formatCurrency(ctl_.amount().get()));
    // Shaking comes first, so the warning red covers the colour of the kind until the shake ends
    // and its listener refreshes again. Kinds other than 1 and 2, such as transfers, take the
    // neutral text colour. The result is kept in a member for amountColor().
    if (ctl_.amountShaking().get())
        amountColor_ = AppTheme::googleRed();
    else if (bill.income == 1)
        amountColor_ = DataCenter::instance().incomeColor().value_or(AppTheme::googleGreen());
    else if (bill.income == 2)
        amountColor_ = DataCenter::instance().payoutColor().value_or(AppTheme::googleRed());
    else
        amountColor_ = ZyContextExtensions::color87(this);
    styleLabel(amountLabel_, kAmountPixelSize, QFont::DemiBold, amountColor_, true);

    // The expression and the exchange hint.
    const QString express = ctl_.keyboardController().express;
    const bool showExpress = showsExpression(express);
    expressLabel_->setText(express);
    styleLabel(expressLabel_, 13, QFont::Normal,
               ctl_.expressShaking().get() ? AppTheme::googleRed() : ZyContextExtensions::color54(this), true);
    expressBox_->setHidden(!showExpress);
    const CurrencyBean pay = ctl_.payCurrency();
    // A currency with an empty code is passed as none, so exchangeHint() answers with an empty
    // text and the pill is hidden below.
    const QString hint
        = exchangeHint(currencyEnable, currency.code.isEmpty() ? std::nullopt : std::optional<CurrencyBean>(currency),
                       pay.code.isEmpty() ? std::nullopt : std::optional<CurrencyBean>(pay), ctl_.amount().get(),
                       bill.exchangerate);
    hintLabel_->setText(hint);
    styleLabel(hintLabel_, 12, QFont::Normal,
               ZyContextExtensions::isDarkAt(this) ? ZyContextExtensions::color54(this)
                                                   : ZyContextExtensions::tintColor(this),
               false);
    hintPill_->setHidden(hint.isEmpty());
    // With neither expression nor hint the whole line is hidden, so the layout gives it no space
    // and the amount stands alone in the column.
    secondLine_->setHidden(!showExpress && hint.isEmpty());
}
