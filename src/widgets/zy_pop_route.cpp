#include "widgets/zy_pop_route.h"

#include "common/file_logger.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/responsive_navigator.h"

#include <QDialog>
#include <QWidget>

void zyPopRoute(QWidget *context, std::function<void()> ifCannotPop, const QVariant &result)
{
    const std::optional<QVariant> given = result.isValid() ? std::optional<QVariant>(result) : std::nullopt;
    if (ResponsiveNavigator::popRoute(context, given))
        return;
    if (context && closeResponsiveDialog(context, given))
        return;
    // A dialog window of its own is closed as dismissed: `result` reaches
    // nobody there.
    if (auto *dialog = context ? qobject_cast<QDialog *>(context->window()) : nullptr) {
        dialog->reject();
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
