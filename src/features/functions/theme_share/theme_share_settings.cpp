/*
 * Turns a map of settings into a list of read-only rows and paints them, each with a title at the
 * left and its value at the right. The refresh step copies the controller's map, has the static
 * value reader turn each key into a small tagged value, and caches the rows that have something to
 * show. Height, size hint and painting work from that cached list alone, so a change in the map
 * shows only after the next refresh. The helpers in the unnamed namespace turn loosely typed JSON
 * into text and give a fallback when a value has an unexpected type.
 */
#include "features/functions/theme_share/theme_share_settings.h"

#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/beans/json_fields.h"
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"
#include "core/beans/profile/profile_bean.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/managers/sound_manager.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

using Json = nlohmann::ordered_json;
using Value = ThemeShareSettingValue;

constexpr int kSideInset = 10;
constexpr int kBottomInset = 8;
constexpr int kFontSize = 12;

Value textValue(const QString &text)
{
    // Filled by position: kind, text, on, color. Reordering the struct's fields would break this
    // and the other brace lists here.
    return {Value::Kind::text, text, false, {}};
}

Value toggleValue(bool on)
{
    return {Value::Kind::toggle, {}, on, {}};
}

// A whole number of the map, or none for anything else.
std::optional<qint64> wholeOf(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<qint64>();
    // A fraction is cut toward zero, so 2.9 reads as 2. Booleans, texts and null fall through to
    // no number.
    if (value.is_number_float())
        return qint64(value.get<double>());
    return std::nullopt;
}

// A stored value "as written": texts without quotes, numbers as JSON writes them.
QString writtenText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    // Numbers keep their JSON form, so 1.5 gives "1.5" without locale changes.
    return QString::fromStdString(value.dump());
}

int modulo(qint64 value, int count)
{
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. With count 3, -1 gives -1, then 2, and 4 gives 1. The count must be above zero,
    // which the callers check or fix by a constant.
    return int(((value % count) + count) % count);
}

QString pagesText(const Json &value)
{
    if (!value.is_array())
        return {};
    QStringList names;
    for (const Json &entry : value) {
        if (!entry.is_string())
            continue;
        // The settings reader knows the page names; a name it drops names no page.
        AppSetting one;
        // Each entry is merged alone into a fresh object, so the size test below speaks for this
        // entry only and the names keep the array's order.
        one.megreWithThemeShare(Json {{"app.pages", Json::array({entry})}}, false);
        if (one.pages.size() == 1)
            names.append(translate(appPageName(one.pages.first())));
    }
    return names.join(QLatin1Char(','));
}

QString themeModeText(const Json &value)
{
    // Stays the result for a missing value, a non-text or an unknown name.
    ThemeMode mode = ThemeMode::system;
    if (value.is_string()) {
        const QString name = QString::fromStdString(value.get<std::string>());
        if (name == QLatin1String("light"))
            mode = ThemeMode::light;
        else if (name == QLatin1String("dark"))
            mode = ThemeMode::dark;
    }
    return translate(themeModeName(mode));
}

QString calendarFormatText(const Json &value)
{
    static const std::array<QLatin1String, 3> names
        = {QLatin1String("CalendarFormat.month"), QLatin1String("CalendarFormat.twoWeeks"),
           QLatin1String("CalendarFormat.week")};
    // Index 0, the month format, is the fallback when no name matches exactly.
    int index = 0;
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        for (int i = 0; i < int(names.size()); ++i) {
            if (text == names[std::size_t(i)])
                index = i;
        }
    }
    return CalendarFormatExt::title(index);
}

QString fromTable(const QStringList &titles, const Json &value)
{
    // An index past the end wraps: with four titles, 5 picks the title at 1. Without a number the
    // row keeps its title but has an empty value.
    const std::optional<qint64> number = wholeOf(value);
    if (!number || titles.isEmpty())
        return {};
    return translate(titles.at(modulo(*number, int(titles.size()))));
}

} // namespace

ThemeShareSettings::ThemeShareSettings(ThemeShareEditController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    // With a fixed vertical policy a layout gives the widget the height it asks for, so that
    // height must follow the number of rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

ThemeShareSettingValue ThemeShareSettings::valueOf(const QString &key, const Json &settings)
{
    const std::string name = key.toStdString();
    // The end iterator stands in for a map that is not an object; the type is tested again below
    // before it is compared.
    const auto found = settings.is_object() ? settings.find(name) : settings.end();
    const bool present = settings.is_object() && found != settings.end();
    // A missing key becomes null, so most branches treat both cases alike.
    const Json value = present ? *found : Json(nullptr);

    // These switches are on when the key is missing, null or true; any other value, even the
    // number 1, turns them off.
    static const QStringList onUnlessFalse
        = {"app.floatAdd",    "bill.calc",  "bill.vibrate",          "bill.thousandth",
           "bill.twoDeciaml", "bill.lunar", "bill.showFullTypename", "app.numFont"};
    // These are on for a literal true only, so a missing key reads as off.
    static const QStringList onOnlyTrue = {"app.appBarColor", "app.bottomBarColor", "app.incomeColorInDark",
                                           "bill.newline",    "bill.recentUse",     "bill.menuMultiLine"};
    static const QStringList colours = {"app.tintColor", "app.incomeColor", "app.payoutColor"};
    static const QStringList pictures = {"cashCover", "savingCover", "userCover", "bookCover"};

    if (onUnlessFalse.contains(key))
        return toggleValue(!present || value.is_null() || value == Json(true));
    if (onOnlyTrue.contains(key))
        return toggleValue(value == Json(true));
    // Wide integers matter here: an opaque colour such as 0xFF000000 is 4278190080, beyond a
    // signed 32-bit int. A value that is no number is read as 0.
    if (colours.contains(key))
        return {Value::Kind::color, {}, false, json_fields::colorFromArgb(wholeOf(value).value_or(0))};
    // The value is not looked at; having the key in the map is enough for a tick.
    if (pictures.contains(key))
        return {Value::Kind::check, {}, true, {}};
    if (key == QLatin1String("app.pages"))
        return textValue(pagesText(value));
    if (key == QLatin1String("app.appBarBrightness"))
        return textValue(
            translate(value == Json("Brightness.light") ? QStringLiteral("白色") : QStringLiteral("黑色")));
    if (key == QLatin1String("app.fontScale"))
        return textValue(translateArgs(QStringLiteral("%s倍"), {writtenText(value)}));
    if (key == QLatin1String("app.themeMode"))
        return textValue(themeModeText(value));
    if (key == QLatin1String("app.audio"))
        return textValue(SoundManager::instance().soundName(writtenText(value)));
    if (key == QLatin1String("app.palette")) {
        const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
        const std::optional<qint64> number = wholeOf(value);
        if (!number || palettes.isEmpty())
            return textValue({});
        return textValue(translate(palettes.at(modulo(*number, int(palettes.size()))).name));
    }
    // An empty optional never equals 1, so a missing or non-numeric value gives the second layout.
    if (key == QLatin1String("bill.dialpad"))
        return textValue(wholeOf(value) == 1 ? QStringLiteral("123456789") : QStringLiteral("789456123"));
    if (key == QLatin1String("bill.amountGroupStyle")) {
        // This row also depends on another key, which is why the whole map is passed in. The flag
        // is off only when that key holds a literal false.
        const auto thousandth = settings.is_object() ? settings.find("bill.thousandth") : settings.end();
        const bool flag = !settings.is_object() || thousandth == settings.end() || *thousandth != Json(false);
        return textValue(translate(amountGroupStyleTitle(amountGroupStyleFromJson(value, flag))));
    }
    if (key == QLatin1String("bill.calendarStartDay")) {
        // Slot 0 lets day numbers 1 to 7 index the table directly. The modulus below must equal
        // the table's eight entries; 9 wraps to 1.
        static const QStringList days = {"", "一", "二", "三", "四", "五", "六", "日"};
        const std::optional<qint64> number = wholeOf(value);
        return textValue(number ? translate(days.at(modulo(*number, 8))) : QString());
    }
    if (key == QLatin1String("bill.showHotmap"))
        return textValue(fromTable({"收支", "收入", "支出", "结余"}, value));
    if (key == QLatin1String("bill.billStyle"))
        return textValue(fromTable(BillSetting::billStyleTitles(), value));
    if (key == QLatin1String("bill.iconSize"))
        return textValue(writtenText(value));
    if (key == QLatin1String("bill.calendarFormat"))
        return textValue(calendarFormatText(value));
    if (key == QLatin1String("bill.typeChooseStyle")) {
        // The writer only knows three styles; anything else is read round
        // the table like the other indexed rows rather than past its end.
        return textValue(fromTable(BillSetting::typeChooseStyleTitles(), value));
    }
    if (key == QLatin1String("iconStyle"))
        return textValue(translate(iconStyleTitle(iconStyleFromStoredName(value))));
    if (key == QLatin1String("iconDecoration"))
        return textValue(translate(ProfileBean::iconDecorationName(int(wholeOf(value).value_or(0)))));
    // An unknown key yields kind none, which refresh drops. A new setting needs a branch above to
    // appear.
    return {};
}

QList<ThemeShareSettings::Line> ThemeShareSettings::lines() const
{
    return lines_;
}

void ThemeShareSettings::refresh()
{
    lines_.clear();
    const Json settings = controller_ ? controller_->settings() : Json::object();
    if (settings.is_object()) {
        // The ordered map iterates in insertion order, which becomes the row order. The local copy
        // keeps the iterators valid throughout the loop.
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            const ThemeShareSettingValue value = valueOf(key, settings);
            if (value.kind != ThemeShareSettingValue::Kind::none)
                lines_.append({key, settingsTitle(key), value});
        }
    }
    // The row count may have changed, so the layout must ask for the height again; the repaint
    // alone would keep the old size.
    updateGeometry();
    update();
}

int ThemeShareSettings::heightForWidth(int) const
{
    // Three rows need 3 * 20 + 8 = 68 pixels; an empty list takes no space, not even the bottom
    // inset. Rows never wrap, so the width plays no part.
    return lines_.isEmpty() ? 0 : int(lines_.size()) * kLineHeight + kBottomInset;
}

QSize ThemeShareSettings::sizeHint() const
{
    return {300, heightForWidth(300)};
}

void ThemeShareSettings::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font = this->font();
    font.setPixelSize(kFontSize);
    painter.setFont(font);
    const QColor text = ZyContextExtensions::color87(this);
    const QColor tint = ZyContextExtensions::tintColor(this);
    const int right = width() - kSideInset;
    for (int i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_.at(i);
        const QRect row(kSideInset, i * kLineHeight, width() - 2 * kSideInset, kLineHeight);
        // Set anew for each row, because a switch leaves the painter without a pen and the next
        // title would not be drawn.
        painter.setPen(text);
        const int titleWidth = painter.fontMetrics().horizontalAdvance(line.title);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, line.title);
        // The title takes its full width first and the value gets the rest after an 8 pixel gap.
        // In a 300 wide widget a 60 wide title leaves a box from x 78, 212 wide.
        const QRect valueBox(row.left() + titleWidth + 8, row.top(), row.width() - titleWidth - 8, row.height());
        switch (line.value.kind) {
        case ThemeShareSettingValue::Kind::text:
            // Cutting at the left keeps the end of a long value visible.
            painter.drawText(valueBox, Qt::AlignRight | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(line.value.text, Qt::ElideLeft, valueBox.width()));
            break;
        case ThemeShareSettingValue::Kind::color: {
            const QRectF swatch(right - kSwatchWidth, row.center().y() - kSwatchHeight / 2.0 + 0.5, kSwatchWidth,
                                kSwatchHeight);
            painter.fillRect(swatch, line.value.color);
            break;
        }
        case ThemeShareSettingValue::Kind::toggle: {
            // A switch at half size, read-only, in a 40 by 20 box at the right.
            const QRectF box(right - 40, row.top(), 40, 20);
            // In a 300 wide widget the track of the first row spans x 264 to 290 and y 2 to 18;
            // radius 8 is half its height, so the ends are round.
            const QRectF track(box.right() - 26, box.center().y() - 8, 26, 16);
            QPainterPath path;
            path.addRoundedRect(track, 8, 8);
            painter.fillPath(path, line.value.on ? tint : ZyContextExtensions::color12(this));
            const double knob = 12;
            // The knob keeps 2 pixels from the track's edge: for that track x is 276 when on and
            // 266 when off.
            const double x = line.value.on ? track.right() - knob - 2 : track.left() + 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
            break;
        }
        case ThemeShareSettingValue::Kind::check:
            AppIcons::paint(painter, QRectF(right - 16, row.center().y() - 8 + 0.5, 16, 16), AppIcon::check,
                            QColor(0x4C, 0xAF, 0x50), 16);
            break;
        case ThemeShareSettingValue::Kind::none:
            break;
        }
    }
}
