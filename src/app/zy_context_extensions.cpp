/*
 * Answers questions of appearance for a spot in the widget tree. The setters store a dark flag, a
 * tint or a mask as dynamic properties on a widget and record that widget in a shared set. The
 * readers climb from the asked widget through its parents and take the nearest stored value;
 * failing that, they use the installed AppTheme, or unmasked for amounts. Functions without a
 * place argument ask the theme alone and ignore what the setters stored.
 */
#include "app/zy_context_extensions.h"

#include "app/app_theme.h"
#include "common/color_ext.h"

#include <QSet>
#include <QVariant>
#include <QWidget>

namespace ZyContextExtensions {
namespace {

constexpr const char *kPlaceDarkProperty = "zyPlaceDark";
constexpr const char *kPlaceTintProperty = "zyPlaceTint";
constexpr const char *kPlaceMaskedProperty = "zyPlaceAmountsMasked";

// The widgets ever given a place value, while they live. The painted lists
// ask for the colours of their place for every text they draw; reading a
// property by name searches every class's property names first, so the
// walk up a place reads the properties of these widgets alone.
QSet<const QObject *> &placeWidgets()
{
    static QSet<const QObject *> widgets;
    return widgets;
}

void markPlace(QWidget *widget)
{
    // Registers a widget once, so repeated setter calls do not pile up connections to its
    // destroyed signal.
    const QObject *object = widget;
    if (placeWidgets().contains(object))
        return;
    placeWidgets().insert(object);
    // The address leaves the set with its widget; otherwise a later object at the same address
    // would pass for a marked one. The lambda uses the pointer as a key and does not dereference
    // it.
    QObject::connect(widget, &QObject::destroyed, [object] { placeWidgets().remove(object); });
}

// The nearest value of `property` set on `place` or above it.
QVariant placeValue(const QWidget *place, const char *property)
{
    if (placeWidgets().isEmpty())
        return {};
    // The place itself comes first, so an inner value beats an outer one. parentWidget also leads
    // out of a dialog to its parent, so a dialog takes on the values of the widget that owns it.
    for (const QWidget *widget = place; widget; widget = widget->parentWidget()) {
        if (!placeWidgets().contains(static_cast<const QObject *>(widget)))
            continue;
        const QVariant value = widget->property(property);
        if (value.isValid())
            return value;
    }
    return {};
}

QColor white(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

QColor black(int alpha)
{
    return QColor(0, 0, 0, alpha);
}

QColor pick(const QWidget *place, const QColor &dark, const QColor &light)
{
    return isDarkAt(place) ? dark : light;
}

} // namespace

void setPlaceDark(QWidget *widget, std::optional<bool> dark)
{
    markPlace(widget);
    // An invalid QVariant removes the property. The widget stays in the set, but the walk then
    // passes it and goes on to its parents.
    widget->setProperty(kPlaceDarkProperty, dark ? QVariant(*dark) : QVariant());
}

bool isDarkAt(const QWidget *place)
{
    // A stored false is still a valid value, so a subtree forced light stays light under a dark
    // parent or theme.
    const QVariant forced = placeValue(place, kPlaceDarkProperty);
    return forced.isValid() ? forced.toBool() : isAppDark();
}

void setPlaceTint(QWidget *widget, std::optional<QColor> tint)
{
    markPlace(widget);
    widget->setProperty(kPlaceTintProperty, tint ? QVariant(*tint) : QVariant());
}

void setPlaceAmountsMasked(QWidget *widget, bool masked)
{
    markPlace(widget);
    // False clears the property instead of storing false, so a mask set further up still applies
    // to this widget.
    widget->setProperty(kPlaceMaskedProperty, masked ? QVariant(true) : QVariant());
}

bool amountsMaskedAt(const QWidget *place)
{
    return placeValue(place, kPlaceMaskedProperty).toBool();
}

bool isAppDark()
{
    return AppTheme::instance().installed().dark;
}

QColor color99(const QWidget *place)
{
    return pick(place, ColorExt::withSafeOpacity(Qt::white, 0.99), ColorExt::withSafeOpacity(Qt::black, 0.99));
}

QColor color87(const QWidget *place)
{
    // Alpha 221 of 255 is about 87 %, the light counterpart of the 0.87 beside it.
    return pick(place, ColorExt::withSafeOpacity(Qt::white, 0.87), black(221));
}

QColor color70(const QWidget *place)
{
    return pick(place, white(179), ColorExt::withSafeOpacity(Qt::black, 0.7));
}

QColor color54(const QWidget *place)
{
    return pick(place, white(138), black(138));
}

QColor color38(const QWidget *place)
{
    return pick(place, white(98), black(97));
}

QColor color24(const QWidget *place)
{
    return pick(place, white(61), black(66));
}

QColor color12(const QWidget *place)
{
    // The light colour is an opaque grey, so unlike the dark one it does not let the background
    // through.
    return pick(place, white(31), QColor(236, 236, 236));
}

QColor barrierColor(const QWidget *place)
{
    return pick(place, ColorExt::withSafeOpacity(Qt::white, 0.24), ColorExt::withSafeOpacity(Qt::black, 0.26));
}

QColor barrierColorDarken(const QWidget *place)
{
    return pick(place, ColorExt::withSafeOpacity(Qt::white, 0.34), ColorExt::withSafeOpacity(Qt::black, 0.36));
}

QColor buttonBackground(const QWidget *place)
{
    return pick(place, QColor::fromRgba(0xFF1C1C1E), QColor::fromRgba(0xFFF2F2F7));
}

QColor popupBackgroundColor(const QWidget *place)
{
    return pick(place, QColor(59, 59, 67), QColor(255, 255, 255));
}

QColor secondaryBackgroundColor(const QWidget *place)
{
    return pick(place, QColor(7, 7, 7), QColor(248, 248, 248));
}

QColor placeholderTextColor(const QWidget *place)
{
    // fromRgba keeps the top byte as alpha: 0x4C is 76 of 255, about 30 %. The plain QRgb
    // constructor would make both colours opaque.
    return pick(place, QColor::fromRgba(0x4CEBEBF5), QColor::fromRgba(0x4C3C3C43));
}

std::optional<QColor> switchTrackColor(const QWidget *place)
{
    if (isDarkAt(place))
        return white(138);
    return std::nullopt;
}

QColor backgroundColor()
{
    return isAppDark() ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QColor commonIconColor()
{
    return isAppDark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor subBackgroundColor()
{
    return isAppDark() ? QColor(18, 18, 18) : QColor(251, 251, 251);
}

QColor pageBackgroundColor()
{
    return AppTheme::instance().installed().pageBackground;
}

QColor tintColor(const QWidget *place)
{
    const QVariant tint = placeValue(place, kPlaceTintProperty);
    return tint.isValid() ? tint.value<QColor>() : AppTheme::instance().tintColor();
}

QColor foregroundColor(const QWidget *place)
{
    // Derived from the tint of the place, so a subtree with its own tint gets a matching
    // foreground too.
    return ColorExt::darkenColor(tintColor(place));
}

QColor blackOrWhiteOnTintColor(const QWidget *place)
{
    return ColorExt::blackOrWhiteOnColor(tintColor(place));
}

QColor blackOrWhiteOnForegroundColor(const QWidget *place)
{
    return ColorExt::blackOrWhiteOnColor(foregroundColor(place));
}

} // namespace ZyContextExtensions
