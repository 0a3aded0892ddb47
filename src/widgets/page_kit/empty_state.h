#pragma once

#include "widgets/empty_view.h"

#include <QString>

namespace PageKit {

// A list's or page's empty state: the standard picture and `message` (the
// standard message when empty), with an optional action under it.
EmptyView *emptyState(const QString &message = QString(), QWidget *action = nullptr,
                      const QString &icon = QStringLiteral("assets/images/empty.png"));

} // namespace PageKit
