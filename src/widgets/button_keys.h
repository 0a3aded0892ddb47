#pragma once

// Makes Enter and Return press the focused push button anywhere in the
// application, as Space does: Qt's own buttons take Enter only inside a
// QDialog, and the application's pages are not dialogs. Buttons of the
// application's own kinds take both keys themselves. Installed once at
// start-up; a second call does nothing.
void installButtonKeys();
