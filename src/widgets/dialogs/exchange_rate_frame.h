#pragma once

// What the two exchange-rate dialogs share: their card, their buttons and
// how they open.

#include "widgets/dialogs/zy_dialog.h"

#include <functional>

class DecoratedBox;
class QWidget;
class ZyConfirmButton;
class ZyIconButton;

// `body` on a card of the canvas colour with corners of 20, 25 in from the
// window's sides, as tall as its content.
DecoratedBox *exchangeRateCard(QWidget *body);

// A bare dialog whose view draws that card, at most 400 wide plus the
// card's side margins.
ZyDialogOptions exchangeRateDialogOptions();

// The refresh mark in the primary colour.
ZyIconButton *rateRefreshButton(std::function<void()> onPressed);

// The wide confirm button, 15 in from the card's sides; disabled until it is
// given an action.
ZyConfirmButton *rateConfirmButton(const QString &text);
