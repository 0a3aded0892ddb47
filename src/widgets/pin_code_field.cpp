/*
 * Keeps a short run of digits and paints it cell by cell. Keys, clipboard and input method all
 * pass through `append`, which filters and trims; `append`, `setText` and Backspace then meet in
 * `changeText`, which stores the text, starts or stops the growing of a digit, repaints and emits
 * textChanged. The length of the text doubles as the cursor position, so painting needs no
 * separate cursor. The error is set from outside and never changed by typing itself; it affects
 * both the colours and the height.
 */
#include "widgets/pin_code_field.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/styled_font.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Takes ASCII digits only: "12 3a" gives "123", and digits of other scripts are dropped, so the
// text can be compared with plainly formatted numbers.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar character : text) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            digits.append(character);
    }
    return digits;
}

} // namespace

// A length below 1 becomes 1, so there is at least one cell to lay out.
PinCodeField::PinCodeField(int length, QWidget *parent)
    : QWidget(parent)
    , length_(std::max(1, length))
    , grow_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("PinCodeField"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Without this attribute Qt sends the widget no input method events.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Digits in plain sight; a one-time code the system offers may be taken.
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grow_->setDuration(kGrowMs);
    // Slow at first: after 90 of the 180 ms the digit has grown to 0.5³ = 0.125 of its size.
    grow_->setEasingCurve(QEasingCurve::InCubic);
    grow_->setStartValue(0.0);
    grow_->setEndValue(1.0);
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        growth_ = value.toDouble();
        update();
    });
    // Runs only when the growth reaches its end, not when `changeText` stops it midway; that is
    // why `changeText` resets the same two values itself.
    connect(grow_, &QVariantAnimation::finished, this, [this] {
        growing_ = -1;
        growth_ = 1;
        update();
    });
}

void PinCodeField::setText(const QString &text)
{
    // Only typed digits grow into their cells.
    changeText(digitsOf(text).left(length_), false);
}

void PinCodeField::showFocusForPreview()
{
    previewFocused_ = true;
    update();
}

// Emits nothing, so a textChanged listener may call it without being called again.
void PinCodeField::setErrorText(const QString &error)
{
    if (error == errorText_)
        return;
    errorText_ = error;
    // The size hint depends on the error, so the layout has to ask for it anew or the line would
    // have no room.
    updateGeometry();
    update();
}

QFont PinCodeField::digitFont() const
{
    return styledFont(font(), kDigitSize, QFont::DemiBold);
}

QFont PinCodeField::errorFont() const
{
    return styledFont(font(), kErrorSize);
}

// Four cells need 4 × 50 + 3 × 12 = 236 px in width. An error adds one line of its font and an
// inset above and below to the 50 px of height.
QSize PinCodeField::sizeHint() const
{
    const int cells = length_ * kCellSize + (length_ - 1) * kCellGap;
    int height = kCellSize;
    if (hasError())
        height += 2 * kErrorInset + int(std::ceil(QFontMetricsF(errorFont()).height()));
    return QSize(cells, height);
}

// The row is centred in the width: at 336 px four cells start at 50, and cell 2 lies at 50 + 2 ×
// 62 = 174.
QRectF PinCodeField::cellRect(int index) const
{
    const double cells = length_ * kCellSize + (length_ - 1) * kCellGap;
    const double left = (width() - cells) / 2;
    return QRectF(left + index * (kCellSize + kCellGap), 0, kCellSize, kCellSize);
}

QColor PinCodeField::cellFill(int index) const
{
    // The error wins over the cursor tint and colours every cell, filled or not.
    if (hasError())
        return ColorExt::withSafeOpacity(AppTheme::googleRed(), 0.1);
    // The next free cell has the index of the text's length; when all cells are filled no index
    // matches and no cursor shows.
    if (showsFocus() && index == text_.size())
        return ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.2);
    return Qt::transparent;
}

QColor PinCodeField::barColor(int index) const
{
    if (index < text_.size())
        return QColor();
    if (showsFocus() && index == text_.size())
        return ZyContextExtensions::foregroundColor(this);
    return ZyContextExtensions::color54(this);
}

void PinCodeField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(digitFont());
    const QColor digitColor = ZyContextExtensions::color87(this);
    for (int index = 0; index < length_; ++index) {
        const QRectF cell = cellRect(index);
        const QColor fill = cellFill(index);
        if (fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(cell, kCellRadius, kCellRadius);
        }
        if (index < text_.size()) {
            painter.save();
            // Scales about the cell's centre: the origin is moved there, scaled and moved back.
            // The saved painter state keeps this from reaching the following cells.
            if (index == growing_) {
                painter.translate(cell.center());
                painter.scale(growth_, growth_);
                painter.translate(-cell.center());
            }
            painter.setPen(digitColor);
            painter.drawText(cell, Qt::AlignCenter, text_.at(index));
            painter.restore();
            continue;
        }
        // The bar keeps within its cell, however wide it is drawn elsewhere.
        const double barWidth = std::min(kBarWidth, cell.width());
        // The bar ends on the cell's lower edge: in a cell 50 px high it covers 47 to 50.
        const QRectF bar(cell.center().x() - barWidth / 2, cell.bottom() - kBarHeight, barWidth, kBarHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(barColor(index));
        painter.drawRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    }
    if (hasError()) {
        painter.setFont(errorFont());
        painter.setPen(AppTheme::googleRed());
        // Begins one inset below the cells, at 58, and leaves the same inset at the foot, matching
        // the height reserved in `sizeHint`.
        const QRectF line(kErrorInset, kCellSize + kErrorInset, width() - 2 * kErrorInset,
                          height() - kCellSize - 2 * kErrorInset);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, errorText_);
    }
}

bool PinCodeField::append(const QString &typed)
{
    // Only what still fits is taken: after "12" in four cells, pasting "3 4 5" adds "34". A full
    // field leaves nothing, so no signal follows.
    const QString digits = digitsOf(typed).left(length_ - text_.size());
    if (digits.isEmpty())
        return false;
    changeText(text_ + digits, true);
    return true;
}

// An unchanged text returns early, without repaint or signal.
void PinCodeField::changeText(const QString &text, bool animated)
{
    if (text == text_)
        return;
    const qsizetype before = text_.size();
    text_ = text;
    if (animated && text_.size() > before) {
        // When several digits arrive at once only the last one grows; the others appear in full
        // size.
        growing_ = int(text_.size() - 1);
        grow_->stop();
        growth_ = 0;
        grow_->start();
    } else {
        grow_->stop();
        growing_ = -1;
        growth_ = 1;
    }
    update();
    // Comes last, when text and animation agree, since a listener may read the field or set an
    // error at once.
    Q_EMIT textChanged(text_);
}

void PinCodeField::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        if (const QClipboard *clipboard = QGuiApplication::clipboard())
            append(clipboard->text());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // Backspace is accepted even on an empty field, so it never goes on to the parent.
        if (!text_.isEmpty())
            changeText(text_.chopped(1), false);
        event->accept();
        return;
    }
    QString typed = event->text();
    // A key event may carry a digit key but no digit text; the digit is then worked out from the
    // key, so Key_7 gives "7".
    if (digitsOf(typed).isEmpty() && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        typed = QString::number(event->key() - Qt::Key_0);
    // Digits with Ctrl or Alt are left to shortcuts and go on to the parent.
    if (!digitsOf(typed).isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        append(typed);
        event->accept();
        return;
    }
    // Escape, Enter, Tab and the rest belong to the dialog.
    QWidget::keyPressEvent(event);
}

void PinCodeField::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text counts; a composition in progress is not shown.
    append(event->commitString());
    event->accept();
}

QVariant PinCodeField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImHints)
        return int(inputMethodHints());
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

void PinCodeField::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void PinCodeField::focusInEvent(QFocusEvent *event)
{
    // Tint and cursor bar depend on the focus, so gaining it needs a repaint, as losing it does
    // below.
    update();
    QWidget::focusInEvent(event);
}

void PinCodeField::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
