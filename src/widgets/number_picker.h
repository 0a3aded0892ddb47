#pragma once

#include <QWidget>

#include <functional>

class NumberWheel;
class ZyTextButton;

// The content of a dialog that picks a whole number on a wheel, with cancel
// and confirm buttons at its foot. Confirm closes the dialog with the chosen
// number (an int), cancel with no value; the arrow keys turn the wheel and
// Enter confirms.
class NumberPickerDialog : public QWidget
{
    Q_OBJECT
public:
    // A day of the month on which monthly figures start: 1 to 28 in steps
    // of 1, starting at `initialValue`, each shown as `textMapper` writes it.
    static NumberPickerDialog *integer(int initialValue, std::function<QString(int value)> textMapper,
                                       QWidget *parent = nullptr);

    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 28;
    static constexpr int kStep = 1;
    // The height the content takes when its dialog sets none.
    static constexpr int kUnboundedHeight = 320;

    int selected() const { return selected_; }
    NumberWheel *wheel() const { return wheel_; }
    ZyTextButton *cancelButton() const { return cancel_; }
    ZyTextButton *confirmButton() const { return confirm_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    NumberPickerDialog(int initialValue, std::function<QString(int value)> textMapper, QWidget *parent);

    int selected_;
    NumberWheel *wheel_;
    ZyTextButton *cancel_;
    ZyTextButton *confirm_;
};
