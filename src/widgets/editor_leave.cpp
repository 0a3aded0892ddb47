/*
 * Leaves saved editors and drops focus from their fields.
 */
#include "widgets/editor_leave.h"

#include "widgets/dialogs/zy_dialog.h"
#include "widgets/responsive_navigator.h"

void leaveSavedEditor(QWidget *page, const std::function<void()> &close)
{
    // Short-circuiting matters: each later way out runs only if the earlier failed.
    if (!ResponsiveNavigator::popRoute(page, true) && !closeZyDialog(page, true) && close)
        close();
}

void clearFieldFocus(std::initializer_list<QWidget *> fields)
{
    for (QWidget *field : fields)
        if (field && field->hasFocus())
            field->clearFocus();
}
