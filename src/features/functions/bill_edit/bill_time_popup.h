#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The bill's date and time in the desktop date-time panel, in a 450 by 420
// pop-up next to `anchor` (the time pill). Completes with the confirmed
// value, or none when the pop-up was closed another way.
QCoro::Task<std::optional<QDateTime>> showBillTimePopup(QWidget *anchor, QDateTime start);
