#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The width of every titled sheet dialog.
constexpr int kTitledSheetWidth = 400;

// Shows `sheet` as a dialog with a title bar over `context`'s window: 400
// wide and at most `heightShare` of the window high. Completes with the
// result the sheet closes with; at once with none without a context.
QCoro::Task<std::optional<QVariant>> showTitledSheetDialog(QWidget *context, QWidget *sheet, QString title,
                                                           double heightShare = 0.8);
