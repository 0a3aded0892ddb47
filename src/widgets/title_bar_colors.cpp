#include "widgets/title_bar_colors.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"

std::optional<QColor> TitleBarColors::titleColorOverride(const QWidget *place)
{
    if (ZyContextExtensions::isDarkAt(place))
        return QColor(255, 255, 255);
    const AppSetting &setting = DataCenter::instance().profile().get().app_setting;
    if (!setting.appBarColor)
        return std::nullopt;
    // A coloured bar carries the brightness the user chose for its texts.
    return setting.appBarBrightness == Brightness::dark ? QColor(255, 255, 255) : QColor::fromRgba(0xDD000000);
}

QColor TitleBarColors::titleColor(const QWidget *place)
{
    // The plain light bar's title colour, whatever the application theme.
    return titleColorOverride(place).value_or(QColor::fromRgba(0xDD000000));
}
