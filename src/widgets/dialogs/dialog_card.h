#pragma once

// The card that bare dialogs draw themselves, and how such a dialog opens.

#include "app/app_theme.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QMargins>

class DecoratedBox;

// `body` on a card filled with the theme's `fill` at its place, with corners
// of `radius`, `margin` outside the card and `padding` inside it; as tall as
// its content.
DecoratedBox *dialogCard(QWidget *body, QColor StandardThemeData::*fill, double radius, const QMargins &margin,
                         const QMargins &padding = {});

// A dialog without title bar or box of its own, whose view draws its card:
// at most `maxWidth` wide (the card and its margins), as high as it asks.
ZyDialogOptions cardDialogOptions(double maxWidth);
