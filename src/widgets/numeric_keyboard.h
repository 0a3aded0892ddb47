#pragma once

#include "common/observable.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FocusRingOverlay;
class QGridLayout;
class ZyTextButton;

struct NumericKeyboardOptions
{
    // A blank cell in place of the point key, for whole numbers.
    bool hideDot = false;
    // Told the new text after every change the keypad makes.
    std::function<void(const QString &)> onChanged;
    // A row in a strip 20 high above the keys; the keypad takes it over.
    QWidget *header = nullptr;
    // Around the key grid.
    QMargins padding {4, 4, 4, 4};
};

// The digit pad shown under a number field instead of a keyboard: twelve
// keys in four rows of three, in telephone order, or calculator order (7 8 9
// on top) when the bill settings ask for it. It edits a text it shares with
// the field and keeps none of its own: keys append their character, "C"
// takes the last one away and, held, empties the text. What the text means
// is for the field to judge. While the keypad (or one of its keys) has the
// keyboard focus, typed digits, the point (also "," and "，") and Backspace
// act as the keys do, and Ctrl+Backspace as "C" held.
class NumericKeyboard : public QWidget
{
    Q_OBJECT
public:
    using Options = NumericKeyboardOptions;

    NumericKeyboard(Observable<QString> &value, Options options = {}, QWidget *parent = nullptr);

    static constexpr int kKeyHeight = 60;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kKeyMargin = 2;
    static constexpr int kKeyRadius = 8;

    // The twelve key characters, row by row; a blank marks an empty cell.
    static QString layoutText(int dialpad, bool hideDot);
    // The height the panel host gives the keypad: 248, 20 more with a
    // header, plus the window's bottom inset.
    int preferredHeight() const;

    // A tap on the key `character`.
    void onKeyTap(QChar character);
    // A long press on the key `character`.
    void onKeyLongPress(QChar character);
    // Stores `text` in the shared value and tells `onChanged`.
    void updateValue(const QString &text);

    // The key of `character`; none for a blank or absent key.
    ZyTextButton *key(QChar character) const;
    // The text the keys edit.
    const Observable<QString> &text() const { return value_; }
    // The layout the keys show now.
    const QString &shownLayout() const { return layout_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void buildKeys();
    QWidget *buildButton(QChar character);
    void tick() const;

    Observable<QString> &value_;
    Options options_;
    QString layout_;
    QWidget *keys_ = nullptr;
    QGridLayout *grid_ = nullptr;
    FocusRingOverlay *focusRing_ = nullptr;
    bool focusVisible_ = false;
};
