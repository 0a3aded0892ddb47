/*
 * Copies the message, action and icon into the view's options and builds the view from them.
 */
#include "widgets/page_kit/empty_state.h"

namespace PageKit {

EmptyView *emptyState(const QString &message, QWidget *action, const QString &icon)
{
    EmptyView::Options options;
    options.title = message;
    options.bottom = action;
    options.icon = icon;
    return new EmptyView(options);
}

} // namespace PageKit
