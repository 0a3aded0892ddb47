#include "widgets/zy_pop_route.h"

#include "common/file_logger.h"

#include <QDialog>
#include <QWidget>

void zyPopRoute(QWidget *context, std::function<void()> ifCannotPop, const QVariant &result)
{
    // For now the only thing a view can be shown in and leave is a dialog
    // window: it is closed as dismissed, so `result` reaches nobody. Pages
    // have no stack of their own to go back on yet.
    Q_UNUSED(result);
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
