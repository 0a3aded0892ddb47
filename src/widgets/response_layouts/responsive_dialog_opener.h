#pragma once

#include "widgets/dialogs/zy_dialog.h"

#include <functional>

// How the responsive pages reach the modal dialog: every page they open as a
// dialog, and every such dialog they close, goes through the two functions
// here. The application installs the modal dialog itself at start-up
// (installResponsiveDialogOpener); until then a page that would open as a
// dialog is noted in the log and answered with none, and nothing closes.
// Tests put a stand-in here.
struct ResponsiveDialogOpener
{
    std::function<QCoro::Task<std::optional<QVariant>>(QWidget *context, QWidget *content, ZyDialogOptions options)>
        show;
    std::function<bool(QWidget *inside, std::optional<QVariant> result)> close;
};

// Empty functions fall back to the log-and-none behaviour above.
void setResponsiveDialogOpener(ResponsiveDialogOpener opener);
const ResponsiveDialogOpener &responsiveDialogOpener();

// Opens `content` (it is handed over) as a modal dialog through the current
// opener.
QCoro::Task<std::optional<QVariant>> openResponsiveDialog(QWidget *context, QWidget *content, ZyDialogOptions options);
// Closes the dialog that holds `inside`; false when none does.
bool closeResponsiveDialog(QWidget *inside, std::optional<QVariant> result = std::nullopt);

// Makes the modal dialog (showZyDialog, closeZyDialog) the opener. The
// application calls it once at start-up; it lives apart so that only the
// program links the dialog through it.
void installResponsiveDialogOpener();
