#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the theme is built from: the appearance settings and the font
// manager's families. The application core supplies them; until it does the
// defaults apply.
struct ThemeInputs
{
    enum class Appearance { system, light, dark };

    QColor tint = QColor::fromRgba(0xFFFFA000);
    Appearance appearance = Appearance::system;
    bool numFont = true;
    QString uiFontFamily; // empty: the system font
    QString numberFontFamily; // empty: none chosen
};

// The standard component set's roles (app bars, cards, dialogs, text fields).
struct StandardThemeData
{
    bool dark = false;
    QColor pageBackground;
    QColor canvas;
    QColor card;
    QColor divider;
    QColor dividerLine;
    QColor shadow;
    std::optional<QColor> themePrimary;
    std::optional<QColor> icon;
    QColor schemePrimary;
    QColor onPrimary;
    QColor schemeSecondary;
    QColor onSecondary;
    QColor schemeError;
    QColor onError;
    QColor schemeSurface;
    QColor onSurface;
    QColor schemeBackground;
    QColor onBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    int appBarTitleSize = 18;
    QColor bottomAppBar;
    QColor cardFill;
    QColor cardShadow;
    std::optional<QColor> dialogBackground;
    QColor outlinedButtonText;
    QColor outlinedButtonBorder;
    QColor textButtonText;
    std::optional<QColor> textButtonOverlay;
    std::optional<QColor> hintText;
    int hintSize = 13;
    QColor cursor;
    QColor selection;
    QColor iosPrimary;
    QColor iosBarBackground;
    QColor iosTextPrimary;
    QColor iosBodyText;
    int iosBodySize = 17;
    std::optional<QColor> iosNavigationTitle;
    QColor largeBodyText; // the large body text colour screens read
    QString fontFamily;
};

// One entry of the desktop typography.
struct TextStyleData
{
    int size = 12;
    int weight = 400;
    double letterSpacing = 0;
    QColor color;
    QString family;

    QFont font() const;
};

// The desktop component set's roles and named colours.
struct DesktopThemeData
{
    bool dark = false;
    QColor accent;
    QColor pageBackground;
    QColor navigationHighlight;
    QColor dialogBox;
    QColor dialogActionBar;
    int dialogRadius = 8;
    QColor infoBarFill;
    int infoBarRadius = 8;
    TextStyleData display, title, subtitle, bodyStrong, body, caption, titleLarge, bodyLarge;
    QHash<QString, QColor> colors; // the named colour dictionary

    QColor color(const QString &name) const { return colors.value(name); }
};

// The application's theme: built from one tint and the chosen fonts, light or
// dark by the appearance setting or the system. Everything that paints reads
// its colours here (or through ZyContextExtensions); nothing else hard-codes
// a colour.
class AppTheme : public QObject
{
    Q_OBJECT
public:
    static AppTheme &instance();

    // The fixed palette colours.
    static QColor googleRed() { return QColor::fromRgba(0xFFF44336); }
    static QColor googleGreen() { return QColor::fromRgba(0xFF4CAF50); }
    static QColor googleBlue() { return QColor::fromRgba(0xFF2196F3); }
    static QColor nearlyWhite() { return QColor::fromRgba(0xFFFFFFFF); }

    // The desktop accent swatch, fixed whatever the tint.
    struct AccentSwatch
    {
        QColor darkest, darker, dark, normal, light, lighter, lightest;
    };
    static AccentSwatch accentColor();

    void setInputsProvider(std::function<ThemeInputs()> provider);
    ThemeInputs inputs() const;

    // T: the override when set, else the settings tint.
    QColor tintColor() const;
    // R: the readable form of T for text, outlines, cursors and selections.
    QColor readableTint() const;
    std::optional<QColor> tintColorOverride() const { return tintColorOverride_; }
    void clearTintColorOverride() { tintColorOverride_.reset(); }

    bool isAppAppearanceDark() const;
    // What the system itself shows; tests and the root view may set it.
    void setSystemDark(bool dark);
    bool isSystemDark() const { return systemDark_; }

    StandardThemeData buildMaterialLightTheme() const;
    StandardThemeData buildMaterialDarkTheme() const;
    StandardThemeData themeDataForAppSettingMode() const;
    DesktopThemeData fluentLightThemeData() const;
    DesktopThemeData fluentDarkThemeData() const;
    // The desktop theme for the appearance in effect.
    DesktopThemeData desktopThemeData() const;

    // Installs the theme of the appearance in effect: the application palette
    // and style sheet, then `themeChanged`.
    void refreshThemeForAppSettingMode();
    void changeThemeColor(const QColor &color);

    // Preview values of the personalization page; cleared when it closes.
    std::optional<QString> previewFontFamily;
    std::optional<QString> previewNumberFontFamily;
    std::optional<bool> previewNumFont;

    // The font family for amounts and other numbers: the chosen number font,
    // else the one shipped with the application (as Qt registered it).
    QString numberStyleFamily() const;
    QFont numberStyle() const;

    const StandardThemeData &installed() const { return installed_; }

Q_SIGNALS:
    void themeChanged();

private:
    AppTheme();
    static void fillTypography(DesktopThemeData &theme, const QString &family);

    std::function<ThemeInputs()> provider_;
    std::optional<QColor> tintColorOverride_;
    bool systemDark_ = false;
    StandardThemeData installed_;
};
