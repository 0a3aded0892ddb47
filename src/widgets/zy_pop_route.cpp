#include "widgets/zy_pop_route.h"

#include "app/app_navigator.h"
#include "common/file_logger.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/responsive_navigator.h"

#include <QDialog>
#include <QWidget>

namespace {

// The nearest page stack around `context` other than the root one.
AppNavigator *nestedNavigatorOf(QWidget *context)
{
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        auto *navigator = qobject_cast<AppNavigator *>(widget);
        if (navigator && navigator != AppNavigator::global())
            return navigator;
    }
    return nullptr;
}

bool canGoBack(const AppNavigator *navigator)
{
    return navigator && navigator->routeStack().size() > 1;
}

} // namespace

void zyPopRoute(QWidget *context, std::function<void()> ifCannotPop, const QVariant &result)
{
    const std::optional<QVariant> given = result.isValid() ? std::optional<QVariant>(result) : std::nullopt;
    if (ResponsiveNavigator::popRoute(context, given))
        return;
    // The nearest stack: the dialog that holds the view (through the
    // responsive pages' opener where one is installed), else a nested page
    // stack, else a dialog window of the platform.
    if (context && closeResponsiveDialog(context, given))
        return;
    if (closeZyDialog(context, given))
        return;
    if (AppNavigator *nested = nestedNavigatorOf(context); canGoBack(nested)) {
        nested->pop();
        return;
    }
    // A dialog window of its own is closed as dismissed: `result` reaches
    // nobody there.
    if (auto *dialog = context ? qobject_cast<QDialog *>(context->window()) : nullptr) {
        dialog->reject();
        return;
    }
    if (AppNavigator *root = AppNavigator::global(); canGoBack(root)) {
        root->pop();
        return;
    }
    if (ifCannotPop) {
        ifCannotPop();
        return;
    }
    logInfo(QStringLiteral("nothing to close for %1")
                .arg(context ? context->metaObject()->className() : QStringLiteral("no view")),
            QStringLiteral("zyPopRoute"));
}
