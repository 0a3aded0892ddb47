/*
 * Turns the tint, font and appearance settings into two sets of theme data, one general and one
 * for the desktop screens, and installs the result on the QApplication. Settings come from a
 * provider asked on each read, with a tint override that wins over it.
 * refreshThemeForAppSettingMode() makes changes visible: it rebuilds the installed theme, sets
 * palette and font, re-polishes styled widgets and emits themeChanged(). Callers that change the
 * provider or the system appearance must run it afterwards; changeThemeColor() does so itself.
 */
#include "app/app_theme.h"

#include "app/indicator_outline_style.h"
#include "common/color_ext.h"
#include "core/managers/font_manager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace {

// The value reads 0xAARRGGBB. fromRgba() keeps the alpha byte, which QColor's constructor from a
// QRgb would ignore: 0x0B000000 is black at 11/255, about 4 %.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The named colours the screens read, light and dark.
QHash<QString, QColor> desktopColors(bool dark)
{
    struct Entry
    {
        const char *name;
        quint32 light;
        quint32 dark;
    };
    // Looked up by the exact string, so a renamed entry must be renamed at its readers too, such
    // as textPrimary in the palette below.
    static const Entry kEntries[] = {
        {"textPrimary", 0xE4000000, 0xFFFFFFFF},
        {"textSecondary", 0x9E000000, 0xC5FFFFFF},
        {"textTertiary", 0x72000000, 0x87FFFFFF},
        {"textDisabled", 0x5C000000, 0x5DFFFFFF},
        {"controlFillDefault", 0xB3FFFFFF, 0x0FFFFFFF},
        {"controlFillSecondary", 0x80F9F9F9, 0x15FFFFFF},
        {"controlFillTertiary", 0x4DF9F9F9, 0x08FFFFFF},
        {"controlFillDisabled", 0x4DF9F9F9, 0x0BFFFFFF},
        {"controlFillInputActive", 0xFFFFFFFF, 0xB31E1E1E},
        {"subtleFillSecondary", 0x09000000, 0x0FFFFFFF},
        {"subtleFillTertiary", 0x06000000, 0x0AFFFFFF},
        {"controlAltFillSecondary", 0x06000000, 0x19000000},
        {"accentFillDisabled", 0x37000000, 0x28FFFFFF},
        {"controlStrokeDefault", 0x0F000000, 0x12FFFFFF},
        {"controlStrokeSecondary", 0x29000000, 0x18FFFFFF},
        {"controlStrongStrokeDefault", 0x72000000, 0x8BFFFFFF},
        {"cardStrokeDefault", 0xFFFFFFFF, 0xFF000000},
        {"surfaceStrokeFlyout", 0x0F000000, 0x33000000},
        {"dividerStrokeDefault", 0x0F000000, 0x15FFFFFF},
        {"focusStrokeOuter", 0xE4000000, 0xFFFFFFFF},
        {"focusStrokeInner", 0xB3FFFFFF, 0xB3000000},
        {"acrylicBackground", 0x40FFFFFF, 0xFF2C2C2C},
        {"solidBackgroundBase", 0xFFF3F3F3, 0xFF202020},
        {"navigationPaneOverlay", 0xFFF3F3F3, 0xFF2E2E2E},
    };
    QHash<QString, QColor> colors;
    for (const Entry &entry : kEntries)
        colors.insert(QString::fromLatin1(entry.name), argb(dark ? entry.dark : entry.light));
    return colors;
}

} // namespace

QFont TextStyleData::font() const
{
    QFont result;
    if (!family.isEmpty())
        result.setFamily(family);
    result.setPixelSize(size);
    result.setWeight(QFont::Weight(weight));
    // Absolute spacing is in pixels, so -0.5 draws letters half a pixel closer.
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

AppTheme &AppTheme::instance()
{
    // Never deleted, so the theme can still be read while other statics are destroyed at exit.
    static AppTheme *theme = new AppTheme();
    return *theme;
}

AppTheme::AppTheme()
{
    // What the platform showed before the theme was installed tells whether
    // the system runs in a dark appearance.
    if (qApp)
        systemDark_ = ColorExt::lightness(QApplication::palette().color(QPalette::Window)) < 0.5;
    // A light theme holds the place until the first refresh, even on a dark system. No provider
    // can be set this early, so tint and font are the ThemeInputs defaults.
    installed_ = buildMaterialLightTheme();
}

// Fixed shades that do not follow the user's tint. The values fill AccentSwatch in field order, so
// the two must change together.
AppTheme::AccentSwatch AppTheme::accentColor()
{
    return {argb(0xFF5A3A00), argb(0xFF7A4E00), argb(0xFFFFA000), argb(0xFFB87700),
            argb(0xFFCC8E33), argb(0xFFE0A866), argb(0xFFF2D9B3)};
}

// Only stores the provider: the installed theme keeps its colours until the next refresh, while
// tintColor() and numberStyleFamily() answer from the new one at once.
void AppTheme::setInputsProvider(std::function<ThemeInputs()> provider)
{
    provider_ = std::move(provider);
}

ThemeInputs AppTheme::inputs() const
{
    return provider_ ? provider_() : ThemeInputs {};
}

QColor AppTheme::tintColor() const
{
    return tintColorOverride_ ? *tintColorOverride_ : inputs().tint;
}

// The darkened tint, used for button labels, cursor, selection and navigation highlight in light
// and dark alike. The scheme's primary colour takes tintColor() itself.
QColor AppTheme::readableTint() const
{
    return ColorExt::darkenColor(tintColor());
}

// An explicit dark or light setting wins; only the system setting falls out of the switch to the
// value detected at construction or given to setSystemDark().
bool AppTheme::isAppAppearanceDark() const
{
    switch (inputs().appearance) {
    case ThemeInputs::Appearance::dark:
        return true;
    case ThemeInputs::Appearance::light:
        return false;
    case ThemeInputs::Appearance::system:
        break;
    }
    return systemDark_;
}

void AppTheme::setSystemDark(bool dark)
{
    systemDark_ = dark;
}

// The colours are fixed except those derived from the tint: the plain tint t feeds the colour
// scheme, the darkened r the button text, cursor and selection. A new tint therefore needs a full
// rebuild.
StandardThemeData AppTheme::buildMaterialLightTheme() const
{
    const QColor t = tintColor();
    const QColor r = readableTint();
    StandardThemeData theme;
    theme.dark = false;
    theme.pageBackground = argb(0xFFF6F6F6);
    theme.canvas = argb(0xFFFFFFFF);
    theme.card = argb(0xFFFFFFFF);
    theme.divider = argb(0x1F000000);
    theme.dividerLine = argb(0x0B000000);
    theme.shadow = argb(0x0B000000);
    theme.themePrimary = argb(0xFFFFFFFF);
    theme.icon = argb(0xFF333333);
    theme.schemePrimary = t;
    theme.onPrimary = argb(0xFFFFFFFF);
    theme.schemeSecondary = ColorExt::withSafeOpacity(t, 0.7);
    theme.onSecondary = argb(0xFF000000);
    theme.schemeError = argb(0xFFB00020);
    theme.onError = argb(0xFFFFFFFF);
    theme.schemeSurface = argb(0xFFFFFFFF);
    theme.onSurface = argb(0xFF000000);
    theme.schemeBackground = argb(0xFFFFFFFF);
    theme.onBackground = argb(0xFF000000);
    theme.appBarBackground = argb(0xFFFFFFFF);
    theme.appBarForeground = argb(0xDD000000);
    theme.bottomAppBar = argb(0xFFFFFFFF);
    theme.cardFill = argb(0xFFFFFFFF);
    theme.cardShadow = argb(0x0B000000);
    theme.outlinedButtonText = r;
    theme.outlinedButtonBorder = argb(0x0B000000);
    theme.textButtonText = r;
    theme.textButtonOverlay = ColorExt::withSafeOpacity(r, 0.15);
    theme.hintText = argb(0xFF747474);
    theme.cursor = r;
    theme.selection = ColorExt::withSafeOpacity(r, 0.35);
    theme.iosPrimary = r;
    theme.iosBarBackground = argb(0xFFF6F6F6);
    theme.iosTextPrimary = t;
    theme.iosBodyText = argb(0xFF000000);
    theme.iosNavigationTitle = argb(0xDD000000);
    theme.largeBodyText = argb(0xDD000000);
    theme.fontFamily = inputs().uiFontFamily;
    return theme;
}

// Built field by field, not derived from the light theme: a field left out here, such as hintText
// or icon, keeps the default of StandardThemeData, not the light value.
StandardThemeData AppTheme::buildMaterialDarkTheme() const
{
    const QColor t = tintColor();
    const QColor r = readableTint();
    StandardThemeData theme;
    theme.dark = true;
    theme.pageBackground = argb(0xFF000000);
    theme.canvas = argb(0xFF000000);
    theme.card = argb(0xFF111111);
    theme.divider = argb(0x1AFFFFFF);
    theme.dividerLine = argb(0x64FFFFFF);
    theme.shadow = argb(0xB3FFFFFF);
    theme.schemePrimary = t;
    theme.onPrimary = argb(0xFF000000);
    theme.schemeSecondary = ColorExt::withSafeOpacity(t, 0.7);
    theme.onSecondary = argb(0xFF000000);
    theme.schemeError = argb(0xFFCF6679);
    theme.onError = argb(0xFF000000);
    theme.schemeSurface = argb(0xFF111111);
    theme.onSurface = argb(0xFFFFFFFF);
    theme.schemeBackground = argb(0xFF121212);
    theme.onBackground = argb(0xFFFFFFFF);
    theme.appBarBackground = argb(0xFF111111);
    theme.appBarForeground = argb(0xFFFFFFFF);
    theme.bottomAppBar = argb(0xFF111111);
    theme.cardFill = argb(0xFF000000);
    theme.cardShadow = argb(0xB3FFFFFF);
    theme.dialogBackground = argb(0xFF111111);
    theme.outlinedButtonText = r;
    theme.outlinedButtonBorder = argb(0x0B000000);
    theme.textButtonText = r;
    theme.cursor = r;
    theme.selection = ColorExt::withSafeOpacity(r, 0.35);
    theme.iosPrimary = r;
    theme.iosBarBackground = argb(0xFF000000);
    theme.iosTextPrimary = t;
    theme.iosBodyText = argb(0xFFFFFFFF);
    theme.largeBodyText = argb(0xFFFFFFFF);
    theme.fontFamily = inputs().uiFontFamily;
    return theme;
}

StandardThemeData AppTheme::themeDataForAppSettingMode() const
{
    return isAppAppearanceDark() ? buildMaterialDarkTheme() : buildMaterialLightTheme();
}

// Needs theme.dark and theme.colors filled in first, as both decide the text colours. The first
// six styles use opaque black or white; titleLarge and bodyLarge take textPrimary, which in light
// is black at 0xE4, 228/255 or about 89 %.
void AppTheme::fillTypography(DesktopThemeData &theme, const QString &family)
{
    const QColor color = theme.dark ? argb(0xFFFFFFFF) : argb(0xFF000000);
    const auto style = [&](int size, int weight, double spacing) {
        return TextStyleData {size, weight, spacing, color, family};
    };
    theme.display = style(24, 600, -0.5);
    theme.title = style(18, 500, -0.3);
    theme.subtitle = style(15, 500, -0.3);
    theme.bodyStrong = style(11, 500, -0.2);
    theme.body = style(12, 400, -0.2);
    theme.caption = style(10, 300, -0.1);
    const QColor primaryText = theme.color(QStringLiteral("textPrimary"));
    theme.titleLarge = TextStyleData {40, 600, 0, primaryText, family};
    theme.bodyLarge = TextStyleData {18, 400, 0, primaryText, family};
}

DesktopThemeData AppTheme::fluentLightThemeData() const
{
    DesktopThemeData theme;
    theme.dark = false;
    theme.accent = accentColor().normal;
    theme.pageBackground = argb(0xFFFFFFFF);
    theme.navigationHighlight = readableTint();
    theme.dialogBox = argb(0xFFFAFAFA);
    theme.dialogActionBar = argb(0xFFFAFAFA);
    theme.infoBarFill = argb(0xFFFFFFFF);
    // The table has to be in place before fillTypography(), which reads textPrimary from it.
    theme.colors = desktopColors(false);
    fillTypography(theme, inputs().uiFontFamily);
    return theme;
}

DesktopThemeData AppTheme::fluentDarkThemeData() const
{
    DesktopThemeData theme;
    theme.dark = true;
    theme.accent = accentColor().normal;
    theme.pageBackground = argb(0xFF000000);
    theme.navigationHighlight = readableTint();
    theme.dialogBox = argb(0xFF040404);
    theme.dialogActionBar = argb(0xFF000000);
    theme.infoBarFill = argb(0xFF000000);
    theme.colors = desktopColors(true);
    fillTypography(theme, inputs().uiFontFamily);
    return theme;
}

// Goes by the installed theme, not by the current setting, so both sets of data stay light or dark
// together until the next refresh.
DesktopThemeData AppTheme::desktopThemeData() const
{
    return installed_.dark ? fluentDarkThemeData() : fluentLightThemeData();
}

void AppTheme::refreshThemeForAppSettingMode()
{
    // Comes first, since desktopThemeData() below picks its variant from installed_.dark.
    installed_ = themeDataForAppSettingMode();
    if (qApp) {
        IndicatorOutlineStyle::install();
        const DesktopThemeData desktop = desktopThemeData();
        QPalette palette;
        palette.setColor(QPalette::Window, installed_.pageBackground);
        palette.setColor(QPalette::WindowText, desktop.color(QStringLiteral("textPrimary")));
        palette.setColor(QPalette::Base, installed_.canvas);
        palette.setColor(QPalette::AlternateBase, installed_.card);
        palette.setColor(QPalette::Text, desktop.color(QStringLiteral("textPrimary")));
        palette.setColor(QPalette::Button, installed_.card);
        palette.setColor(QPalette::ButtonText, desktop.color(QStringLiteral("textPrimary")));
        palette.setColor(QPalette::Highlight, installed_.selection);
        palette.setColor(QPalette::HighlightedText, desktop.color(QStringLiteral("textPrimary")));
        palette.setColor(QPalette::PlaceholderText,
                         installed_.hintText.value_or(desktop.color(QStringLiteral("textTertiary"))));
        palette.setColor(QPalette::Link, installed_.schemePrimary);
        palette.setColor(QPalette::ToolTipBase, installed_.card);
        palette.setColor(QPalette::ToolTipText, desktop.color(QStringLiteral("textPrimary")));
        // setColor() without a group writes the active, inactive and disabled groups alike, so
        // these three must follow the general entries or be overwritten by them.
        palette.setColor(QPalette::Disabled, QPalette::Text, desktop.color(QStringLiteral("textDisabled")));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, desktop.color(QStringLiteral("textDisabled")));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, desktop.color(QStringLiteral("textDisabled")));
        QApplication::setPalette(palette);
        // Starts from the current application font, so only the family changes and size and weight
        // stay.
        QFont font = QApplication::font();
        if (!installed_.fontFamily.isEmpty())
            font.setFamily(installed_.fontFamily);
        QApplication::setFont(font);
        // A widget under a style sheet took its palette from the sheet's style
        // when it was polished; polished again, what its sheet leaves to the
        // palette follows the new one.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->style() != QApplication::style()) {
                widget->style()->unpolish(widget);
                widget->style()->polish(widget);
            }
        }
    }
    // Sent last, so a listener that reads the theme, palette or font finds all of them new.
    // Without a QApplication it is still sent.
    Q_EMIT themeChanged();
}

void AppTheme::changeThemeColor(const QColor &color)
{
    // Compares packed ARGB values and spares the re-polish of widgets when the same colour is
    // chosen again. While no override exists the call goes through, even for the provider's own
    // tint.
    if (tintColorOverride_ && ColorExt::argb(*tintColorOverride_) == ColorExt::argb(color))
        return;
    tintColorOverride_ = color;
    refreshThemeForAppSettingMode();
}

// Each preview value, when set, stands in for its own setting alone. With previewNumFont true, no
// preview family and an empty number family in the settings, the answer is the built-in number
// font; with previewNumFont false it is the UI family.
QString AppTheme::numberStyleFamily() const
{
    const ThemeInputs current = inputs();
    const bool useNumberFont = previewNumFont.value_or(current.numFont);
    const QString numberFamily = previewNumberFontFamily.value_or(current.numberFontFamily);
    const QString uiFamily = previewFontFamily.value_or(current.uiFontFamily);
    if (useNumberFont)
        return numberFamily.isEmpty()
            ? FontManager::instance().registeredFamily(QString::fromLatin1(FontManager::kBuiltInNumberFont))
            : numberFamily;
    return uiFamily;
}

QFont AppTheme::numberStyle() const
{
    QFont font;
    // An empty family, possible when no UI font is chosen, leaves the default font untouched.
    if (const QString family = numberStyleFamily(); !family.isEmpty())
        font.setFamily(family);
    return font;
}
