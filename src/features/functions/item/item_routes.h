#pragma once

// Puts the item editor and the stock-log editor behind the item list's hooks.
void installItemEditors();
