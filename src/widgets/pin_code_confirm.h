#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PinCodeField;
class QLabel;
class ZyCupertinoButton;

// The guard before an irreversible step: a warning and a random four-digit
// code that the user must type before the step goes ahead. The code is made
// anew at every opening and shown in the dialog itself; it is no secret, only
// a reason to stop and read.
class PinCodeConfirmDialog : public QWidget
{
    Q_OBJECT
public:
    PinCodeConfirmDialog(const QString &title, const QString &content, const std::optional<QString> &tip = {},
                         const std::optional<QString> &cancelText = {}, QWidget *parent = nullptr);

    // True once the code was typed, false for the cancel button, none when
    // the dialog was closed otherwise (a click outside, Escape, its window
    // going away). Callers go ahead only on true.
    static QCoro::Task<std::optional<bool>> show(QString title, QString content, std::optional<QString> tip = {},
                                                 std::optional<QString> cancelText = {});

    static constexpr int kDigits = 4;
    static constexpr int kMaxWidth = 400;
    static constexpr int kSideMargin = 25;
    static constexpr double kRadius = 16;

    // Replaces the random draw of the code (0 to 9999), for tests; an empty
    // source restores it.
    static void setCodeSource(std::function<int()> source);
    // The code as shown: four digits, padded with "0".
    static QString formatCode(int code);
    // A zero-width space between every two characters, so that a text
    // without spaces still wraps.
    static QString breakAnywhere(const QString &text);

    QString code() const { return code_; }
    QString errorText() const;
    PinCodeField *field() const { return field_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    QLabel *codeLine() const { return codeLine_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void check(const QString &entered);

    QString code_;
    PinCodeField *field_;
    ZyCupertinoButton *cancel_;
    QLabel *codeLine_;
};
