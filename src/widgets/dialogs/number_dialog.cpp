/*
 * Asks the user for a number, through a replaceable presenter if one is set and otherwise through
 * the built-in keypad dialog.
 */
#include "widgets/dialogs/number_dialog.h"

#include "common/file_logger.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/zy_dialog.h"

namespace {

// Created empty on first use and returned by reference, so the setter can assign to it.
NumberDialogPresenter &presenter()
{
    static NumberDialogPresenter current;
    return current;
}

} // namespace

// Passing an empty function brings the built-in dialog back.
void setNumberDialogPresenter(NumberDialogPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<std::optional<double>> showNumberDialog(NumberDialogRequest request)
{
    // A copy: the presenter may be replaced while the dialog is open.
    if (const NumberDialogPresenter current = presenter())
        co_return co_await current(request);
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(request.title + QStringLiteral(": ") + request.placeholder, QStringLiteral("numberDialog"));
        co_return std::nullopt;
    }
    // A bare box: the keypad draws its own card.
    ZyDialogOptions dialog;
    dialog.showHeader = false;
    dialog.backgroundColor = QColor(Qt::transparent);
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new NumberDialogWidget(request), std::move(dialog));
    const std::optional<QVariant> answer = co_await shown;
    // A dialog closed without an answer gives none, which keeps it apart from an entered 0.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toDouble();
}
