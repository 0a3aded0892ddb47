#include "widgets/dialogs/number_dialog.h"

#include "common/file_logger.h"

namespace {

NumberDialogPresenter &presenter()
{
    static NumberDialogPresenter current;
    return current;
}

} // namespace

void setNumberDialogPresenter(NumberDialogPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<std::optional<double>> showNumberDialog(NumberDialogRequest request)
{
    // A copy: the presenter may be replaced while the dialog is open.
    if (const NumberDialogPresenter current = presenter())
        co_return co_await current(request);
    logInfo(request.title + QStringLiteral(": ") + request.placeholder, QStringLiteral("numberDialog"));
    co_return std::nullopt;
}
