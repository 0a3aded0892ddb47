/*
 * Supplies colour swatches: fixed primary and accent palettes, a black and white one, and shades
 * computed from any other colour. shadesFor ties them together by looking a colour up in the fixed
 * palettes and generating a swatch only if none holds it. Colours are compared with their alpha,
 * so the lookup first makes its input opaque like the stored shades.
 */
#include "widgets/material_swatches.h"

#include <QtMath>

#include <optional>

namespace {

// The shade numbers in the order of a ten-shade swatch's list: the index of a number here is the
// index of its colour there.
constexpr int kPrimaryNumbers[] = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

MaterialSwatch primary(std::initializer_list<QRgb> values)
{
    MaterialSwatch swatch;
    // fromRgb ignores the alpha bits and gives an opaque colour, so six-digit values are enough.
    for (const QRgb value : values)
        swatch.shades.append(QColor::fromRgb(value));
    // Index 5 is shade 500 in kPrimaryNumbers. The list must hold at least six values, since at()
    // does not accept an index out of range.
    swatch.main = swatch.shades.at(5);
    return swatch;
}

MaterialSwatch accent(std::initializer_list<QRgb> values)
{
    MaterialSwatch swatch;
    for (const QRgb value : values)
        swatch.shades.append(QColor::fromRgb(value));
    // The second of the four values is the main one, 0xFF5252 for the first accent.
    swatch.main = swatch.shades.at(1);
    return swatch;
}

} // namespace

std::optional<QColor> MaterialSwatch::shade(int number) const
{
    // Accent swatches have four shades, so they have no numbered shade and give nothing. In a
    // ten-shade swatch 300 finds index 3, while an unlisted number such as 550 gives nothing.
    if (shades.size() != 10)
        return std::nullopt;
    for (int index = 0; index < 10; ++index) {
        if (kPrimaryNumbers[index] == number)
            return shades.at(index);
    }
    return std::nullopt;
}

bool MaterialSwatch::contains(const QColor &color) const
{
    for (const QColor &shade : shades) {
        // Alpha counts too: a half-transparent colour does not match the same red, green and blue
        // stored as opaque.
        if (shade.rgba() == color.rgba())
            return true;
    }
    return false;
}

const QList<MaterialSwatch> &MaterialSwatches::primaries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<MaterialSwatch> swatches {
        primary({0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C}),
        primary({0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F}),
        primary({0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C}),
        primary({0xEDE7F6, 0xD1C4E9, 0xB39DDB, 0x9575CD, 0x7E57C2, 0x673AB7, 0x5E35B1, 0x512DA8, 0x4527A0, 0x311B92}),
        primary({0xE8EAF6, 0xC5CAE9, 0x9FA8DA, 0x7986CB, 0x5C6BC0, 0x3F51B5, 0x3949AB, 0x303F9F, 0x283593, 0x1A237E}),
        primary({0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1}),
        primary({0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B}),
        primary({0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064}),
        primary({0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40}),
        primary({0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20}),
        primary({0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E}),
        primary({0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717}),
        primary({0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17}),
        primary({0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00}),
        primary({0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100}),
        primary({0xFBE9E7, 0xFFCCBC, 0xFFAB91, 0xFF8A65, 0xFF7043, 0xFF5722, 0xF4511E, 0xE64A19, 0xD84315, 0xBF360C}),
        primary({0xEFEBE9, 0xD7CCC8, 0xBCAAA4, 0xA1887F, 0x8D6E63, 0x795548, 0x6D4C41, 0x5D4037, 0x4E342E, 0x3E2723}),
        primary({0xECEFF1, 0xCFD8DC, 0xB0BEC5, 0x90A4AE, 0x78909C, 0x607D8B, 0x546E7A, 0x455A64, 0x37474F, 0x263238}),
        primary({0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121}),
    };
    return swatches;
}

const QList<MaterialSwatch> &MaterialSwatches::accents()
{
    static const QList<MaterialSwatch> swatches {
        accent({0xFF8A80, 0xFF5252, 0xFF1744, 0xD50000}), accent({0xFF80AB, 0xFF4081, 0xF50057, 0xC51162}),
        accent({0xEA80FC, 0xE040FB, 0xD500F9, 0xAA00FF}), accent({0xB388FF, 0x7C4DFF, 0x651FFF, 0x6200EA}),
        accent({0x8C9EFF, 0x536DFE, 0x3D5AFE, 0x304FFE}), accent({0x82B1FF, 0x448AFF, 0x2979FF, 0x2962FF}),
        accent({0x80D8FF, 0x40C4FF, 0x00B0FF, 0x0091EA}), accent({0x84FFFF, 0x18FFFF, 0x00E5FF, 0x00B8D4}),
        accent({0xA7FFEB, 0x64FFDA, 0x1DE9B6, 0x00BFA5}), accent({0xB9F6CA, 0x69F0AE, 0x00E676, 0x00C853}),
        accent({0xCCFF90, 0xB2FF59, 0x76FF03, 0x64DD17}), accent({0xF4FF81, 0xEEFF41, 0xC6FF00, 0xAEEA00}),
        accent({0xFFFF8D, 0xFFFF00, 0xFFEA00, 0xFFD600}), accent({0xFFE57F, 0xFFD740, 0xFFC400, 0xFFAB00}),
        accent({0xFFD180, 0xFFAB40, 0xFF9100, 0xFF6D00}), accent({0xFF9E80, 0xFF6E40, 0xFF3D00, 0xDD2C00}),
    };
    return swatches;
}

MaterialSwatch MaterialSwatches::generatedFrom(const QColor &color)
{
    const QColor opaque = QColor::fromRgb(color.red(), color.green(), color.blue());
    // Moves one channel towards white for strengths below 0.5 and towards black above it. For
    // channel 100, strength 0.05 gives 100 + 155 * 0.45 = 169.75, rounded to 170; 0.5 gives 100
    // again; 0.9 gives 100 - 100 * 0.4 = 60.
    const auto toward = [](int channel, double strength) {
        const double delta = 0.5 - strength;
        return qBound(0, int(qRound(channel + (delta < 0 ? channel : 255 - channel) * delta)), 255);
    };
    MaterialSwatch swatch;
    // One strength per shade number, each a thousandth of it, so shade() works on generated
    // swatches too. The list must keep ten entries in this order.
    for (const double strength : {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9})
        swatch.shades.append(QColor::fromRgb(toward(opaque.red(), strength), toward(opaque.green(), strength),
                                             toward(opaque.blue(), strength)));
    // The same colour as index 5, where strength 0.5 changes nothing.
    swatch.main = opaque;
    return swatch;
}

MaterialSwatch MaterialSwatches::blackAndWhite()
{
    // As in the other ten-shade palettes, the main colour is index 5, here the grey 0x757575 and
    // neither black nor white.
    return primary(
        {0xFFFFFF, 0xF5F5F5, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121, 0x000000});
}

MaterialSwatch MaterialSwatches::shadesFor(const QColor &base)
{
    const QColor opaque = QColor::fromRgb(base.red(), base.green(), base.blue());
    // The first swatch holding the colour is returned whole, so its main colour can differ from
    // the base: 0xB71C1C returns the swatch whose main is 0xF44336.
    for (const MaterialSwatch &swatch : accents()) {
        if (swatch.contains(opaque))
            return swatch;
    }
    for (const MaterialSwatch &swatch : primaries()) {
        if (swatch.contains(opaque))
            return swatch;
    }
    // Neither black nor white is in the two palettes. They are caught here because the generator
    // cannot darken black or lighten white: half of the shades would be equal to the base.
    if (opaque.rgb() == QColor(Qt::black).rgb() || opaque.rgb() == QColor(Qt::white).rgb())
        return blackAndWhite();
    return generatedFrom(opaque);
}
