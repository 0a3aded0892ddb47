#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class CustomCupertinoPageBar;
class FocusNode;
class RoundIconButton;
class TextController;
class ZyCupertinoButton;
class ZyTextField;

struct TextFieldDialogOptions
{
    // What the field starts with.
    QString defaultText;
    // Lines of the field.
    int maxLines = 1;
    // Offers a button that moves the editing into the large remark editor.
    bool showExpandButton = false;
};

// Asks for one text in a small box: the text when OK is pressed (possibly
// empty), none when the box is closed any other way.
QCoro::Task<std::optional<QString>> showTextFieldDialog(std::optional<QString> title, QString placeholder,
                                                        TextFieldDialogOptions options = {});

// The view of the text-field dialog.
class TextFieldDialogContent : public QWidget
{
    Q_OBJECT
public:
    TextFieldDialogContent(std::optional<QString> title, const QString &placeholder,
                           const TextFieldDialogOptions &options, QWidget *parent = nullptr);

    // How long the small box waits, once the field has let go of the
    // keyboard, before the large editor opens.
    static constexpr int kExpandDelayMs = 100;

    QString text() const;
    ZyTextField *field() const { return field_; }
    FocusNode *focusNode() const { return focusNode_; }
    CustomCupertinoPageBar *titleBar() const { return titleBar_; }
    // None without the expand button.
    RoundIconButton *expandButton() const { return expand_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *okButton() const { return ok_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void expand();
    QCoro::Task<> openLargeEditor();

    QString placeholder_;
    TextController *controller_;
    FocusNode *focusNode_;
    CustomCupertinoPageBar *titleBar_ = nullptr;
    ZyTextField *field_ = nullptr;
    RoundIconButton *expand_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *ok_ = nullptr;
};
