/*
 * Supplies the colour schemes and picks a colour for an id out of the one chosen in the profile's
 * settings. The setting is read afresh on each call, and both it and the id are wrapped into
 * range, so the same id gets the same colour as long as the scheme and its length stay the same.
 * The gradient scheme is the exception among the fixed lists: it is generated from the theme's
 * tint for the number of colours asked for.
 */
#include "widgets/color_palette.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/color_ext.h"

namespace {

QList<QColor> colorsOf(std::initializer_list<QRgb> values)
{
    QList<QColor> colors;
    colors.reserve(qsizetype(values.size()));
    for (const QRgb value : values)
        colors.append(QColor::fromRgba(value));
    return colors;
}

// C++ gives a remainder the sign of the dividend, so -3 % 10 is -3 and would be an invalid index;
// adding the count turns it into 7. The count must not be zero.
qint64 positiveModulo(qint64 value, qint64 count)
{
    const qint64 remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

} // namespace

const QList<ColorPalette> &ColorPalette::gPalettes()
{
    // Built once, on the first call, and kept for the life of the program, so references into it
    // stay valid. The profile stores a position in this list: reordering or inserting entries
    // would change the scheme users have chosen.
    static const QList<ColorPalette> palettes = {
        {QStringLiteral("莫兰迪"),
         colorsOf({0xFFF7AE97, 0xFFFDD093, 0xFF8DD5CA, 0xFFA7D3FB, 0xFFC2CADE, 0xFFF3C7C4, 0xFFE4EED0, 0xFFE4C6E4,
                   0xFFB7DDF3, 0xFFF9D18A, 0xFFD1E4F5, 0xFFF1C5C9, 0xFFC2D4FC, 0xFFEBBCC8, 0xFFE8E79E, 0xFFDBC89D,
                   0xFFC9EBD7})},
        {QStringLiteral("经典"),
         colorsOf({0xFF5470C6, 0xFF91CC75, 0xFFFAC858, 0xFFEE6666, 0xFF73C0DE, 0xFF3BA272, 0xFFFC8452, 0xFF9A60B4,
                   0xFFEA7CCC, 0xFF5B8FF9})},
        {QStringLiteral("渐变"), generateGradientColors(QColor::fromRgba(0xFFFFA000), 20)},
        {QStringLiteral("马卡龙"),
         colorsOf({0xFFFF7B9C, 0xFFFFA75D, 0xFFFFE066, 0xFF7AE582, 0xFF5ED1C2, 0xFF66B3FF, 0xFFB28DFF, 0xFFFF96C5,
                   0xFFFFB4A2, 0xFF9CE0FF})},
        {QStringLiteral("深空"),
         colorsOf({0xFF2C3E50, 0xFF8E44AD, 0xFF27AE60, 0xFF2980B9, 0xFF16A085, 0xFFD35400, 0xFF34495E, 0xFFC0392B,
                   0xFF9B59B6, 0xFF7F8C8D})},
        {QStringLiteral("糖果"),
         colorsOf({0xFFFF1493, 0xFF00CED1, 0xFFFF4500, 0xFF32CD32, 0xFF9370DB, 0xFF00BFFF, 0xFFFF69B4, 0xFFFFB347,
                   0xFF98FB98, 0xFFFFD700})},
        {QStringLiteral("赛博"),
         colorsOf({0xFF00FFFF, 0xFF007BFF, 0xFF8A2BE2, 0xFFFF00FF, 0xFF00FF7F, 0xFFFF1493, 0xFF1E90FF, 0xFF00CED1,
                   0xFFFF6347, 0xFF9400D3})},
        {QStringLiteral("森林"),
         colorsOf({0xFF228B22, 0xFF2E8B57, 0xFF3CB371, 0xFF6B8E23, 0xFF9ACD32, 0xFFBDB76B, 0xFFCD853F, 0xFFD2691E,
                   0xFF8B4513, 0xFF006400})},
        {QStringLiteral("极简"),
         colorsOf({0xFF37474F, 0xFF546E7A, 0xFF78909C, 0xFFB0BEC5, 0xFF90A4AE, 0xFF4DB6AC, 0xFF81C784, 0xFFFFB74D,
                   0xFF9575CD, 0xFF546E7A})},
        {QStringLiteral("复古"),
         colorsOf({0xFFB76E79, 0xFFD4A373, 0xFFB5651D, 0xFFE29578, 0xFFCB997E, 0xFF6B705C, 0xFFB08968, 0xFFC67171,
                   0xFFE3A857, 0xFF8C7853})},
        {QStringLiteral("星空"),
         colorsOf({0xFF1A237E, 0xFF283593, 0xFF4527A0, 0xFF512DA8, 0xFF1976D2, 0xFF3949AB, 0xFF00B0FF, 0xFF7E57C2,
                   0xFF9575CD, 0xFFE1BEE7})},
        {QStringLiteral("少女心"),
         colorsOf({0xFFFF77A9, 0xFFFFA6C9, 0xFFFFC0CB, 0xFFFFD700, 0xFFFF8C69, 0xFFFFB347, 0xFFFF69B4, 0xFF87CEFA,
                   0xFF98FB98, 0xFFFF9AA2})},
    };
    return palettes;
}

int ColorPalette::chosenIndex()
{
    return DataCenter::instance().profile().get().app_setting.palette;
}

ColorPalette ColorPalette::getPalette(int count)
{
    const int chosen = chosenIndex();
    // The gradient is caught before the lookup, on the raw setting; the list's own gradient entry,
    // with its fixed base and 20 steps, is not used on this path.
    if (chosen == ColorPalette::kGradientIndex)
        return gradientPalette(count);
    const QList<ColorPalette> &palettes = gPalettes();
    // A setting outside the list wraps round instead of failing: with 12 schemes, 13 gives entry 1
    // and -1 gives entry 11.
    return palettes.at(positiveModulo(chosen, palettes.size()));
}

QColor ColorPalette::colorWithId(qint64 id, int count)
{
    const ColorPalette palette = getPalette(count);
    // A gradient asked for no colours has none to give; the first scheme's
    // colour stands in rather than reading past an empty list.
    if (palette.colors.isEmpty())
        return gPalettes().first().colors.at(positiveModulo(id, gPalettes().first().colors.size()));
    // Ids beyond the scheme's length repeat its colours: with 10 colours, ids 2 and 12 share one.
    return palette.colors.at(positiveModulo(id, palette.colors.size()));
}

ColorPalette ColorPalette::gradientPalette(int count)
{
    // The tint is read on every call, so the gradient follows a change of theme colour.
    const QColor base = ColorExt::darkenColor(AppTheme::instance().tintColor());
    return {QStringLiteral("渐变"), generateGradientColors(base, count)};
}

QColor ColorPalette::staticColorWithId(qint64 id)
{
    const QList<ColorPalette> &palettes = gPalettes();
    const int chosen = chosenIndex();
    // The gradient depends on how many colours are wanted; a colour that must
    // not change with the count comes from the first scheme instead.
    const QList<QColor> &colors = chosen == ColorPalette::kGradientIndex
        ? palettes.first().colors
        : palettes.at(positiveModulo(chosen, palettes.size())).colors;
    return colors.at(positiveModulo(id, colors.size()));
}

// The steps are evenly spaced and include both ends. With a count of 3 the shares are 0, 0.4 and
// 0.8, so a channel of 100 becomes 100, 162 and 224. A count of zero or less gives an empty list,
// which callers have to allow for.
QList<QColor> ColorPalette::generateGradientColors(const QColor &base, int count)
{
    QList<QColor> colors;
    for (int index = 0; index < count; ++index) {
        // From the base colour itself to 80 % of the way towards white.
        const double towardWhite = count < 2 ? 0.0 : 0.8 * index / (count - 1);
        const auto channel = [towardWhite](int value) { return qRound(value + (255 - value) * towardWhite); };
        // Alpha moves towards 255 like the other channels, so an opaque base stays opaque and a
        // see-through one grows more solid along the gradient.
        colors.append(QColor(channel(base.red()), channel(base.green()), channel(base.blue()), channel(base.alpha())));
    }
    return colors;
}
