#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The chart colour schemes. Charts, coloured markers and letter avatars take
// their colours from the scheme chosen in the appearance settings.
struct ColorPalette
{
    // Chinese source text, translated where it is shown.
    QString name;
    QList<QColor> colors;

    // The twelve built-in schemes in their fixed order. Entry 2 only holds
    // the place of the gradient of the accent colour.
    static const QList<ColorPalette> &gPalettes();
    static constexpr int kGradientIndex = 2;

    // The scheme in force for a chart of `count` colours: the gradient of
    // the accent colour when the setting is 2 (looked at before reducing it),
    // else the setting's entry, taken modulo 12.
    static ColorPalette getPalette(int count);
    // The colour of the id-th slice (modulo the scheme's size, negative ids
    // wrapping around) of a chart of `count` slices.
    static QColor colorWithId(qint64 id, int count);
    // `count` shades from the darkened accent colour toward white, named
    // "渐变".
    static ColorPalette gradientPalette(int count);
    // The palette index of the appearance settings.
    static int chosenIndex();

    // The colour of an item with this id (the id taken modulo the scheme's
    // size, negative ids wrapping around): the same for the item whatever
    // else is shown. The gradient choice gives the colours of the first
    // scheme here.
    static QColor staticColorWithId(qint64 id);

private:
    static QList<QColor> generateGradientColors(const QColor &base, int count);
};
