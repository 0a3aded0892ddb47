#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class FieldClearButton;
class FocusNode;
class QLineEdit;
class TextController;

struct SearchBarWidgetOptions
{
    // Enter in the field.
    std::function<void(const QString &)> onSubmitted;
    // Every edit, and "" when the clear button empties the field.
    std::function<void(const QString &)> onChanged;
    QString placeholder;
    // The largest box the field takes.
    QSize size {250, 32};
    // None: the field keeps its own text (and never shows the clear button).
    TextController *controller = nullptr;
    // None: the field's own focus. An owner's node must outlive the field.
    FocusNode *focusNode = nullptr;
};

// The rounded one-line search field of the desktop pages: a search picture
// at the start, the placeholder while empty, and a clear button at the end
// while it holds text and may be cleared. Enter submits; Escape does what
// the clear button would, or, with nothing to clear, leaves the field.
class SearchBarWidget : public QWidget
{
    Q_OBJECT
public:
    using Options = SearchBarWidgetOptions;

    explicit SearchBarWidget(Options options, QWidget *parent = nullptr);
    ~SearchBarWidget() override;

    QLineEdit *editor() const { return editor_; }
    QWidget *clearButton() const;
    QString text() const;
    // Whether the clear button may show while the field holds text.
    bool showClose() const { return showClose_; }
    // The rounded box drawn inside the view (the rest is room for its
    // shadow).
    QRectF boxRect() const;

    // Gallery pictures: the field drawn as if it held the focus, and the
    // clear button as if the pointer were on it.
    void showFocusedForPreview();
    void showClearHoveredForPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);
    void pressClear();
    void syncFromController();
    void updateClearButton();
    void applyLook();
    void placeChildren();
    bool controllerHoldsText() const;

    Options options_;
    // The field's text: the owner's controller, else one of its own.
    QPointer<TextController> controller_;
    QLineEdit *editor_ = nullptr;
    FieldClearButton *clearButton_ = nullptr;
    bool showClose_ = false;
    bool syncing_ = false;
};
