#pragma once

#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Shows the view that `builder` makes for the application's root view as a
// compact sheet without a title bar, at most 400 wide and 70 % of the
// window high, closed by a click outside. Completes with the value the view
// closes it with; none when it was dismissed or there is no window to show
// it in. With `context` the sheet opens over that view's window layer (above
// the dialogs it lies in) rather than over the root view.
QCoro::Task<std::optional<QVariant>> showZyBottomSheet(std::function<QWidget *(QWidget *context)> builder,
                                                       QWidget *context = nullptr);
