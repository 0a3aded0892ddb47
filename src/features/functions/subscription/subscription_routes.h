#pragma once

// Installs the subscription ledger where the application opens it: the
// More entry "订阅".
void installSubscriptionPages();
