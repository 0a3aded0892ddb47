#pragma once

#include "common/observable.h"
#include "widgets/decorated_box.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

// Size limits of a dialog box in logical pixels; unset minimums are 0 and
// unset maximums unbounded.
struct SizeLimits
{
    double minWidth = 0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double minHeight = 0;
    double maxHeight = std::numeric_limits<double>::infinity();

    bool operator==(const SizeLimits &) const = default;
};

// The named size rules of dialogs.
enum class ZyDialogConstraintsType { fixed400x70 };

// A text style of which every unset field keeps what the text had.
struct DialogTextStyle
{
    std::optional<double> size;
    std::optional<int> weight;
    std::optional<QColor> color;

    // This style's fields where set, else those of `below`.
    DialogTextStyle over(const DialogTextStyle &below) const;
    QFont applied(QFont font) const;
};

// The look of a dialog box with a title bar, field by field; unset fields
// keep the value of the layer below.
struct ZyDialogStyle
{
    // Around the title bar and the content together.
    std::optional<QMargins> padding;
    // Around the title bar.
    std::optional<QMargins> titlePadding;
    // Around the content.
    std::optional<QMargins> bodyPadding;
    // Replaces the decoration below it whole.
    std::optional<BoxDecoration> decoration;
    std::optional<DialogTextStyle> titleStyle;
    std::optional<DialogTextStyle> bodyStyle;

    // This style's fields where set, else those of `below`.
    ZyDialogStyle over(const ZyDialogStyle &below) const;
};

// Names a view of an open dialog (the box of a dialog with a title bar, the
// content of a bare box), so that code can find it, its size and its place.
// Copies name the same view: a page keeps its own copy, which stays sound
// after the call that showed the dialog (and its local key) has ended.
class ZyDialogKey
{
public:
    QWidget *widget() const { return named_->data(); }

private:
    friend class ZyDialogRoute;
    std::shared_ptr<QPointer<QWidget>> named_ = std::make_shared<QPointer<QWidget>>();
};

// How a dialog is shown; every field may stay as it is.
struct ZyDialogOptions
{
    // Actions at the trailing end of the title bar; the dialog takes them.
    QList<QWidget *> actions;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> barrierColor;
    bool barrierDismissible = true;
    std::optional<SizeLimits> constraints;
    // Limits that change while a box without title bar is open; must outlive
    // the dialog.
    Observable<std::optional<SizeLimits>> *constraintsListenable = nullptr;
    std::optional<ZyDialogConstraintsType> constraintsType;
    bool dismissWithEsc = true;
    bool fullscreen = false;
    // The title bar's leading view (the dialog takes it); none: a close button.
    QWidget *leading = nullptr;
    std::optional<double> leadingWidth;
    bool showFullscreenDialogHeader = true;
    bool showHeader = true;
    QString title;
    // Beats `title`; the dialog takes it.
    QWidget *titleWidget = nullptr;
    // Extra title-bar actions supplied while the dialog is open, shown before
    // `actions`; must outlive the dialog.
    Observable<QList<QWidget *>> *toolbarActionsNotifier = nullptr;
    // Receives the named view when the dialog is built; read only then.
    ZyDialogKey *contentDialogKey = nullptr;
    // Over the box's own style; the form with a title bar only.
    std::optional<ZyDialogStyle> contentDialogStyle;
};

// Shows `content` (the dialog takes it) as a modal dialog over the window
// of `context`, and completes with the value the dialog was closed with:
// none when it was closed by its close button, a click outside, Escape, or
// when its window went away.
QCoro::Task<std::optional<QVariant>> showZyDialog(QWidget *context, QWidget *content, ZyDialogOptions options = {});

// Closes the dialog that holds `inside` with `result` (none: no result).
// False when `inside` lies in no open dialog.
bool closeZyDialog(QWidget *inside, std::optional<QVariant> result = std::nullopt);

// Lets the view `inside` (a dialog's content or a view within it) decide
// whether its dialog may be dismissed: the close button, Escape and a click
// outside ask `allowsDismiss` (of the first view in the content that has
// one) and close the dialog only on true. The content closing its own
// dialog (closeZyDialog, zyPopRoute) is not asked about.
void setZyDialogDismissGuard(QWidget *inside, std::function<QCoro::Task<bool>()> allowsDismiss);

// Marks the content of the dialog that holds `inside` as typed into while
// `hasEdits` answers true: a click outside then keeps the dialog (and its
// text) instead of dismissing it, since a stray click should not throw away
// what was typed. Escape and the close button still dismiss it: they are
// asked for.
void setZyDialogEditedContent(QWidget *inside, std::function<bool()> hasEdits);

// Dismisses the dialog that holds `inside` as its close button does, through
// its guard. False when `inside` lies in no open dialog.
bool requestZyDialogDismiss(QWidget *inside);

// The context for the listeners that the view `content` keeps on things
// outside it (managers, the profile, a controller that outlives it): the
// dialog holding `content` destroys it as it closes, so a content that is
// still fading out, or that its caller keeps, hears nothing more and never
// reaches state of the call that showed it. Outside a dialog it lives as
// long as `content`. Made on first use, one per view.
QObject *zyDialogListenerScope(QWidget *content);

// Makes `button` the one that Enter presses while its dialog has the
// keyboard and no other control takes the key.
void setZyDialogDefaultButton(QWidget *button);

// Whether `inside` lies in a dialog that is open (not closing).
bool isInZyDialog(const QWidget *inside);

// The size limits in force for the dialog that holds `inside`; none
// outside an open dialog or for a dialog that covers the window.
std::optional<SizeLimits> zyDialogLimits(const QWidget *inside);

// The application's root view, where dialogs that take no context open:
// the root navigator's window, else the window toasts are shown on, else
// the active window, else a shown window; none before any window is shown.
QWidget *zyRootContext();
