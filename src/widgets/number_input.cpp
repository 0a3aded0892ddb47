#include "widgets/number_input.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "widgets/focus_node.h"
#include "widgets/number_entry.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

constexpr double kFrameRadius = 4;
constexpr int kTextPadding = 8;
constexpr double kCaretWidth = 1.5;

// The default view of the number.
class NumberText : public QWidget
{
public:
    NumberText(const QString &text, const QString &placeholder, bool hasFocus, int fontSize)
        : text_(text)
        , placeholder_(placeholder)
        , hasFocus_(hasFocus)
    {
        setFont(styledFont(font(), fontSize));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double width = metrics.horizontalAdvance(text_.isEmpty() ? placeholder_ : text_);
        return QSize(int(std::ceil(width)) + 2 * kTextPadding, int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const QRectF area = QRectF(rect()).adjusted(kTextPadding, 0, -kTextPadding, 0);
        const bool empty = text_.isEmpty();
        const QString shown = metrics.elidedText(empty ? placeholder_ : text_, Qt::ElideLeft, area.width());
        const bool selected = isSelectedInField();
        if (selected)
            NumberEntry::paintSelection(painter, metrics.boundingRect(area, Qt::AlignCenter, shown), this);
        painter.setPen(empty ? ZyContextExtensions::placeholderTextColor(this) : ZyContextExtensions::color87(this));
        painter.drawText(area, Qt::AlignCenter, shown);
        if (!hasFocus_ || selected)
            return;
        // The caret stands where the next character goes: after the text,
        // or in the middle while there is none.
        const double textWidth = empty ? 0 : metrics.horizontalAdvance(shown);
        const double x = area.center().x() + textWidth / 2 + 1;
        const double caretHeight = metrics.height() * 0.9;
        painter.fillRect(QRectF(x, (height() - caretHeight) / 2, kCaretWidth, caretHeight),
                         ZyContextExtensions::foregroundColor(this));
    }

private:
    // The text stands selected in the field that shows it.
    bool isSelectedInField() const
    {
        for (const QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (const auto *field = qobject_cast<const NumberCustomInput *>(up))
                return field->isTextSelected();
        }
        return false;
    }

    QString text_;
    QString placeholder_;
    bool hasFocus_;
};

} // namespace

NumberCustomInput::NumberCustomInput(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    if (!options_.value)
        ownValue_ = std::make_unique<Observable<QString>>();
    value_ = options_.value ? options_.value : ownValue_.get();
    if (!options_.displayBuilder)
        options_.displayBuilder = textDisplay();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(int(std::round(options_.height)));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    displaySlot_ = new QWidget;
    displaySlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *slotLayout = new QHBoxLayout(displaySlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (options_.withButtons) {
        ZyIconButtonOptions look;
        look.iconSize = kIconSize;
        look.padding = QMargins();
        const int side = int(std::round(options_.height));
        look.constraints = QSize(side, side);
        look.radius = kFrameRadius;
        minus_ = new ZyIconButton(AppIcon::remove, {}, look);
        minus_->setObjectName(QStringLiteral("NumberInputMinus"));
        plus_ = new ZyIconButton(AppIcon::add, {}, look);
        plus_->setObjectName(QStringLiteral("NumberInputPlus"));
        // The buttons leave the focus with the field, so typing goes on
        // after a step; the keyboard steps with Up and Down.
        for (ZyIconButton *button : {minus_, plus_}) {
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::PointingHandCursor);
        }
        row->addWidget(minus_);
        row->addWidget(displaySlot_, 1);
        row->addWidget(plus_);
    } else {
        row->addWidget(displaySlot_, 1);
    }

    focusNode_ = options_.focusNode ? options_.focusNode : new FocusNode(this);
    focusNode_->attach(this);
    hasFocus_ = focusNode_->hasFocus();
    connect(focusNode_, &FocusNode::focusChanged, this, [this](bool hasFocus) {
        if (hasFocus == hasFocus_)
            return;
        hasFocus_ = hasFocus;
        // The value stands selected while the field has the focus, so that
        // typing replaces it; the keypad that types into this field keeps
        // the selection when it takes the focus.
        if (options_.selectsOnFocus && (hasFocus || !isTypedByFocusedKeypad()))
            NumberEntry::setSelected(*value_, hasFocus, false);
        // A window that hides (or goes away) takes the focus while it takes
        // down its widgets, when none may be added; the view is built once
        // that is over, and not at all when the field went with the window.
        if (window()->testAttribute(Qt::WA_WState_Hidden)) {
            QTimer::singleShot(0, this, &NumberCustomInput::rebuild);
            return;
        }
        rebuild();
    });
    value_->listen(this, [this](const QString &) {
        rebuild();
        refreshButtons();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &NumberCustomInput::rebuild);
    rebuild();
    refreshButtons();
}

NumberCustomInput::~NumberCustomInput()
{
    // The page's node outlives the field and serves the next one.
    if (focusNode_)
        focusNode_->detach(this);
}

std::function<QWidget *(QWidget *, const QString &, bool)> NumberCustomInput::textDisplay(QString placeholder,
                                                                                          int fontSize)
{
    return [placeholder, fontSize](QWidget *, const QString &text, bool hasFocus) -> QWidget * {
        return new NumberText(text, placeholder, hasFocus, fontSize);
    };
}

double NumberCustomInput::valueOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString NumberCustomInput::text() const
{
    return value_->get();
}

bool NumberCustomInput::isTextSelected() const
{
    return NumberEntry::isSelected(*value_);
}

bool NumberCustomInput::isTypedByFocusedKeypad() const
{
    for (const QWidget *focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        if (const auto *keypad = qobject_cast<const NumericKeyboard *>(focus))
            return &keypad->text() == value_;
    }
    return false;
}

bool NumberCustomInput::minusEnabled() const
{
    return !options_.lowerBound || valueOf(text()) > *options_.lowerBound;
}

bool NumberCustomInput::plusEnabled() const
{
    return !options_.upperBound || valueOf(text()) < *options_.upperBound;
}

void NumberCustomInput::showFocusForPreview()
{
    hasFocus_ = true;
    rebuild();
}

QSize NumberCustomInput::sizeHint() const
{
    const int side = int(std::round(options_.height));
    const int buttons = options_.withButtons ? 2 * side : 0;
    const int content = buttons + (display_ ? display_->sizeHint().width() : 0);
    const int width = std::max(kMinimumWidth, content);
    return QSize((width + kWidthStep - 1) / kWidthStep * kWidthStep, side);
}

BoxDecoration NumberCustomInput::frame() const
{
    if (options_.frame)
        return *options_.frame;
    BoxDecoration frame;
    frame.fill = Qt::transparent;
    frame.radius = kFrameRadius;
    frame.border = standardThemeAt(this).divider;
    frame.borderWidth = 1;
    frame.shadowColor = Qt::transparent;
    return frame;
}

void NumberCustomInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BoxDecoration decoration = frame();
    DecoratedBox::paintDecoration(painter, QRectF(rect()), decoration);
    if (!hasFocus_)
        return;
    // The focus shows on the frame's edge in the accent colour.
    BoxDecoration focused;
    focused.fill = Qt::transparent;
    focused.radius = decoration.radius;
    focused.corners = decoration.corners;
    focused.border = ZyContextExtensions::foregroundColor(this);
    focused.borderWidth = std::max(1.0, decoration.borderWidth);
    focused.shadowColor = Qt::transparent;
    DecoratedBox::paintDecoration(painter, QRectF(rect()), focused);
}

void NumberCustomInput::mousePressEvent(QMouseEvent *event)
{
    // The first click selects the value; a click on the focused field puts
    // the caret after it, to add to it.
    // The click that gives the focus arrives after it, with the value
    // already selected.
    const bool focusedByThisClick = std::exchange(focusedByClick_, false);
    if (!focusedByThisClick && focusNode_ && focusNode_->hasFocus() && isTextSelected()) {
        NumberEntry::setSelected(*value_, false, false);
        rebuild();
    } else if (focusNode_ && !focusNode_->hasFocus()) {
        focusNode_->requestFocus();
    }
    QWidget::mousePressEvent(event);
}

void NumberCustomInput::keyPressEvent(QKeyEvent *event)
{
    if (onHardwareKey(*event)) {
        event->accept();
        return;
    }
    if (options_.withButtons && !event->isAutoRepeat()
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NumberCustomInput::event(QEvent *event)
{
    // The display was built for the window it stood in.
    if (event->type() == QEvent::ParentChange)
        rebuild();
    if (event->type() == QEvent::FocusIn)
        focusedByClick_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
    return QWidget::event(event);
}

bool NumberCustomInput::onHardwareKey(const QKeyEvent &event)
{
    // Holding a key does not repeat it.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    const QString current = text();
    const bool selected = isTextSelected();
    if (NumberEntry::isSelectAll(event) || (selected && NumberEntry::isCaretMove(event))) {
        NumberEntry::setSelected(*value_, NumberEntry::isSelectAll(event), false);
        rebuild();
        return true;
    }
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) {
        if (!current.isEmpty())
            patchNotifier(NumberEntry::erased(current, selected));
        return true;
    }
    const QString typed = event.text();
    QString appended;
    if (!typed.isEmpty()) {
        const QList<uint> points = typed.toUcs4();
        const char32_t point = points.isEmpty() ? 0 : char32_t(points.first());
        const QString first = points.isEmpty() ? QString() : QString::fromUcs4(&point, 1);
        if (first.size() == 1 && first.at(0) >= QLatin1Char('0') && first.at(0) <= QLatin1Char('9'))
            appended = first;
        else if (first == QStringLiteral(".") || first == QStringLiteral(",") || first == QStringLiteral("，"))
            appended = QStringLiteral(".");
    }
    if (appended.isEmpty()) {
        if (const std::optional<int> digit = digitFromLogicalKey(event))
            appended = QString::number(*digit);
        else if (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma)
            appended = QStringLiteral(".");
    }
    if (!appended.isEmpty()) {
        patchNotifier(NumberEntry::typed(current, selected, appended.front()));
        return true;
    }
    // Other printable keys would otherwise reach shortcuts of the page.
    return !typed.isEmpty() && typed.at(0).unicode() > 31 && typed.at(0) != QLatin1Char('\t');
}

std::optional<int> NumberCustomInput::digitFromLogicalKey(const QKeyEvent &event)
{
    // The number pad's digits carry the same keys with the keypad modifier.
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

void NumberCustomInput::patchNotifier(const QString &text)
{
    NumberEntry::setSelected(*value_, false, false);
    // The same text typed over its selection still ends the selection.
    if (text == value_->get())
        rebuild();
    value_->set(text);
    // A copy: the page may rebuild this field from the callback.
    const std::function<void(const QString &)> onChanged = options_.onChanged;
    if (onChanged)
        onChanged(text);
}

void NumberCustomInput::step(int direction)
{
    if (direction < 0 ? !minusEnabled() : !plusEnabled())
        return;
    const double next = valueOf(text()) + direction;
    patchNotifier(NumExtension::toStringAsFixedWithoutZero(next));
}

void NumberCustomInput::rebuild()
{
    if (display_)
        delete display_;
    display_ = options_.displayBuilder(window(), text(), hasFocus_);
    if (display_) {
        // Presses on the number belong to the field, which takes the focus.
        display_->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QWidget *inner : display_->findChildren<QWidget *>())
            inner->setAttribute(Qt::WA_TransparentForMouseEvents);
        displaySlot_->layout()->addWidget(display_);
    }
    updateGeometry();
    update();
}

void NumberCustomInput::refreshButtons()
{
    if (!options_.withButtons)
        return;
    minus_->setOnTap(minusEnabled() ? std::function<void()>([this] { step(-1); }) : std::function<void()>());
    plus_->setOnTap(plusEnabled() ? std::function<void()>([this] { step(1); }) : std::function<void()>());
}
