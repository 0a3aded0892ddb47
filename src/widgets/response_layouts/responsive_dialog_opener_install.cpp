#include "widgets/response_layouts/responsive_dialog_opener.h"

void installResponsiveDialogOpener()
{
    setResponsiveDialogOpener({
        [](QWidget *context, QWidget *content, ZyDialogOptions options) {
            return showZyDialog(context, content, std::move(options));
        },
        [](QWidget *inside, std::optional<QVariant> result) { return closeZyDialog(inside, std::move(result)); },
    });
}
