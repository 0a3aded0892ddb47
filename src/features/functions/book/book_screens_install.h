#pragma once

// Installs the book screens where other features open them: the settlement
// page and plan of settlement bill rows, the book settings and settlement of
// the dashboard's book cards, and the book manager of the More page.
void installBookScreens();
