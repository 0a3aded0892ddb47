#pragma once

// The window side of the modal dialogs: one host over each window that
// holds the open dialogs bottom to top, each dialog a route that covers the
// window with its barrier and holds its frame.

#include "widgets/dialogs/zy_dialog.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVariantAnimation;
class ZyDialogRoute;

// The limits of a dialog from its candidate and its named rule, for a window
// `windowHeight` high.
SizeLimits resolveConstraints(const std::optional<SizeLimits> &candidate,
                              std::optional<ZyDialogConstraintsType> constraintsType, double windowHeight);

// Clips a view to an outline at the pixels of the device (none: no clip)
// and carries its fade and scale while a dialog opens and closes; at
// progress 1 it only clips.
class ZyDialogBoxEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    ZyDialogBoxEffect(QWidget *frame, std::function<QPainterPath()> outline);

    void setProgress(double progress);

protected:
    void draw(QPainter *painter) override;

private:
    QWidget *frame_;
    std::function<QPainterPath()> outline_;
    double progress_ = 0;
};

// The controls inside `scope` that Tab reaches, in the order of the focus
// chain.
QList<QWidget *> tabChainInside(const QWidget *scope);
// Gives the keyboard, for `reason`, to the control after (or before) the one
// in `chain` that has it, round from the last to the first; to the first (or
// the last) when none has it.
void focusAround(const QList<QWidget *> &chain, bool forward, Qt::FocusReason reason);

// Asks every opaque view inside `view` (one that fills its background or
// paints all of it) to paint again. A window repaints what lies around an
// opaque view but trusts the view's last picture over it; under a graphics
// effect that fades, moves or clips `view`, that picture is stale after each
// step, and a real screen kept the page beneath where a dialog's opaque
// parts had painted at the first, see-through step of its opening. Every
// step of such an effect calls this.
void repaintOpaqueDescendants(QWidget *view);

// Moves `child` into `parent`, shown with it unless it was hidden on purpose.
void adoptChild(QWidget *child, QWidget *parent);

// The property that marks a dialog's default button.
const char *zyDialogDefaultButtonProperty();

// What a view set with setZyDialogDismissGuard holds, as a child of it.
class ZyDialogDismissGuardHolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<QCoro::Task<bool>()> allowsDismiss;
};

// What zyDialogListenerScope answers, as a child of the view.
class ZyDialogListenerScope : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// What a view set with setZyDialogEditedContent holds, as a child of it.
class ZyDialogEditedContentHolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<bool()> hasEdits;
};

// Hands a dialog's result to the one awaiting it, always on a later turn of
// the event loop: the awaiting side then never runs inside the close call
// or the destruction that ended the dialog.
class ZyDialogCompletion : public QObject
{
    Q_OBJECT
public:
    void finish(std::optional<QVariant> result);
    bool isDelivered() const { return delivered_; }
    const std::optional<QVariant> &result() const { return result_; }

Q_SIGNALS:
    void finished();

private:
    std::optional<QVariant> result_;
    bool isFinished_ = false;
    bool delivered_ = false;
};

// The title bar of a dialog: the leading view in its slot, the title, and
// the actions at the trailing end, on a transparent ground.
class ZyDialogTitleBar : public QWidget
{
    Q_OBJECT
public:
    ZyDialogTitleBar(QWidget *leading, double leadingWidth, QWidget *title, QList<QWidget *> actions,
                     QWidget *parent = nullptr);

    static constexpr int kHeight = 56;
    static constexpr double kDefaultLeadingWidth = 56;
    static constexpr int kTitleSpacing = 16;

    QWidget *leading() const { return leading_; }
    QWidget *title() const { return title_; }
    // The notified actions, then the fixed ones.
    QList<QWidget *> actions() const;
    // Replaces the notified actions; those no longer listed go.
    void setNotifiedActions(const QList<QWidget *> &actions);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QWidget *leading_;
    double leadingWidth_;
    QWidget *title_;
    QList<QWidget *> fixedActions_;
    QList<QPointer<QWidget>> notifiedActions_;
};

// The box of a dialog: its fill and corners, an optional title bar above
// the content, each within its spacing; everything in it is clipped to the
// box's corners.
class ZyDialogBox : public QWidget
{
    Q_OBJECT
public:
    ZyDialogBox(ZyDialogTitleBar *titleBar, QWidget *content, const ZyDialogStyle &style, QWidget *parent = nullptr);

    ZyDialogTitleBar *titleBar() const { return titleBar_; }
    QWidget *content() const { return content_; }
    const ZyDialogStyle &style() const { return style_; }
    BoxDecoration decoration() const;
    QPainterPath outline() const;

    // The box's size within `limits` (already fitted to the window).
    QSize sizeWithin(const SizeLimits &limits) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QMargins padding() const;
    QMargins titlePadding() const;
    QMargins bodyPadding() const;
    int titleHeight() const;
    int contentHeightFor(int width) const;

    ZyDialogTitleBar *titleBar_;
    // The caller may destroy the content while it is shown.
    QPointer<QWidget> content_;
    ZyDialogStyle style_;
};

// The open dialogs of one window, bottom to top. It covers the window while
// a dialog is open and lets every press through otherwise.
class ZyDialogHost : public QWidget
{
    Q_OBJECT
public:
    // The host over the window of `context`; made on first use when `create`.
    static ZyDialogHost *of(const QWidget *context, bool create);

    // The open dialogs, bottom to top; closing ones are left out.
    QList<ZyDialogRoute *> routes() const;
    ZyDialogRoute *top() const;

    void add(ZyDialogRoute *route);
    // A route goes before its pointer clears.
    void forget(ZyDialogRoute *route);
    // A route closed or went; the host stands aside once none is open.
    void refresh();

    ~ZyDialogHost() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit ZyDialogHost(QWidget *parent);
    void keepFocusInside(QWidget *now);

    QList<QPointer<ZyDialogRoute>> routes_;
    bool isDestroying_ = false;
};

// One open dialog: the barrier over the window and the frame in its form.
class ZyDialogRoute : public QWidget
{
    Q_OBJECT
public:
    enum class Form { titled, bare, fullscreen };

    // `context` (may be none) lends the dialog its appearance.
    ZyDialogRoute(ZyDialogHost *host, const QWidget *context, QWidget *content, ZyDialogOptions options,
                  ZyDialogCompletion *completion);
    ~ZyDialogRoute() override;

    // The open route that holds `inside`, none outside any.
    static ZyDialogRoute *containing(const QWidget *inside);

    Form form() const { return form_; }
    QWidget *content() const { return content_; }
    // The box of a titled or bare dialog, the page of a full-window one.
    QWidget *frame() const { return frame_; }
    ZyDialogTitleBar *titleBar() const { return titleBar_; }
    SizeLimits limits() const { return limits_; }
    QColor barrierColor() const { return barrierColor_; }
    bool isClosing() const { return isClosing_; }
    // Whether the opening or closing motion has ended.
    bool isSettled() const;

    // Closes at once with `result`, without asking the content.
    void close(std::optional<QVariant> result);
    // Closes with none once the content's guard (if any) agrees.
    void requestDismiss();

    // Gives the keyboard to the dialog when nothing in it has it yet.
    void takeFocus();
    // Pictures of the gallery: the dialog as it stands once it has opened.
    void settleForPreview();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZyDialogTitleBar *buildTitleBar();
    ZyDialogStyle boxStyle() const;
    void applyLimits(const std::optional<SizeLimits> &candidate);
    void placeFrame();
    bool pressDefaultButton();
    // Whether a view of the content says it holds typed edits.
    bool hasEditedContent() const;
    void animateTo(double progress);
    QCoro::Task<> dismissThroughGuard(std::function<QCoro::Task<bool>()> guard);

    ZyDialogOptions options_;
    QPointer<ZyDialogCompletion> completion_;
    Form form_;
    QPointer<QWidget> content_;
    QWidget *frame_ = nullptr;
    ZyDialogTitleBar *titleBar_ = nullptr;
    SizeLimits limits_;
    QColor barrierColor_;
    QPointer<QWidget> focusBefore_;
    ZyDialogBoxEffect *effect_ = nullptr;
    QVariantAnimation *motion_;
    double progress_ = 0;
    bool isClosing_ = false;
    bool isAsking_ = false;
    bool pressStartedOutside_ = false;
};
