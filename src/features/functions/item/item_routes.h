#pragma once

// The More page's items entry (the item manager page), and the item detail
// page, the item editor and the stock-log editor behind the item lists' hooks.
void installItemPages();
