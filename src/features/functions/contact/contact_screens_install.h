#pragma once

// Puts the contact and merchant screens where the rest of the application
// reaches them: the More entries, the choosers of the bill forms and the
// editor's strip, the contact chooser of the contact deletion, and the
// manage buttons of the choosers.
void installContactMerchantScreens();
