/*
 * Builds the settings tab from the theme's JSON map and turns taps on it into changes of the apply
 * controller's state. buildSettingsTab splits the keys into cover tiles and setting lines, and
 * lineValueOf decides how the value of a line is drawn. Which keys are taken, whether the other
 * settings stay and whether an apply succeeded live in the controller. refreshSettings carries
 * that state back into the widgets and has to run after building, because the build leaves the
 * line styles, the other-settings text and the bottom bar unset.
 */
#include "features/functions/theme_share/theme_share_resource_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"
#include "core/beans/profile/profile_bean.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_bar_parts.h"
#include "features/functions/theme_share/theme_share_resource_parts.h"
#include "features/home/cards/card_frame.h"
#include "features/home/dashboard/app_home_page.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

// The theme resource page's settings tab: the covers and setting lines a
// theme carries, which of them to take, and the book they go to.

namespace {

using Json = nlohmann::ordered_json;

// The one list that defines what counts as a cover, and in which order the strip shows them. A key
// added here leaves the setting lines, and it then needs a label in buildCovers and a branch in
// buildCoverPreview, where an unlisted key ends up as a SavingDemo.
const QStringList &coverOrder()
{
    static const QStringList order = {QStringLiteral("bookCover"), QStringLiteral("userCover"),
                                      QStringLiteral("cashCover"), QStringLiteral("savingCover")};
    return order;
}

bool isCoverKey(const QString &key)
{
    return coverOrder().contains(key);
}

// Returns a reference, so the fallback object is static and outlives the call. Otherwise the
// reference points into the theme and is valid as long as that theme's settings are. The
// settingsEmpty check comes before the dereference.
const Json &settingsOf(const ThemeShareBean &theme)
{
    static const Json empty = Json::object();
    return theme.settingsEmpty() ? empty : *theme.settings;
}

// A whole number value modulo `count`, never negative; 0 for any other kind.
int wrappedIndex(const Json *value, int count)
{
    // A count of zero has to leave here, since the modulo below would divide by it. Null pointers
    // and values that are not numbers also give index 0.
    if (count <= 0 || !value || !value->is_number())
        return 0;
    // Fractions are rounded down, not towards zero: 2.7 gives 2 and -0.5 gives -1.
    const qint64 number = value->is_number_integer() ? value->get<qint64>() : qint64(std::floor(value->get<double>()));
    // The remainder of a negative number is negative in C++, so count is added and the modulo
    // taken again. With count 4, -1 gives -1, then 3, and 3 stays; 6 gives 2, then 6, then 2.
    return int(((number % count) + count) % count);
}

// Plain text for a scalar value. Null, arrays and objects give an empty string, so callers can
// pass a missing setting that was turned into a null value.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Integers are tested before is_number, which is true for them as well. The double branch uses
    // QString::number's default of six significant digits, so 1.2 stays 1.2 and 1.23456789 becomes
    // 1.23457.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

// The selection circle of covers and setting lines.
class ThemeShareResourcePage::Mark : public QWidget
{
public:
    // Takes a question instead of a state: chosen is asked again at every paint. The circle
    // therefore needs an update() after the selection changes, which refreshSettings gives it.
    Mark(std::function<bool()> chosen, int size, QWidget *parent = nullptr)
        : QWidget(parent)
        , chosen_(std::move(chosen))
        , size_(size)
    {
        // Leaves 2 pixels around the icon on each side, matching the offset used in paintEvent: a
        // 14-pixel mark takes an 18-pixel square.
        setFixedSize(size + 4, size + 4);
        // Clicks fall through to the tile or row behind, which does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = chosen_();
        AppIcons::paint(painter, QRectF(2, 2, size_, size_),
                        chosen ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                        chosen ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this), size_);
    }

private:
    std::function<bool()> chosen_;
    int size_;
};

namespace {

// A tappable part of the settings tab: a click or Space toggles it, and a
// ring shows the keyboard focus.
class ThemeTogglePlace : public TintFocusFrame
{
public:
    ThemeTogglePlace(std::function<void()> onPress, QWidget *parent = nullptr)
        : TintFocusFrame(1.5, parent)
        , onPress_(std::move(onPress))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Run when the keyboard arrives (the covers strip scrolls to it).
    std::function<void()> onFocus;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acting on release and checking the position lets the user call off a press by dragging
        // out of the part before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onPress_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and Enter press the part just as Space does. These keys stop here, so a parent
        // does not act on them too; other keys go to the base class, which passes them on to the
        // parent.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onPress_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The base class gets the event first so that it can deal with the focus ring; the
        // callback is optional and is set for the cover tiles.
        TintFocusFrame::focusInEvent(event);
        if (onFocus)
            onFocus();
    }

private:
    std::function<void()> onPress_;
};

// A setting's title, struck through with a 2-pixel line while left out.
class ThemeLineTitle : public QLabel
{
public:
    using QLabel::QLabel;
    void setStruck(bool struck)
    {
        struck_ = struck;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label draws its text first, so the line lies over it.
        QLabel::paintEvent(event);
        if (!struck_)
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // The label is stretched across the row, so the line is measured by the text, not the
        // widget. The smaller of the two widths is used: a 60-pixel text in a 200-pixel label gets
        // a 60-pixel line, and a text wider than its label is struck up to the label's edge.
        const double textWidth = std::min<double>(width(), QFontMetricsF(font()).horizontalAdvance(text()));
        painter.drawLine(QPointF(0, height() / 2.0), QPointF(textWidth, height() / 2.0));
    }

private:
    bool struck_ = false;
};

// A part of a left-out line at 30 %; a taken line's parts draw plainly.
void dimLeftOut(QWidget *part, bool taken)
{
    if (taken) {
        // Qt deletes the installed effect when another one, or null, is set, so there is nothing
        // to free here.
        part->setGraphicsEffect(nullptr);
        return;
    }
    // refreshSettings comes through here for every row on each call, so an opacity effect that is
    // already in place is kept instead of being replaced by an equal one.
    if (!qobject_cast<QGraphicsOpacityEffect *>(part->graphicsEffect())) {
        auto *fade = new QGraphicsOpacityEffect(part);
        fade->setOpacity(0.3);
        part->setGraphicsEffect(fade);
    }
}

// A colour swatch of a setting.
class ThemeColorSwatch : public QWidget
{
public:
    ThemeColorSwatch(QColor color, QWidget *parent = nullptr)
        : QWidget(parent)
        , color_(std::move(color))
    {
        setFixedSize(60, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(box, color_);
    }

private:
    QColor color_;
};

} // namespace

// Collects the covers that can be previewed. The order is that of coverOrder, not of the theme,
// and refreshSettings relies on it to match tiles to keys by position.
QStringList ThemeShareResourcePage::coverKeysOf(const Json &settings)
{
    QStringList keys;
    for (const QString &key : coverOrder()) {
        const auto found = settings.find(key.toStdString());
        // The text check is what allows buildCovers to read the value as a string without testing
        // it again.
        if (found != settings.end() && found->is_string())
            keys.append(key);
    }
    return keys;
}

QStringList ThemeShareResourcePage::lineKeysOf(const Json &settings)
{
    QStringList keys;
    // Needed before the loop: key() of a JSON iterator throws when the value is not an object.
    if (!settings.is_object())
        return keys;
    // ordered_json keeps insertion order, so the lines appear in the order in which the theme
    // lists its settings.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!isCoverKey(key))
            keys.append(key);
    }
    return keys;
}

// Chooses the display by key: first the two lists of switches, then one branch per remaining
// setting. The branches have to cope with a missing or wrongly typed value, since the theme's JSON
// is not checked beforehand. Being static, it needs no page and no selection.
ThemeShareResourcePage::LineValue ThemeShareResourcePage::lineValueOf(const QString &key, const Json &settings)
{
    const std::string name = key.toStdString();
    const auto found = settings.is_object() ? settings.find(name) : settings.end();
    // A missing key leaves value null and shown a JSON null, so the branches below can compare or
    // test shown without asking first whether the key was there.
    const Json *value = settings.is_object() && found != settings.end() ? &*found : nullptr;
    const Json shown = value ? *value : Json();
    const auto text = [](QString words) { return LineValue {LineValue::Kind::text, false, std::move(words), {}}; };
    // A value that is not a boolean, null and numbers included, falls back to whenNull. A stored 0
    // for "bill.calc" therefore shows as on, because that key is in the list below whose fallback
    // is true.
    const auto toggle = [&](bool whenNull) {
        return LineValue {LineValue::Kind::toggle, shown.is_boolean() ? shown.get<bool>() : whenNull, {}, {}};
    };
    static const QStringList onWhenNull
        = {QStringLiteral("app.floatAdd"), QStringLiteral("app.numFont"),          QStringLiteral("bill.calc"),
           QStringLiteral("bill.vibrate"), QStringLiteral("bill.thousandth"),      QStringLiteral("bill.twoDeciaml"),
           QStringLiteral("bill.lunar"),   QStringLiteral("bill.showFullTypename")};
    static const QStringList offWhenNull
        = {QStringLiteral("app.appBarColor"),    QStringLiteral("app.bottomBarColor"),
           QStringLiteral("bill.newline"),       QStringLiteral("bill.recentUse"),
           QStringLiteral("bill.menuMultiLine"), QStringLiteral("app.incomeColorInDark")};
    if (onWhenNull.contains(key))
        return toggle(true);
    if (offWhenNull.contains(key))
        return toggle(false);

    if (key == QLatin1String("app.pages")) {
        // Read as the profile reads it: entries naming no page, and "none",
        // drop out.
        AppSetting setting;
        // Starts from an empty list so that the names come from the theme's array and not from
        // pages a new AppSetting may begin with.
        setting.pages.clear();
        QStringList names;
        if (shown.is_array()) {
            // The nested braces make an object with the single key "app.pages", which has the
            // shape of a theme's settings map with everything else left out.
            setting.megreWithThemeShare(Json {{"app.pages", shown}}, false);
            for (const AppPage page : std::as_const(setting.pages))
                names.append(translate(appPageName(page)));
        }
        return text(names.join(QLatin1Char(',')));
    }
    // Anything but the exact text "Brightness.light", a missing value included, shows as black.
    if (key == QLatin1String("app.appBarBrightness"))
        return text(translate(shown == Json("Brightness.light") ? QStringLiteral("白色") : QStringLiteral("黑色")));
    if (key == QLatin1String("app.tintColor") || key == QLatin1String("app.incomeColor")
        || key == QLatin1String("app.payoutColor")) {
        // The colour is stored as one ARGB integer, and the mask keeps its low 32 bits. 4278190335
        // is 0xFF0000FF, an opaque blue; a signed -1 becomes 0xFFFFFFFF, an opaque white. A value
        // that is no integer gives 0, which is fully transparent.
        const QRgb argb = shown.is_number_integer() ? QRgb(shown.get<qint64>() & 0xFFFFFFFF) : 0;
        return LineValue {LineValue::Kind::swatch, false, {}, QColor::fromRgba(argb)};
    }
    if (key == QLatin1String("app.fontScale"))
        return text(translateArgs(QStringLiteral("%s倍"), {textOf(shown)}));
    if (key == QLatin1String("app.themeMode")) {
        // Starts at system, which stays for a missing value and for any text other than "light"
        // and "dark".
        ThemeMode mode = ThemeMode::system;
        if (shown == Json("light"))
            mode = ThemeMode::light;
        else if (shown == Json("dark"))
            mode = ThemeMode::dark;
        return text(translate(themeModeName(mode)));
    }
    if (key == QLatin1String("app.audio"))
        return text(SoundManager::instance().soundName(textOf(shown)));
    if (key == QLatin1String("app.palette")) {
        const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
        // A palette is stored by its position in the list, so the index is wrapped to fit however
        // many palettes there are.
        return text(translate(palettes.at(wrappedIndex(value, int(palettes.size()))).name));
    }
    if (key == QLatin1String("bill.dialpad"))
        return text(shown == Json(1) ? QStringLiteral("123456789") : QStringLiteral("789456123"));
    if (key == QLatin1String("bill.amountGroupStyle")) {
        const auto thousandth = settings.find("bill.thousandth");
        // True unless the theme carries an explicit false for "bill.thousandth". A theme without
        // that key and one with true both give true. It is handed over as the fallback argument
        // next to the style's own value.
        const bool legacy = thousandth == settings.end() || !thousandth->is_boolean() || thousandth->get<bool>();
        return text(translate(amountGroupStyleTitle(amountGroupStyleFromJson(shown, legacy))));
    }
    if (key == QLatin1String("bill.calendarStartDay")) {
        // Days count from 1 for Monday to 7 for Sunday, and position 0 is an empty name. With
        // eight entries, 7 shows Sunday, 8 wraps to the empty name and -1 wraps to Sunday.
        static const QStringList days = {QString(),
                                         QStringLiteral("一"),
                                         QStringLiteral("二"),
                                         QStringLiteral("三"),
                                         QStringLiteral("四"),
                                         QStringLiteral("五"),
                                         QStringLiteral("六"),
                                         QStringLiteral("日")};
        const QString day = days.at(wrappedIndex(value, int(days.size())));
        return text(day.isEmpty() ? QString() : translate(day));
    }
    if (key == QLatin1String("bill.showHotmap")) {
        static const QStringList kinds
            = {QStringLiteral("收支"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("结余")};
        return text(translate(kinds.at(wrappedIndex(value, int(kinds.size())))));
    }
    if (key == QLatin1String("bill.billStyle")) {
        const QStringList &titles = BillSetting::billStyleTitles();
        return text(translate(titles.at(wrappedIndex(value, int(titles.size())))));
    }
    if (key == QLatin1String("bill.typeChooseStyle")) {
        // Wrapped like the other indexed values: a server value out of
        // range names no title.
        const QStringList &titles = BillSetting::typeChooseStyleTitles();
        return text(translate(titles.at(wrappedIndex(value, int(titles.size())))));
    }
    if (key == QLatin1String("bill.iconSize"))
        return text(textOf(shown));
    if (key == QLatin1String("bill.calendarFormat")) {
        // Format 0 stands for every value other than the two texts tested here, a missing one
        // included.
        int format = 0;
        if (shown == Json("CalendarFormat.twoWeeks"))
            format = 1;
        else if (shown == Json("CalendarFormat.week"))
            format = 2;
        return text(CalendarFormatExt::title(format));
    }
    if (key == QLatin1String("iconStyle"))
        return text(translate(iconStyleTitle(iconStyleFromStoredName(shown))));
    if (key == QLatin1String("iconDecoration"))
        return text(
            translate(ProfileBean::iconDecorationName(shown.is_number_integer() ? int(shown.get<qint64>()) : 0)));
    // Keys without a branch get no line; buildSettingsTab skips them. "cashColor" is such a key:
    // it has no row of its own and is taken or left together with the cash cover.
    return LineValue {};
}

// Creates the tab's widgets once and keeps pointers to those that change later. The covers card
// comes first, then the lines or the empty view, then the other-settings row; the bottom bar gets
// an empty slot that refreshSettingsBar fills.
QWidget *ThemeShareResourcePage::buildSettingsTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *column = themeTabColumn(tab);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(8, 8, 8, 20);
    list->setSpacing(10);

    const Json &settings = settingsOf(controller_->theme);
    const QStringList covers = coverKeysOf(settings);
    // The covers card shows for any cover entry, even one whose value is
    // not a picture (that one simply has no preview).
    bool anyCover = false;
    // Tests for the key alone, while coverKeysOf also asks for a text value. A theme whose
    // "bookCover" is a number gets the card and its target-book row, but no tile.
    for (const QString &key : coverOrder())
        anyCover = anyCover || settings.contains(key.toStdString());
    if (anyCover)
        list->addWidget(buildCovers(covers));

    const QStringList lines = lineKeysOf(settings);
    if (lines.isEmpty()) {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("资源中没有包含App设置项"));
        auto *empty = new EmptyView(options, card);
        empty->setFixedHeight(kEmptySettingsHeight);
        cardColumn->addWidget(empty);
        settingsEmpty_ = empty;
        list->addWidget(card);
    } else {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 4, 0, 4);
        cardColumn->setSpacing(0);
        for (const QString &key : lines) {
            const LineValue value = lineValueOf(key, settings);
            if (value.kind == LineValue::Kind::none)
                continue;
            QWidget *row = buildLine(key, settingsTitle(key), buildLineValue(value));
            cardColumn->addWidget(row);
            auto *rule = new QWidget;
            auto *ruleRow = new QHBoxLayout(rule);
            ruleRow->setContentsMargins(15, 0, 0, 0);
            ruleRow->addWidget(new DividerLine);
            cardColumn->addWidget(rule);
            // Rows without a visible value were skipped above, so positions in lineRows_ do not
            // match those in the key list. refreshSettings reads the key from the row's property
            // instead.
            lineRows_.append(row);
        }
        list->addWidget(card);
    }

    MyListTileOptions other;
    other.title = translate(QStringLiteral("其他设置"));
    other.subtitle = translate(QStringLiteral("除上面列出的其他设置项"));
    other.showArrow = true;
    // Left without text here; refreshSettings writes it from keepOtherSettings.
    otherValue_ = new QLabel;
    otherValue_->setFont(styledFont(this, 13));
    other.trailing = otherValue_;
    other.onTap = [this] {
        // A QCoro task starts running at once and goes on after its Task object is dropped, so the
        // handler can return while the sheet is still open.
        QCoro::Task<> choosing = chooseOtherSettings();
        Q_UNUSED(choosing);
    };
    otherRow_ = new MyListTile(other);
    list->addWidget(otherRow_);
    list->addStretch(1);
    // The scroll area takes the stretch, so the bar's slot below stays at its own height and stays
    // in view while the list scrolls.
    column->addWidget(PageKit::plainScroll(content, PageKit::Sideways::clipped), 1);

    settingsBarSlot_ = new QWidget(tab);
    auto *barColumn = new QVBoxLayout(settingsBarSlot_);
    barColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(settingsBarSlot_);
    return tab;
}

// Expects keys from coverKeysOf: the values are read as text without another check, and the order
// becomes that of coverTiles_. An empty list is fine and leaves a strip without tiles above the
// target-book row.
QWidget *ThemeShareResourcePage::buildCovers(const QStringList &keys)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("bookCover"), QStringLiteral("账本")},
        {QStringLiteral("userCover"), QStringLiteral("用户中心")},
        {QStringLiteral("cashCover"), QStringLiteral("资产账户")},
        {QStringLiteral("savingCover"), QStringLiteral("存钱计划")},
    };
    const Json &settings = settingsOf(controller_->theme);
    auto *card = new ThemeSettingsCard;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    auto *stripContent = new QWidget;
    auto *row = new QHBoxLayout(stripContent);
    row->setContentsMargins(10, 0, 10, 8);
    row->setSpacing(12);
    QScrollArea *strip = PageKit::scrollingStrip(stripContent);
    strip->setStyleSheet(QStringLiteral("background: transparent"));
    for (const QString &key : keys) {
        const QString value = QString::fromStdString(settings.at(key.toStdString()).get<std::string>());
        auto *tile = new ThemeTogglePlace([this, key] { toggleSettingKey(key); });
        // Moving through the covers with the keyboard can reach a tile outside the visible part of
        // the strip, so the strip scrolls to it.
        tile->onFocus = [strip, tile] { strip->ensureWidgetVisible(tile); };
        tile->setAccessibleName(translate(labels.value(key)));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(2, 2, 2, 2);
        tileColumn->setSpacing(4);
        QWidget *preview = buildCoverPreview(key, value);
        // Set here and again on the mark and the label, so that a click anywhere on the tile
        // reaches the tile itself.
        preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(preview, 0, Qt::AlignHCenter);
        auto *mark = new QWidget;
        auto *markRow = new QHBoxLayout(mark);
        markRow->setContentsMargins(0, 0, 0, 0);
        markRow->setSpacing(4);
        markRow->addStretch(1);
        markRow->addWidget(new Mark([this, key] { return controller_->selectedSettingKeys.get().contains(key); }, 14));
        auto *label = new QLabel(translate(labels.value(key)));
        // refreshSettings finds the label by this name to restyle it; the two have to change
        // together.
        label->setObjectName(QStringLiteral("coverLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        markRow->addWidget(label);
        markRow->addStretch(1);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileColumn->addWidget(mark);
        row->addWidget(tile);
        coverTiles_.append(tile);
        coverPreviews_.append(preview);
    }
    row->addStretch(1);
    // The strip's height is added up by hand: the 100-pixel preview, then 2 above, 4 between, 22
    // for the label, 2 below, 8 for the bottom margin and 6 more, 144 in all. A change to the
    // tile's margins or spacing has to be carried over here.
    strip->setFixedHeight(kCoverStripHeight + 2 + 4 + 22 + 2 + 8 + 6);
    column->addWidget(strip);

    targetDivider_ = new DividerLine(Qt::Horizontal, card);
    column->addWidget(targetDivider_);
    auto *target = new ThemeTogglePlace([this] {
        QCoro::Task<> choosing = chooseSettingsBook();
        Q_UNUSED(choosing);
    });
    target->setAccessibleName(translate(QStringLiteral("目标账本")));
    target->setFixedHeight(50);
    auto *targetRow = new QHBoxLayout(target);
    targetRow->setContentsMargins(15, 0, 10, 0);
    auto *title = new QLabel(translate(QStringLiteral("目标账本")));
    title->setFont(styledFont(this, 14));
    targetRow->addWidget(title);
    targetRow->addStretch(1);
    targetBadgeSlot_ = new QWidget;
    auto *badgeRow = new QHBoxLayout(targetBadgeSlot_);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    targetRow->addWidget(targetBadgeSlot_);
    auto *arrow = new QLabel;
    arrow->setPixmap(
        AppIcons::pixmap(AppIcon::arrowForwardIos, 12, ZyContextExtensions::color54(this), devicePixelRatioF()));
    targetRow->addWidget(arrow);
    // Has to follow the adding of the parts, since a widget joins the row's children when it is
    // put into the layout. The badge is created later, so refreshTargetBook sets the same
    // attribute on it.
    for (QWidget *part : target->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(target);
    targetRow_ = target;
    refreshTargetBook();
    return card;
}

QWidget *ThemeShareResourcePage::buildCoverPreview(const QString &key, const QString &value)
{
    const int height = kCoverStripHeight;
    if (key == QLatin1String("bookCover")) {
        // BookCover draws a book, so a placeholder book with nothing set but its custom icon
        // carries the theme's picture into it. The cover is 80 by 100 pixels.
        BillBookBean placeholder;
        placeholder.customIcon = value;
        BookCoverOptions options;
        options.book = placeholder;
        options.radius = 6;
        options.height = height;
        options.width = height * 0.8;
        auto *cover = new BookCover(options);
        cover->setFixedSize(int(height * 0.8), height);
        return cover;
    }
    const QWidget *shown = window();
    // While the page is not inside a window yet, window() returns the page itself. Its own width
    // is used then, but at least 400, so that a width from before the first layout does not
    // distort the scale.
    const double windowWidth = shown && shown != this ? shown->width() : std::max(width(), 400);
    DemoBase *demo = nullptr;
    if (key == QLatin1String("userCover")) {
        // At the user centre's own proportions: 180 high at full width.
        demo = new UserCenterDemo(value, height / 180.0);
    } else {
        // The accounts head and the saving card at the width they have on
        // a full-width page, three times as wide as high.
        const double scale = height * 3 / std::max(1.0, windowWidth - 16);
        if (key == QLatin1String("cashCover")) {
            demo = new CashDemo(value, cashDemoColorOf(settingsOf(controller_->theme)), false, scale);
        } else {
            demo = new SavingDemo(value, scale);
        }
    }
    // The demo states its own ratio of width to height; the fixed height decides the width from
    // it.
    const int demoWidth = int(std::round(height * demo->aspectRatio()));
    demo->setFixedSize(demoWidth, height);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, demoWidth, height), 6, 6);
    // The mask cuts the whole widget to rounded corners, whatever the demo paints into them.
    demo->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    return demo;
}

// Makes the whole row the control: the mark, the title and the value are display parts that let
// clicks through. value may be null and then leaves the right side empty; otherwise the row takes
// it over through its layout.
QWidget *ThemeShareResourcePage::buildLine(const QString &key, const QString &title, QWidget *value)
{
    auto *row = new ThemeTogglePlace([this, key] { toggleSettingKey(key); });
    row->setAccessibleName(title);
    // The link from the row back to its setting, read by refreshSettings.
    row->setProperty("settingKey", key);
    row->setMinimumHeight(48);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    line->addWidget(new Mark([this, key] { return controller_->selectedSettingKeys.get().contains(key); }, 16));
    auto *label = new ThemeLineTitle(title);
    label->setObjectName(QStringLiteral("lineTitle"));
    label->setFont(styledFont(this, 14));
    line->addWidget(label, 1);
    if (value) {
        // Given here and not in buildLineValue, so a switch, a swatch and a text can all be found
        // by the same name when the line is dimmed.
        value->setObjectName(QStringLiteral("lineValue"));
        line->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Runs last because it reaches the widgets already in the row; a part added after this loop
    // would swallow clicks meant for the row.
    for (QWidget *part : row->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QWidget *ThemeShareResourcePage::buildLineValue(const LineValue &value)
{
    switch (value.kind) {
    case LineValue::Kind::toggle: {
        auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), {},
                                             ZyContextExtensions::switchTrackColor(this), value.on);
        // The switch shows a value and has no handler. Without focus of its own, Tab moves from
        // row to row instead of stopping twice on each switch line.
        toggle->setFocusPolicy(Qt::NoFocus);
        // Read-only, at 0.8 of its size.
        const QSize full = toggle->sizeHint();
        toggle->setFixedSize(int(full.width() * 0.8), int(full.height() * 0.8));
        return toggle;
    }
    case LineValue::Kind::swatch:
        return new ThemeColorSwatch(value.color);
    case LineValue::Kind::text: {
        auto *label = new QLabel(value.text);
        label->setFont(styledFont(this, 13));
        return label;
    }
    case LineValue::Kind::none:
        break;
    }
    return nullptr;
}

// Works on a copy of the set and stores it once at the end, so the cash cover and its colour
// change in one step.
void ThemeShareResourcePage::toggleSettingKey(const QString &key)
{
    QSet<QString> chosen = controller_->selectedSettingKeys.get();
    // Decided once from the tapped key, before anything changes, so the companion key goes the
    // same way. Without it, a set holding "cashColor" but not "cashCover" could lose the one while
    // gaining the other.
    const bool taking = !chosen.contains(key);
    const auto apply = [&](const QString &one) {
        if (taking)
            chosen.insert(one);
        else
            chosen.remove(one);
    };
    apply(key);
    // The accounts' text colour belongs to their cover.
    if (key == QLatin1String("cashCover"))
        apply(QStringLiteral("cashColor"));
    controller_->selectedSettingKeys.set(chosen);
}

QWidget *ThemeShareResourcePage::targetBookRow() const
{
    // Answers from the selection rather than from the widget's visibility, so it is right even
    // before refreshSettings has run. targetRow_ stays null when the theme has no cover entry.
    if (!targetRow_ || !controller_->selectedSettingKeys.get().contains(QStringLiteral("bookCover")))
        return nullptr;
    return targetRow_;
}

void ThemeShareResourcePage::refreshTargetBook()
{
    // There is no slot when the theme carries no cover, as the covers card is not built then.
    if (!targetBadgeSlot_)
        return;
    QLayout *slot = targetBadgeSlot_->layout();
    PageKit::clearLayout(slot);
    auto *badge = new BookForTile(controller_->book());
    // The badge is new on every call, so it has to be made transparent to clicks again, or it
    // would block the row that opens the book chooser.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    slot->addWidget(badge);
}

QString ThemeShareResourcePage::otherSettingsText() const
{
    return translate(controller_->keepOtherSettings.get() ? QStringLiteral("保持当前") : QStringLiteral("重置为默认"));
}

// Brings every changing part of the tab in line with the controller. It can be called at any time
// after building and any number of times, since it sets states from the selection and does not
// flip them.
void ThemeShareResourcePage::refreshSettings()
{
    const QSet<QString> &chosen = controller_->selectedSettingKeys.get();
    const bool book = chosen.contains(QStringLiteral("bookCover"));
    if (targetRow_) {
        // The target book matters for the book cover alone, so the row and its divider come and go
        // with that key. Both are created together, so one null check covers them.
        targetRow_->setVisible(book);
        targetDivider_->setVisible(book);
    }
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor dim = ZyContextExtensions::color54(this);
    for (QWidget *tile : std::as_const(coverTiles_)) {
        auto *label = tile->findChild<QLabel *>(QStringLiteral("coverLabel"));
        // Tiles store no key; the tile's position in coverTiles_ is its position in coverKeysOf.
        // This holds because buildCovers added them in that same order.
        const QString key = coverKeysOf(settingsOf(controller_->theme)).value(int(coverTiles_.indexOf(tile)));
        const bool on = chosen.contains(key);
        QFont font = styledFont(this, 12, on ? QFont::Bold : QFont::Normal);
        // Colour, weight and strike-out change together, so a cover that is left out can be told
        // apart without relying on colour.
        font.setStrikeOut(!on);
        label->setFont(font);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, on ? tint : dim);
        label->setPalette(colors);
        tile->update();
        // The Mark reads the selection while painting and does not hear of changes, so the parts
        // are repainted explicitly.
        for (QWidget *part : tile->findChildren<QWidget *>())
            part->update();
    }
    for (QWidget *row : std::as_const(lineRows_)) {
        const bool on = chosen.contains(row->property("settingKey").toString());
        // ThemeLineTitle has no Q_OBJECT, so it is looked up as a QLabel and cast. The cast is
        // right as long as buildLine gives the name "lineTitle" to no other kind of label.
        auto *title = static_cast<ThemeLineTitle *>(row->findChild<QLabel *>(QStringLiteral("lineTitle")));
        title->setStruck(!on);
        dimLeftOut(title, on);
        if (auto *value = row->findChild<QWidget *>(QStringLiteral("lineValue")))
            dimLeftOut(value, on);
        for (QWidget *part : row->findChildren<QWidget *>())
            part->update();
    }
    if (otherValue_)
        otherValue_->setText(otherSettingsText());
    refreshSettingsBar();
}

QString ThemeShareResourcePage::settingsActionText() const
{
    // Counts keys, not visible rows: taking the cash cover into an empty selection gives 2,
    // because its text colour is in the set as well.
    const qsizetype count = controller_->selectedSettingKeys.get().size();
    // With no key taken, the bar exists just when the other settings are to be reset, so the
    // button names that reset instead of a count.
    if (count == 0)
        return translate(QStringLiteral("重置为默认设置"));
    return translateArgs(QStringLiteral("应用设置（%s）"), {QString::number(count)});
}

ZyBottomActions *ThemeShareResourcePage::settingsActions() const
{
    return settingsActions_;
}

QWidget *ThemeShareResourcePage::settingsHomeButton() const
{
    return settingsHome_.data();
}

// Builds the bar anew on each call instead of changing it, since its text and its home button both
// depend on the state. With nothing to apply, the slot stays empty.
void ThemeShareResourcePage::refreshSettingsBar()
{
    if (!settingsBarSlot_)
        return;
    // No key taken and the other settings kept means applying would change nothing. An empty
    // selection with keepOtherSettings off is still an action, a plain reset.
    const bool nothing = controller_->selectedSettingKeys.get().isEmpty() && controller_->keepOtherSettings.get();
    const bool done = controller_->settingsDone.get();
    // Read before the old bar is deleted, because the QPointer turns null once the button it
    // watches is destroyed. It tells a first appearance from a rebuild.
    const bool hadHome = bool(settingsHome_);
    if (settingsActions_) {
        settingsBarSlot_->layout()->removeWidget(settingsActions_);
        delete settingsActions_;
        // Cleared at once because the early return below would otherwise leave settingsActions()
        // with a dangling pointer.
        settingsActions_ = nullptr;
    }
    if (nothing)
        return;
    ZyBottomActionsOptions options;
    if (done) {
        options.left = buildHomeButton();
        settingsHome_ = options.left;
    }
    settingsActions_ = new ZyBottomActions(
        settingsActionText(),
        [this] {
            QCoro::Task<> applying = applySettingsTap();
            Q_UNUSED(applying);
        },
        options);
    settingsBarSlot_->layout()->addWidget(settingsActions_);
    // The fade belongs to the moment the button first appears. When a key is toggled after a
    // successful apply, the rebuilt bar shows it without fading in again.
    if (done && !hadHome)
        ThemeShareBarParts::fadeIn(settingsHome_, kHomeFadeMs);
}

QCoro::Task<> ThemeShareResourcePage::chooseOtherSettings()
{
    // The page can be closed while the sheet is open. The QPointer is a local of the coroutine, so
    // it can still be asked after the wait, when this may be gone.
    QPointer<ThemeShareResourcePage> self(this);
    const QVariantList items = {
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("保持当前设置"))},
                     {QStringLiteral("value"), 2}},
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("重置为默认设置"))},
                     {QStringLiteral("value"), 1}},
    };
    const std::optional<QVariant> chosen = co_await actionSheet(this, translate(QStringLiteral("其他设置")), items);
    if (!self || !chosen)
        co_return;
    // The numbers match the items' values above. An answer that is neither, such as one that does
    // not convert and gives 0, leaves the setting as it was.
    if (chosen->toInt() == 1)
        controller_->keepOtherSettings.set(false);
    else if (chosen->toInt() == 2)
        controller_->keepOtherSettings.set(true);
}

// Waits for pickBook and drops its result, so a cancelled choice and a made one end the same way
// here.
QCoro::Task<> ThemeShareResourcePage::chooseSettingsBook()
{
    // Another target book does not undo the settings already applied.
    co_await pickBook();
}

QCoro::Task<> ThemeShareResourcePage::applySettingsTap()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<bool> answer
        = co_await confirm(translate(QStringLiteral("提示")), translate(QStringLiteral("确定应用选中的App设置吗？")));
    // Closing the dialog without an answer counts as a no. The page is checked first, since
    // controller_ belongs to it.
    if (!self || !answer.value_or(false))
        co_return;
    const bool done = co_await controller_->applySettings(true);
    // Stores failure as well as success: a failed apply after an earlier good one sets the flag
    // back to false, and refreshSettingsBar then builds the bar without the home button. The page
    // is checked again because applying is another wait.
    if (self)
        controller_->settingsDone.set(done);
}
