#pragma once

#include <QColor>
#include <QList>

// The swatches of the Material Design colour palette: each a list of shades,
// lightest first, with the main shade (500, or A200 for an accent swatch)
// named apart.
struct MaterialSwatch
{
    QList<QColor> shades;
    QColor main;
    // The shade of a primary swatch by its number (50, 100, ..., 900); none
    // for numbers the swatch lacks.
    std::optional<QColor> shade(int number) const;
    bool contains(const QColor &color) const;
};

namespace MaterialSwatches {

// The 19 primary swatches, red to grey in the palette's order.
const QList<MaterialSwatch> &primaries();
// The 16 accent swatches (A100, A200, A400, A700).
const QList<MaterialSwatch> &accents();
// A primary swatch made from `color`, whose shade 500 is the colour itself.
MaterialSwatch generatedFrom(const QColor &color);
// White through the greys to black.
MaterialSwatch blackAndWhite();
// The swatch the shade grid shows for a base colour (taken opaque): its
// accent swatch, else its primary swatch, else black-and-white for black
// or white, else one generated from it.
MaterialSwatch shadesFor(const QColor &base);

} // namespace MaterialSwatches
