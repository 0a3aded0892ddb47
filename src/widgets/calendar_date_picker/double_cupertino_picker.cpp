/*
 * Two linked wheels in which the choice on the left decides what the right one lists. The state is
 * the index pair left_ and right_ plus the right titles, and the wheels' text mappers read the
 * title lists from this object. A turn of the right wheel stores its index and reports; a turn of
 * the left one goes through turnLeft, which swaps the titles, fits the right index and then
 * reports the pair once. The subclass supplies the child titles and receives the reports.
 */
#include "widgets/calendar_date_picker/double_cupertino_picker.h"

#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/number_wheel.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDoublePickerRows = 5;

// An empty list still gets the range 0 to 0, so the wheel has one row; the callers' mappers give
// an empty text for it.
NumberWheel *doublePickerWheel(int index, int count, std::function<QString(int)> textOf)
{
    // These wheels do not magnify their middle row.
    NumberWheelOptions options = pickerWheelOptions(0, std::max(0, count - 1), DoubleCupertinoPickerBase::kItemHeight,
                                                    DoubleCupertinoPickerBase::kItemHeight * kDoublePickerRows, 1.0);
    options.textMapper = std::move(textOf);
    auto *wheel = new NumberWheel(index, options);
    // The wheels fill the room the owner gives the picker.
    wheel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return wheel;
}

} // namespace

// The right titles come in ready made because childTitles is pure virtual and cannot be called
// while the base is being constructed.
DoubleCupertinoPickerBase::DoubleCupertinoPickerBase(QStringList leftTitles, QStringList rightTitles, int left,
                                                     int right, const QString &title, QWidget *parent)
    : QWidget(parent)
    , leftTitles_(std::move(leftTitles))
    , rightTitles_(std::move(rightTitles))
    , left_(left)
    , right_(right)
{
    setObjectName(QStringLiteral("DoubleCupertinoPicker"));
    leftWheel_ = doublePickerWheel(left_, int(leftTitles_.size()), [this](int row) { return leftTitles_.value(row); });
    leftWheel_->setObjectName(QStringLiteral("DoublePickerLeftWheel"));
    rightWheel_
        = doublePickerWheel(right_, int(rightTitles_.size()), [this](int row) { return rightTitles_.value(row); });
    rightWheel_->setObjectName(QStringLiteral("DoublePickerRightWheel"));
    connect(leftWheel_, &NumberWheel::valueChanged, this, &DoubleCupertinoPickerBase::turnLeft);
    connect(rightWheel_, &NumberWheel::valueChanged, this, [this](int row) {
        right_ = row;
        indexesChanged();
    });

    row_ = new PickerWheelRow({leftWheel_, rightWheel_});
    row_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pickerTitleRow(title, this));
    column->addWidget(row_, 1);
    setFocusProxy(leftWheel_);
}

void DoubleCupertinoPickerBase::turnLeft(int left)
{
    left_ = left;
    rightTitles_ = childTitles(left);
    const int count = std::max(1, int(rightTitles_.size()));
    // With right index 30 and a new entry of 28 children, the index becomes 27.
    if (right_ >= count)
        right_ = count - 1;
    {
        // The right wheel follows without a report of its own: the pair is
        // reported once, below.
        const QSignalBlocker quiet(rightWheel_);
        rightWheel_->setRange(0, count - 1);
        rightWheel_->setValue(right_, false);
    }
    indexesChanged();
    // The titles may differ even where range and index stay the same, so the wheel is repainted
    // explicitly.
    rightWheel_->update();
}

void DoubleCupertinoPickerBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, leftWheel_, [wheel = QPointer<NumberWheel>(leftWheel_)] {
        if (wheel)
            wheel->setFocus(Qt::OtherFocusReason);
    });
}
