#pragma once

// The ready-made dialogs for the everyday questions. Texts that callers pass
// (titles, messages, item labels) are shown as they are; the default button
// texts are translated when shown.

#include "widgets/dialogs/zy_dialog.h"

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct AlertDialogOptions
{
    // None: "确定".
    std::optional<QString> okText;
    // None: "取消"; empty: no cancel button.
    std::optional<QString> cancelText;
    // A warning line under the message.
    std::optional<QString> tipText;
    // How long the confirm button stays disabled.
    int confirmSeconds = 0;
    // Names the device-local switch that turns the countdown off; empty:
    // the countdown always runs and no switch is shown.
    QString dialogKey;
};

// A confirmation 400 wide that only its buttons close: true for OK, false for
// Cancel, none when its window went away.
QCoro::Task<std::optional<bool>> showAlertDialog(QString title, QString message, AlertDialogOptions options = {});

struct TipDialogOptions
{
    bool isMdText = false;
    // None: 260.
    std::optional<double> maxDialogHeight;
    // None: 350.
    std::optional<double> maxDialogWidth;
    // None: "知道了".
    std::optional<QString> okText;
    // Adds a button that opens the customer-service page.
    bool showService = false;
    // Higher than `maxDialogHeight` where the message needs it at the
    // dialog's width (a language that says it at more length), up to 70 %
    // of the window.
    bool growForText = false;
};

// A notice with one button, closed by it or by Escape. (The two-argument
// form in common/tip_dialog.h reaches this one once the presenters are
// installed.)
QCoro::Task<> showTipDialog(QString title, QString message, TipDialogOptions options);

// A confirmation with a tick box; answers [confirmed, ticked].
QCoro::Task<QList<bool>> showAlertCheckDialog(QString title, QString message, QString checkText,
                                              std::optional<QString> okText = std::nullopt);

struct ActionSheetDialogOptions
{
    // None: "取消".
    std::optional<QString> cancel;
    // Merged over each item's label style.
    std::optional<DialogTextStyle> style;
};

// A list of choices. An item that is a map shows its "title" (in its
// "color", with its "tip" under it) and answers its "value"; any other item
// shows its text and answers its position (that of the first equal item).
// None for Cancel, a click outside, Escape, or a map without a value.
QCoro::Task<std::optional<QVariant>> showActionSheetDialog(QWidget *context, QVariant title, QVariantList items,
                                                           ActionSheetDialogOptions options = {});

// Shows `view` (the dialog takes it) like a bottom sheet over a panel; a
// click on the panel closes with none, the view closes with its own result.
QCoro::Task<std::optional<QVariant>> showCommonDialog(QWidget *view, QWidget *context);

// A yes/no setting: the flag chosen with OK, none otherwise.
QCoro::Task<std::optional<bool>> showBoolDialog(QString title, std::optional<bool> initial = std::nullopt);

// Two size presets of dialogs, read from the window's size at each read.
class DesktopDialogWidget
{
public:
    static DesktopDialogWidget &instance();

    // At most 350 wide.
    SizeLimits alertCons() const;
    // 0.618 of the window's width at most, 0.618 of its height.
    SizeLimits desktop() const;

private:
    DesktopDialogWidget() = default;
};

// Lets the layers that cannot show anything (tips, confirmations and action
// sheets asked for by core) show them through these dialogs.
void installStandardDialogPresenters();
