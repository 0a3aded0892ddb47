#pragma once

#include <QVariant>

#include <functional>

class QWidget;

// Leaves the page or dialog that holds `context`, handing `result` to
// whoever opened it; `ifCannotPop` runs when there is nothing to leave.
void zyPopRoute(QWidget *context, std::function<void()> ifCannotPop = {}, const QVariant &result = {});
