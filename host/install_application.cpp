#include "install_application.h"

#include "generated_plugin_registrant.h"
#include "host_channel_handler.h"

#include "app/managers_rebinder.h"
#include "features/app_routes.h"
#include "features/home/home_shell_controller.h"
#include "platform/platform_registry.h"
#include "widgets/bill_type_icon.h"
#include "widgets/button_keys.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/focus_ring.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/sheet/bill_members_sheet.h"

void installApplication(QWidget *window, HostPlatformOperations &hostOperations)
{
    installHostChannel(hostOperations);
    registerGeneratedPlugins(PlatformRegistry::instance(), window);

    registerAppRoutes();
    // A restored database file restarts the managers the main window's way.
    setManagersStarter(&HomeShellController::rebindManagersAfterDatabaseReplace);
    installResponsiveDialogOpener();
    // Tips, confirmations and choices asked for below the widgets show as dialogs.
    installStandardDialogPresenters();
    // Enter presses the focused button, as Space does.
    installButtonKeys();
    // Every control the keyboard reaches shows where the focus is.
    KeyboardFocusFrame::install();
    installBillTypeIconPainter();
    // The member rows of the bill forms open the member chooser.
    installBillMembersSheetOpener();
}
