#pragma once

// What the two exchange-rate dialogs share: their card and how they open.

#include "widgets/dialogs/zy_dialog.h"

class DecoratedBox;
class QWidget;

// `body` on a card of the canvas colour with corners of 20, 25 in from the
// window's sides, as tall as its content.
DecoratedBox *exchangeRateCard(QWidget *body);

// A bare dialog whose view draws that card, at most 400 wide plus the
// card's side margins.
ZyDialogOptions exchangeRateDialogOptions();
