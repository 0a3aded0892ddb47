#pragma once

#include "common/observable.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FocusNode;
struct NumberDialogRequest;
class QKeyEvent;
class ZyCupertinoButton;

// The keypad for one number, driven by its keys and by the physical
// keyboard, optionally a small calculator. Opened as the number dialog it
// closes its dialog with the number (or none); embedded in a pop-over with a
// result callback it reports through the callback and closes nothing.
class NumberDialogWidget : public QWidget
{
    Q_OBJECT
public:
    using ResultCallback = std::function<void(std::optional<double>)>;

    static constexpr int kCardWidth = 350;
    static constexpr int kKeyHeight = 48;

    explicit NumberDialogWidget(const NumberDialogRequest &request, ResultCallback onResult = {},
                                QWidget *parent = nullptr);
    ~NumberDialogWidget() override;

    // What has been typed.
    const Observable<QString> &entry() const { return entry_; }
    // Whether the entry stands selected as a whole (the start value until a
    // key is typed, or after Ctrl+A): the next key replaces it.
    bool isEntrySelected() const;
    // "= 2.5" while a calculator entry with an operator evaluates, else empty.
    QString liveResult() const;
    // The keyboard focus of the keypad, which the physical keys need.
    FocusNode *focusNode() const { return focusNode_; }

    // The keypad key labelled `label` ("7", ".", "÷", "⌫"); none when the
    // keypad has no such key.
    ZyCupertinoButton *key(const QString &label) const;
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *okButton() const { return ok_; }

    // Answers the evaluated entry, or keeps the keypad open with a toast when
    // it does not evaluate.
    void confirm();
    void cancel();

    // A number as the live result writes it: the shortest text that reads
    // back as the same double, whole numbers with one decimal zero ("3.0").
    static QString roundTripText(double value);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Key
    {
        QString label;
        ZyCupertinoButton *button;
    };

    void buildKeypad(QWidget *keypad);
    // The character a physical key types into the entry; none for a key the
    // keypad does not take.
    std::optional<QChar> characterOf(const QKeyEvent *event) const;
    void append(QChar character);
    void removeLast();
    void answer(std::optional<double> value);
    void refreshColors();

    bool isCalculator_;
    ResultCallback onResult_;
    Observable<QString> entry_;
    FocusNode *focusNode_;
    QList<Key> keys_;
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *ok_ = nullptr;
    bool focusAsked_ = false;
};
