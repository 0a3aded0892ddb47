#pragma once

// Puts the account screens of this feature (the account editor and the
// group dialogs) behind the account controller's screen hooks, and sends
// their pictures to the image storage.
void installCashScreens();
