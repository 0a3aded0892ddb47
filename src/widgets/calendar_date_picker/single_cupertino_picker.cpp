#include "widgets/calendar_date_picker/single_cupertino_picker.h"

#include "app/zy_context_extensions.h"
#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_wheel.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

SingleCupertinoPicker::SingleCupertinoPicker(int index, QStringList items, std::function<void(int)> onChanged,
                                             QString title, bool looping, QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
{
    setObjectName(QStringLiteral("SingleCupertinoPicker"));
    NumberWheelOptions options = pickerWheelOptions(0, std::max(0, int(items_.size()) - 1), kItemHeight, kWheelHeight);
    options.wrapAround = looping;
    options.textMapper = [this](int row) { return items_.value(row); };
    wheel_ = new NumberWheel(index, options);
    wheel_->setObjectName(QStringLiteral("SingleCupertinoPickerWheel"));
    wheel_->setFixedHeight(kWheelHeight);
    connect(wheel_, &NumberWheel::valueChanged, this, [onChanged = std::move(onChanged)](int row) {
        if (onChanged)
            onChanged(row);
    });

    row_ = new PickerWheelRow({wheel_});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomGap);
    column->setSpacing(0);
    column->addWidget(pickerTitleRow(title, this));
    column->addWidget(row_);
    setFocusProxy(wheel_);
}

int SingleCupertinoPicker::index() const
{
    return wheel_->value();
}

void SingleCupertinoPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys turn the wheel as soon as the picker shows.
    QTimer::singleShot(0, wheel_, [wheel = QPointer<NumberWheel>(wheel_)] {
        if (wheel)
            wheel->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<int> showSingleCupertinoPicker(QWidget *context, QStringList items, QString title, int index, bool looping)
{
    // The picker goes with its dialog; the index outlives both.
    auto last = std::make_shared<int>(index);
    const bool hasItems = !items.isEmpty();
    auto *picker = new SingleCupertinoPicker(
        index, std::move(items), [last](int row) { *last = row; }, std::move(title), looping);
    // A start beyond the list is answered as the wheel shows it.
    if (hasItems)
        *last = picker->index();
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = ZyContextExtensions::pageBackgroundColor();
    co_await showZyDialog(context ? context : zyRootContext(), picker, options);
    co_return *last;
}
