#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QStackedLayout;
class ZyTextButton;

// The amount expression a form shares with its amount keypad. The form owns
// it and may overwrite `express` at any time; the keypad installs
// `restoreFocus` while it lives, for the form to hand the computer's keys
// back to it (when its remark field lets go of the focus).
struct BillKeyboardController
{
    QString express;
    std::function<void()> restoreFocus;
};

struct BillKeyboardOptions
{
    // The bill is stored already: key A deletes instead of "again".
    bool isEdit = false;
    // Starts collapsed to the save bar.
    bool autoMode = false;
    std::function<void()> onSave;
    std::function<void()> onAgain;
    // Told the expression after every key that got through.
    std::function<void(const QString &)> onChanged;
    // The equals key found the expression unreadable.
    std::function<void()> onError;
    // Asked before every key (and before a held C): false swallows it.
    std::function<std::optional<bool>(const QString &key)> keyFilter;
};

// The keypad at the foot of the bill forms. It edits the amount expression
// (digits, point, the four operators and brackets) and hands it to the host
// after every key; the host shows and evaluates it. Three faces: the pad
// (digits, A, backspace, the calculator toggle or a split +/- key, a tall
// save key), the calculator (operators, brackets, equals) and the save bar
// (collapsed). While it has the focus, the computer's digit, operator,
// bracket, Backspace/Delete and Enter keys act as its keys.
class BillKeyboardWidget : public QWidget
{
    Q_OBJECT
public:
    using Options = BillKeyboardOptions;

    static constexpr int kKeyHeight = 58;
    static constexpr int kKeyRadius = 12;
    static constexpr int kFadeMs = 300;

    BillKeyboardWidget(BillKeyboardController &controller, Options options, QWidget *parent = nullptr);
    ~BillKeyboardWidget() override;

    // The host builds its keypad afresh freely; the controller stays.
    void setOptions(Options options);

    // Key strings, one character per key, row by row.
    static QString padKeys(int dialpad);
    static QString padSideKeys(bool calc);
    static QString calculatorKeys(int dialpad);
    static QString calculatorSideKeys();
    // The keypad key a key of the computer stands for; none for keys it
    // leaves to others (letters, "=", Escape, arrows, function keys).
    static std::optional<QChar> mapHardwareKeyToBillKey(const QKeyEvent &event);

    // The one entry of every key, on screen or typed.
    void onKeyTap(QChar key);
    // A held key: C empties the expression (when the filter lets C through).
    void onKeyLongPress(QChar key);
    // A key of the computer that reached the host unhandled: taken as the
    // keypad's key unless a text field has the focus. False when not taken.
    bool handleHardwareKey(QKeyEvent *event);

    bool isCalculator() const { return isCalculator_; }
    bool isCollapsed() const { return collapsed_; }
    bool isKeyboardVisible() const { return keyboardVisible_; }
    // The key of the face shown now; none when it has no such key.
    ZyTextButton *key(QChar character) const;
    // The save bar's buttons, while collapsed.
    ZyTextButton *saveBarSave() const;
    ZyTextButton *saveBarOpen() const;
    // The split key's halves, while the pad shows it.
    ZyTextButton *splitHalf(QChar sign) const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildFace(const QString &keys, int columns, const QString &sideKeys, bool onCalculator, int gridStretch);
    QWidget *buildPad();
    QWidget *buildCalculator();
    QWidget *buildSaveBar();
    QWidget *buildKey(QChar character, QWidget *parent, int height, bool onCalculator);
    QWidget *buildSplitKey(QWidget *parent);
    void setExpress(const QString &text);
    void setCalculator(bool calculator);
    void tick() const;
    bool keyAllowed(QChar key) const;
    void restoreHardwareKeyboardFocus();
    void crossFade(QWidget *from);

    BillKeyboardController &controller_;
    Options options_;
    bool isCalculator_ = false;
    bool keyboardVisible_ = false;
    bool collapsed_ = false;
    QStackedLayout *stack_ = nullptr;
    QPointer<QWidget> face_;
    QPointer<ZyTextButton> saveBarSave_;
    QPointer<ZyTextButton> saveBarOpen_;
    bool focusAsked_ = false;
};
