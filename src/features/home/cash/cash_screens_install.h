#pragma once

// Puts the account screens of this feature (the account editor and the
// group dialogs) behind the account controller's screen hooks.
void installCashScreens();
