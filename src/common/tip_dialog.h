#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Shows an information dialog with a title, a message (both already
// translated) and one confirm button; completes when it is dismissed.
QCoro::Task<> showTipDialog(const QString &title, const QString &message);

// Who shows the tip. Until the dialog framework installs its presenter the
// tip is written to the log and completes at once, so nothing waits on a
// dialog that cannot be shown.
using TipDialogPresenter = std::function<QCoro::Task<>(const QString &title, const QString &message)>;
void setTipDialogPresenter(TipDialogPresenter presenter);

// The box of a tip whose message is longer than the standard box holds, in
// logical pixels: its width at most, and its height at most unless the
// message needs more at that width.
struct TipDialogSize
{
    double maxWidth = 0;
    double maxHeight = 0;
};
// The same tip in a box of `maxSize`. Without a presenter for sized tips it
// goes to the plain presenter.
QCoro::Task<> showTipDialog(const QString &title, const QString &message, TipDialogSize maxSize);
using SizedTipDialogPresenter
    = std::function<QCoro::Task<>(const QString &title, const QString &message, TipDialogSize maxSize)>;
void setSizedTipDialogPresenter(SizedTipDialogPresenter presenter);
