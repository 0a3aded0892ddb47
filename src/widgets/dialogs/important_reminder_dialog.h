#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class TextController;
class ZyCupertinoButton;
class ZyTextButton;
class ZyTextField;

// The strongest confirmation: the user copies a sentence into a field before
// an irreversible step; one button fills the sentence in.
class ImportantReminderDialog : public QWidget
{
    Q_OBJECT
public:
    ImportantReminderDialog(const QString &content, const QString &confirmation, QWidget *parent = nullptr);

    // True once the sentence was copied and confirmed; false when cancelled,
    // closed otherwise, or when no window is there to show it in.
    static QCoro::Task<bool> show(QString content, QString confirmation, QString title);

    // Closes with true when `text` is the sentence (white space at either end
    // of either does not count), else says so and stays open.
    void onConfirm(const QString &text);

    QString confirmation() const { return confirmation_; }
    ZyTextField *field() const { return field_; }
    TextController *controller() const { return controller_; }
    ZyTextButton *fillInButton() const { return fillIn_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *confirmButton() const { return confirm_; }

private:
    QString confirmation_;
    TextController *controller_;
    ZyTextField *field_ = nullptr;
    ZyTextButton *fillIn_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
};
