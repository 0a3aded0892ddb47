/*
 * Holds one presenter for the whole process, so code can await a PIN answer without knowing the
 * window that asks.
 */
#include "common/pin_code_prompt.h"

#include "common/file_logger.h"

namespace {

PinCodeConfirmPresenter &pinCodePresenter()
{
    static PinCodeConfirmPresenter current;
    return current;
}

} // namespace

void setPinCodeConfirmPresenter(PinCodeConfirmPresenter presenter)
{
    pinCodePresenter() = std::move(presenter);
}

// The texts are taken by value so they stay alive in the coroutine while it is suspended.
QCoro::Task<std::optional<bool>> showPinCodeConfirm(QString title, QString content, std::optional<QString> tip)
{
    // A copy: the presenter may be replaced while the question is open.
    if (const PinCodeConfirmPresenter current = pinCodePresenter())
        co_return co_await current(title, content, tip);
    logInfo(title + QStringLiteral(": ") + content, QStringLiteral("pin_code"));
    co_return std::nullopt;
}
