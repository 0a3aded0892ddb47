#pragma once

#include "common/observable.h"
#include "widgets/decorated_box.h"
#include "widgets/focus_node.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class ZyIconButton;

struct NumberCustomInputOptions
{
    // Makes the view of the number from the window context, the text and
    // whether the field has the focus; asked again after every change.
    // None: the text centred on one line (see NumberCustomInput::textDisplay).
    std::function<QWidget *(QWidget *context, const QString &text, bool hasFocus)> displayBuilder;
    // The page's focus of the field; none: the field keeps its own.
    FocusNode *focusNode = nullptr;
    double height = 30;
    // Minus and plus buttons that step the value by 1.
    bool withButtons = false;
    // Bounds of the buttons; none: no bound.
    std::optional<double> lowerBound;
    std::optional<double> upperBound;
    // The number as text, owned by the page; the field shows every change.
    Observable<QString> *value = nullptr;
    // Called with the new text after every change the field makes.
    std::function<void(const QString &text)> onChanged;
    // The value stands selected when the field takes the focus, so that
    // typing replaces it; false where typed digits are meant to go after the
    // shown value (the member split's amounts).
    bool selectsOnFocus = true;
    // None: a 1-wide border in the divider colour, corners of 4.
    std::optional<BoxDecoration> frame;
};

// A compact number field for the hardware keyboard: while it has the focus
// it takes digits and a decimal separator ("." "," and the full-width comma
// all give "."), Backspace removes the last character, and other printable
// keys are swallowed; Tab and the rest pass on. Optionally a minus and a plus
// button (and the Up and Down keys) step the value by 1 within the bounds.
// What is typed is not checked: it may hold several separators, leading
// zeros or exceed the bounds; text that does not read as a number counts as 0.
class NumberCustomInput : public QWidget
{
    Q_OBJECT
public:
    using Options = NumberCustomInputOptions;

    explicit NumberCustomInput(Options options, QWidget *parent = nullptr);
    ~NumberCustomInput() override;

    static constexpr int kMinimumWidth = 60;
    static constexpr int kWidthStep = 20;
    static constexpr double kIconSize = 16;

    // The default view of the number: the text centred on one line in the
    // 87 % text colour, `placeholder` in the placeholder colour while the text
    // is empty, and a caret after the text while the field has the focus.
    static std::function<QWidget *(QWidget *, const QString &, bool)> textDisplay(QString placeholder = QString(),
                                                                                  int fontSize = 14);

    // The text read as a number; 0 when it does not read as one.
    static double valueOf(const QString &text);

    QString text() const;
    // Whether the text stands selected as a whole, so that the next key
    // replaces it: from the moment the field takes the focus until a key
    // changes it, and after Ctrl+A.
    bool isTextSelected() const;
    bool hasFocusFlag() const { return hasFocus_; }
    FocusNode *focusNode() const { return focusNode_; }
    QWidget *display() const { return display_; }
    // None without buttons.
    ZyIconButton *minusButton() const { return minus_; }
    ZyIconButton *plusButton() const { return plus_; }
    bool minusEnabled() const;
    bool plusEnabled() const;
    // Pictures of the gallery: the field as it shows the focus.
    void showFocusForPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Whether the keyboard focus is on the on-screen keypad of this text.
    bool isTypedByFocusedKeypad() const;
    // Whether the field used the key (the caller then stops it).
    bool onHardwareKey(const QKeyEvent &event);
    static std::optional<int> digitFromLogicalKey(const QKeyEvent &event);
    // Sets the page's value, then tells the change callback.
    void patchNotifier(const QString &text);
    void step(int direction);
    void rebuild();
    void refreshButtons();
    BoxDecoration frame() const;

    Options options_;
    // The value when the page gives none.
    std::unique_ptr<Observable<QString>> ownValue_;
    Observable<QString> *value_;
    QPointer<FocusNode> focusNode_;
    bool hasFocus_ = false;
    // The focus came with a press that has not reached the field yet.
    bool focusedByClick_ = false;
    QWidget *display_ = nullptr;
    QWidget *displaySlot_ = nullptr;
    ZyIconButton *minus_ = nullptr;
    ZyIconButton *plus_ = nullptr;
};
