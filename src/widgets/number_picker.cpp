/*
 * Puts one wheel and two text buttons into a dialog's content. The wheel reports each change into
 * selected_, and the confirm button hands over whatever stands there when it is pressed. The
 * constructor goes in a fixed order: the wheel is made first, its value is read back, and the tab
 * order is set only once the layouts hold all three widgets.
 */
#include "widgets/number_picker.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_wheel.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both buttons get the same size, 72 by 36, so only the text and its colour tell them apart.
ZyTextButton *textButton(const QString &text, const QColor &color, std::function<void()> onPressed)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), 15, QFont::Medium));
    label->setAlignment(Qt::AlignCenter);
    ZyTextButtonOptions options;
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    style.text = color;
    style.padding = QMargins(16, 8, 16, 8);
    options.style = style;
    options.height = 36;
    options.width = 72;
    return new ZyTextButton(label, std::move(onPressed), options);
}

} // namespace

NumberPickerDialog *NumberPickerDialog::integer(int initialValue, std::function<QString(int value)> textMapper,
                                                QWidget *parent)
{
    return new NumberPickerDialog(initialValue, std::move(textMapper), parent);
}

NumberPickerDialog::NumberPickerDialog(int initialValue, std::function<QString(int value)> textMapper, QWidget *parent)
    : QWidget(parent)
    , selected_(initialValue)
{
    setObjectName(QStringLiteral("NumberPickerDialog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    NumberWheelOptions wheel;
    wheel.minimum = kMinimum;
    wheel.maximum = kMaximum;
    wheel.step = kStep;
    wheel.textMapper = std::move(textMapper);
    // Made without a parent: the column layout below gives it this widget as parent, so it is
    // deleted together with the content.
    wheel_ = new NumberWheel(initialValue, wheel);
    // A start value off the wheel is answered as the wheel shows it.
    selected_ = wheel_->value();
    // The wheel emits only on a change, so this connection alone would leave a start value of 31
    // in selected_ while the wheel shows 28.
    connect(wheel_, &NumberWheel::valueChanged, this, [this](int value) { selected_ = value; });

    cancel_ = textButton(translate(QStringLiteral("取消")), standardThemeAt(this).largeBodyText,
                         [this] { closeZyDialog(this); });
    cancel_->setObjectName(QStringLiteral("PickerCancelButton"));
    // selected_ is read through this at the press, not when the lambda is made. The wheel reports
    // a new value as a turn begins, so confirming during the turn gives the row it is heading for.
    confirm_ = textButton(translate(QStringLiteral("确认")), ZyContextExtensions::foregroundColor(this),
                          [this] { closeZyDialog(this, selected_); });
    confirm_->setObjectName(QStringLiteral("PickerConfirmButton"));
    setZyDialogDefaultButton(confirm_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(wheel_);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 16);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    // This makes the buttons children of this widget; setTabOrder() needs both its widgets in the
    // same window.
    column->addLayout(buttons);
    // Tab goes from the wheel to the buttons in reading order.
    setTabOrder(wheel_, cancel_);
    setTabOrder(cancel_, confirm_);
}

QSize NumberPickerDialog::sizeHint() const
{
    const std::optional<SizeLimits> limits = zyDialogLimits(this);
    // The dialog may have no limits or an infinite height, which cannot be converted to an int;
    // both cases take 320.
    const double height = limits && std::isfinite(limits->maxHeight) ? limits->maxHeight : kUnboundedHeight;
    return QSize(QWidget::sizeHint().width(), int(height));
}

// The focus is set from a zero timer, after the current event has been handled. The wheel is the
// timer's context, so the call is dropped if the wheel is destroyed first.
void NumberPickerDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys reach the wheel straight away: the arrows turn it, Enter
    // confirms through the dialog's default button.
    QTimer::singleShot(0, wheel_, [wheel = wheel_] { wheel->setFocus(Qt::OtherFocusReason); });
}
