#include "widgets/response_layouts/responsive_dialog_opener.h"

#include "common/file_logger.h"

#include <QPointer>

namespace {

ResponsiveDialogOpener &opener()
{
    static ResponsiveDialogOpener current;
    return current;
}

} // namespace

void setResponsiveDialogOpener(ResponsiveDialogOpener newOpener)
{
    opener() = std::move(newOpener);
}

const ResponsiveDialogOpener &responsiveDialogOpener()
{
    return opener();
}

QCoro::Task<std::optional<QVariant>> openResponsiveDialog(QWidget *context, QWidget *content, ZyDialogOptions options)
{
    // A copy: the opener may be replaced while the dialog is open.
    if (const auto show = opener().show)
        co_return co_await show(context, content, std::move(options));
    logInfo(QStringLiteral("no dialog to show %1 in").arg(content ? content->metaObject()->className() : "nothing"),
            QStringLiteral("responsiveDialog"));
    // Nobody took the content: it must not stay behind as a loose window.
    if (content)
        content->deleteLater();
    co_return std::nullopt;
}

bool closeResponsiveDialog(QWidget *inside, std::optional<QVariant> result)
{
    if (const auto close = opener().close)
        return close(inside, std::move(result));
    return false;
}
