#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The keyboard focus of one input, as an object a page can hold: it tells
// whether the input has the focus, announces every change and lets the page
// move the focus in or out. The input attaches its editor to the node; a
// node serves one editor at a time and outlives it, so a page that passes
// its own node can hand it to the next input it shows.
class FocusNode : public QObject
{
    Q_OBJECT
public:
    explicit FocusNode(QObject *parent = nullptr);
    ~FocusNode() override;

    bool hasFocus() const { return hasFocus_; }
    // Focuses the attached editor; without one, the editor attached next
    // takes the focus.
    void requestFocus();
    void unfocus();
    // Asks for the focus once `owner` has first been shown and drawn, and
    // only if it still shows then (a dialog takes the focus for itself while
    // it opens).
    void requestFocusWhenShown(QWidget *owner);

    QWidget *attachedWidget() const { return widget_; }
    // Starts following the focus of `widget` (leaving any editor before it).
    void attach(QWidget *widget);
    // Stops following `widget`; a node attached elsewhere meanwhile is left
    // as it is.
    void detach(QWidget *widget);

Q_SIGNALS:
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHasFocus(bool hasFocus);

    QPointer<QWidget> widget_;
    bool hasFocus_ = false;
    bool focusRequested_ = false;
};
