#pragma once

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class NumberWheel;
class PickerWheelRow;

// One wheel over a list of texts under a title row with a close mark; every
// turn reports the index shown. The wheel may loop from the last text to
// the first; the keys turn it as on every wheel.
class SingleCupertinoPicker : public QWidget
{
    Q_OBJECT
public:
    SingleCupertinoPicker(int index, QStringList items, std::function<void(int index)> onChanged, QString title,
                          bool looping = true, QWidget *parent = nullptr);

    // The index shown now.
    int index() const;
    NumberWheel *wheel() const { return wheel_; }
    PickerWheelRow *wheelRow() const { return row_; }

    static constexpr int kWheelHeight = 200;
    static constexpr int kItemHeight = 36;
    static constexpr int kBottomGap = 20;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList items_;
    NumberWheel *wheel_ = nullptr;
    PickerWheelRow *row_ = nullptr;
};

// What a wheel dialog answered: the index shown last, and whether the user
// took it (by OK, the close mark or Enter) rather than dismissing the dialog.
struct SingleCupertinoChoice
{
    int index = 0;
    bool confirmed = false;
};

// Opens a `SingleCupertinoPicker` over the window of `context` as a dialog on
// the page background, with an OK button under the wheel (the dialog's
// default button). OK, the close mark and Enter take the entry under the
// wheel; Escape and a click outside leave it unconfirmed. The dialog is
// named `name` + "Picker" and its button `name` + "Ok".
QCoro::Task<SingleCupertinoChoice> chooseOnSingleCupertinoPicker(QWidget *context, QStringList items, QString title,
                                                                 int index, bool looping, QString name);

// Opens a `SingleCupertinoPicker` over the window of `context` as a dialog
// on the page background, without a title bar of the dialog's own, and
// completes with the last index shown when the dialog closes, by its close
// mark, its OK button or by being dismissed: the starting index when the
// wheel was not turned. It never completes without an index.
QCoro::Task<int> showSingleCupertinoPicker(QWidget *context, QStringList items, QString title, int index = 0,
                                           bool looping = true);
