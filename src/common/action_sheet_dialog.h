#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One choice of an action sheet: its text (already translated), the value
// the sheet answers with, and whether it is drawn as a destructive choice.
struct ActionSheetItem
{
    QString text;
    int value = 0;
    bool isDestructive = false;
};

// Offers a list of choices under a title (already translated): the value of
// the chosen item, none when the sheet was closed without a choice. The
// arguments are taken by value: they must outlive the open sheet.
QCoro::Task<std::optional<int>> showActionSheetDialog(QString title, QList<ActionSheetItem> items);

// Who shows the sheet. Until the dialog framework installs its presenter the
// title is written to the log and answered with none, so no action runs on a
// choice nobody made.
using ActionSheetPresenter
    = std::function<QCoro::Task<std::optional<int>>(const QString &title, const QList<ActionSheetItem> &items)>;
void setActionSheetPresenter(ActionSheetPresenter presenter);
