#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class ZyIconButton;
class ZyTextButton;

// Moves the focus from the field the keypad serves to the one before or
// after it; none leaves that arrow disabled.
struct KeypadOverlayToolbar
{
    std::function<void()> onPrevious;
    std::function<void()> onNext;
};

// The on-screen keypad of a focused number field, a panel the owner lays
// under its form (hidden while closed, so that the form gives it room and
// can scroll the field into view): a toolbar with previous and next arrows
// and a done key over the keypad the owner builds. Done, Escape or a press
// anywhere outside the panel and the field closes it and takes the focus
// from the field; a press on another field of the owner closes it first, so
// that the owner opens that field's keypad as its focus arrives.
class KeypadOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit KeypadOverlay(QWidget *parent = nullptr);
    ~KeypadOverlay() override;

    static constexpr int kToolbarHeight = 40;

    // Shows `keypad` (taken over; the keypad shown before is dropped) for
    // `input`. The keys leave the keyboard focus with the field.
    void open(QWidget *input, QWidget *keypad, KeypadOverlayToolbar toolbar = {});
    void close();
    bool isOpen() const { return isVisible() || opening_; }
    QWidget *input() const { return input_; }
    QWidget *keypad() const { return keypad_; }
    ZyIconButton *previousButton() const { return previous_; }
    ZyIconButton *nextButton() const { return next_; }
    ZyTextButton *doneButton() const { return done_; }

Q_SIGNALS:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool holds(const QPoint &global) const;

    QPointer<QWidget> input_;
    QPointer<QWidget> keypad_;
    QVBoxLayout *column_;
    ZyIconButton *previous_;
    ZyIconButton *next_;
    ZyTextButton *done_;
    KeypadOverlayToolbar toolbar_;
    bool opening_ = false;
};
