#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class FocusNode;
class TextController;
class ZyTextButton;
class ZyTextField;
class RoundIconButton;

// The large editor for a remark: a tall borderless field under a row with
// a close arrow and OK, both of which answer the text as it stands; only
// Escape leaves without an answer.
class FullscreenInputDialog : public QWidget
{
    Q_OBJECT
public:
    FullscreenInputDialog(const QString &initialText, const QString &hint, QWidget *parent = nullptr);
    ~FullscreenInputDialog() override;

    // The edited text, or none when the dialog was left by Escape or its
    // window went away.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString initialText, QString hint);

    static constexpr int kMinLines = 15;

    QString text() const;
    ZyTextField *field() const { return field_; }
    RoundIconButton *closeButton() const { return close_; }
    ZyTextButton *okButton() const { return ok_; }

private:
    void finish();

    TextController *controller_;
    ZyTextField *field_ = nullptr;
    RoundIconButton *close_ = nullptr;
    ZyTextButton *ok_ = nullptr;
};
