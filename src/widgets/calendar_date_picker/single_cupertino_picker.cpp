/*
 * Offers a list of texts on one wheel and runs it as a dialog that answers through a coroutine.
 * chooseOnSingleCupertinoPicker keeps the shown index and a confirmed flag in shared values: the
 * wheel's callback writes the first, while the OK button and two event filters, on the close mark
 * and on the wheel, write the second. When the dialog has closed, the coroutine reads both.
 * showSingleCupertinoPicker wraps this and passes on the index alone.
 */
#include "widgets/calendar_date_picker/single_cupertino_picker.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_wheel.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
    // An empty list still gives the range 0 to 0, since size() - 1 would be -1; the text mapper
    // then answers row 0 with an empty string, because value() tolerates an index outside the
    // list.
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
    // Focus given to the picker lands on the wheel, which handles the keys.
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

namespace {

// Marks the choice taken when the close mark is clicked or pressed with a
// key, before the mark closes the dialog.
class CloseMarkWatcher : public QObject
{
public:
    CloseMarkWatcher(std::shared_ptr<bool> confirmed, QObject *parent)
        : QObject(parent)
        , confirmed_(std::move(confirmed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            *confirmed_ = true;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                *confirmed_ = true;
        }
        // The event goes on to the mark, which does the closing itself.
        return false;
    }

private:
    std::shared_ptr<bool> confirmed_;
};

// Enter on the wheel takes the entry under it and closes the dialog.
class WheelEnterWatcher : public QObject
{
public:
    WheelEnterWatcher(QWidget *picker, std::shared_ptr<bool> confirmed)
        : QObject(picker)
        , picker_(picker)
        , confirmed_(std::move(confirmed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !picker_)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        *confirmed_ = true;
        // The flag is set first, because the coroutine that waits on the dialog reads it once the
        // dialog has closed.
        closeZyDialog(picker_);
        // The key stops here, so the dialog's default button does not act on it as well.
        return true;
    }

private:
    QPointer<QWidget> picker_;
    std::shared_ptr<bool> confirmed_;
};

} // namespace

QCoro::Task<SingleCupertinoChoice> chooseOnSingleCupertinoPicker(QWidget *context, QStringList items, QString title,
                                                                 int index, bool looping, QString name)
{
    // The picker goes with its dialog; the answer outlives both.
    auto shown = std::make_shared<int>(index);
    // Stays false unless OK, the close mark or Enter sets it, so a dismissed dialog needs no code
    // of its own.
    auto confirmed = std::make_shared<bool>(false);
    // Read before the list is moved into the picker. With no items the caller's index is returned
    // as given, instead of the wheel's only row 0.
    const bool hasItems = !items.isEmpty();
    auto *picker = new SingleCupertinoPicker(
        index, std::move(items), [shown](int row) { *shown = row; }, std::move(title), looping);
    // A start beyond the list is answered as the wheel shows it.
    if (hasItems)
        *shown = picker->index();
    // Parented to the mark, the watcher lives as long as the widget it filters.
    if (auto *close = picker->findChild<QWidget *>(QStringLiteral("PickerCloseButton")))
        close->installEventFilter(new CloseMarkWatcher(confirmed, close));
    picker->wheel()->installEventFilter(new WheelEnterWatcher(picker, confirmed));

    // The OK button under the wheel, for the pointer as Enter is for the keys.
    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("Picker"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(picker);
    QPointer<QWidget> pickerView(picker);
    ZyCupertinoButton *ok = tintConfirmButton(
        translate(QStringLiteral("确定")),
        [pickerView, confirmed] {
            *confirmed = true;
            if (pickerView)
                closeZyDialog(pickerView);
        },
        context);
    ok->setObjectName(name + QStringLiteral("Ok"));
    ok->setMinimumHeight(44);
    setZyDialogDefaultButton(ok);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 16);
    buttons->addWidget(ok);
    column->addLayout(buttons);

    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = ZyContextExtensions::pageBackgroundColor();
    // The coroutine rests here until the dialog closes. After that the picker may no longer exist,
    // so the answer comes from the shared values and not from the wheel.
    co_await showZyDialog(context ? context : zyRootContext(), content, options);
    co_return SingleCupertinoChoice {*shown, *confirmed};
}

QCoro::Task<int> showSingleCupertinoPicker(QWidget *context, QStringList items, QString title, int index, bool looping)
{
    // The confirmed flag is dropped: a wheel started at 2, turned to 5 and then dismissed with
    // Escape answers 5.
    const SingleCupertinoChoice choice = co_await chooseOnSingleCupertinoPicker(
        context, std::move(items), std::move(title), index, looping, QStringLiteral("WheelChoice"));
    co_return choice.index;
}
