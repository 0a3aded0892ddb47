#pragma once

// The More page's items entry: the item manager page.
void installItemPages();
