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
