#include "widgets/zy_number_input.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "widgets/corner_radii.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_ink_well.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

constexpr double kRadius = 4;
constexpr int kBoxMinimumWidth = 40;
constexpr int kBoxPadding = 8;
constexpr double kIconSize = 16;

// Whole numbers beyond 2^53 are no longer exact in a double; they add as
// reals.
bool isWhole(double number)
{
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9007199254740992.0;
}

// The value box: the value on the page background colour.
class ValueView : public QWidget
{
public:
    explicit ValueView(const ZyNumberInput *owner)
        : owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont text = font();
        text.setPixelSize(14);
        setFont(text);
    }

    QSize sizeHint() const override
    {
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(owner_->valueText());
        return QSize(std::max(kBoxMinimumWidth, int(std::ceil(textWidth)) + 2 * kBoxPadding), ZyNumberInput::kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::pageBackgroundColor(), kRadius);
        painter.setPen(ZyContextExtensions::color87(this));
        const QRectF text = QRectF(rect()).adjusted(kBoxPadding, 0, -kBoxPadding, 0);
        painter.drawText(text, Qt::AlignCenter,
                         QFontMetricsF(font()).elidedText(owner_->valueText(), Qt::ElideRight, text.width()));
    }

private:
    const ZyNumberInput *owner_;
};

ZyInkWell *stepButton(AppIcon icon, std::function<void()> onTap)
{
    auto *glyph = new ZyIconView(icon, kIconSize);
    glyph->setFixedSize(ZyNumberInput::kHeight, ZyNumberInput::kHeight);
    return new ZyInkWell(glyph, std::move(onTap), ZyInkWell::Options {CornerRadii::circular(kRadius), {}, {}});
}

} // namespace

ZyNumberInput::ZyNumberInput(double value, std::function<void(double)> onChanged, double step, Options options,
                             QWidget *parent)
    : QWidget(parent)
    , value_(value)
    , onChanged_(std::move(onChanged))
    , step_(step)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto report = [this](bool up) {
        // A copy: the owner may rebuild this stepper from the callback.
        const std::function<void(double)> onChanged = onChanged_;
        if (onChanged)
            onChanged(stepped(up));
    };
    minus_ = stepButton(AppIcon::remove, [report] { report(false); });
    plus_ = stepButton(AppIcon::add, [report] { report(true); });
    valueView_ = new ValueView(this);
    valueBox_ = new ZyGestureDetector(valueView_, [this] { askForNumber(); });
    valueBox_->setFocusRingRadius(kRadius);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(minus_);
    row->addWidget(valueBox_);
    row->addWidget(plus_);
}

void ZyNumberInput::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    valueView_->updateGeometry();
    valueView_->update();
}

QString ZyNumberInput::valueText() const
{
    return NumExtension::toStringAsFixedWithoutZero(value_, options_.decimals) + options_.unit;
}

double ZyNumberInput::decreased() const
{
    return stepped(false);
}

double ZyNumberInput::increased() const
{
    return stepped(true);
}

double ZyNumberInput::whole(double number) const
{
    return options_.integral ? std::trunc(number) : number;
}

double ZyNumberInput::clamped(double number) const
{
    if (options_.min && number < *options_.min)
        return *options_.min;
    if (options_.max && number > *options_.max)
        return *options_.max;
    return number;
}

double ZyNumberInput::stepped(bool up) const
{
    double next;
    if (options_.integral && isWhole(value_) && isWhole(step_)) {
        const qint64 value = qint64(value_);
        const qint64 step = qint64(step_);
        next = double(up ? value + step : value - step);
    } else {
        next = up ? value_ + step_ : value_ - step_;
    }
    return clamped(whole(next));
}

QCoro::Task<> ZyNumberInput::askForNumber()
{
    QPointer<ZyNumberInput> self(this);
    NumberDialogRequest request;
    request.title = options_.title;
    request.placeholder = options_.subtitle;
    if (value_ != 0)
        request.def = value_;
    request.calcutelate = options_.calculator;
    request.digit = options_.decimals;
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (!self || !entered)
        co_return;
    if (!std::isfinite(*entered)) {
        logInfo(QStringLiteral("not a number: %1").arg(*entered), QStringLiteral("ZyNumberInput"));
        co_return;
    }
    // What was typed goes out as typed: the limits bind the buttons only.
    const std::function<void(double)> onChanged = onChanged_;
    if (onChanged)
        onChanged(whole(*entered));
}
