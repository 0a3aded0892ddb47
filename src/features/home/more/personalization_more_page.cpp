/*
 * Shows one personalization menu at a time and edits drafts of the profile's settings and of the
 * two font choices, which onSave publishes and applies. An edit changes a draft and calls
 * rebuildRightPane, which passes the font drafts to AppTheme as preview overrides and builds the
 * visible panel again. Coroutines that need the page after a wait hold a QPointer to it and test
 * it first. Two choices act before saving: a language is applied at once, with the drafts carried
 * over to the page built in its place, and a sound is loaded and played when it is picked.
 */
#include "features/home/more/personalization_more_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/app_locale.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/sound_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/home_shell_controller.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kColorDot = 22;

// A hairline between the rows of a card, in the divider colour of the
// theme in force when it paints.
QWidget *personalizationDivider()
{
    auto *line = new PageKit::PaintedPane([](QPainter &painter, const QWidget *pane) {
        painter.fillRect(pane->rect(), ZyCard::themeAt(nullptr).dividerLine);
    });
    line->setFixedHeight(1);
    return line;
}

// A card of rows with hairlines between them.
QWidget *personalizationCard(const QList<QWidget *> &rows)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The line goes before each row but the first, so three rows get two hairlines and a
        // single row gets none.
        if (i > 0)
            column->addWidget(personalizationDivider());
        column->addWidget(rows.at(i));
    }
    return new ZyCard(body);
}

QWidget *tickMark()
{
    auto *tick = new QLabel;
    tick->setObjectName(QStringLiteral("tick"));
    // Colour and pixel ratio are read once, when the tick is made. A new tint shows only after the
    // pane is built again.
    const QColor colour = AppTheme::instance().readableTint().darker(120);
    tick->setPixmap(AppIcons::pixmap(AppIcon::check, 20, colour, tick->devicePixelRatioF()));
    return tick;
}

// The colour dot of the colour rows: the colour in a white ring.
class PersonalizationColorDot : public QWidget
{
public:
    explicit PersonalizationColorDot(const QColor &color)
        : color_(color)
    {
        // The 2 left free on each side of the 22 dot hold the widened white disc and its outline,
        // which would otherwise be cut off at the edge.
        setFixedSize(kColorDot + 4, kColorDot + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // From this box of 22 the white disc grows to 24 and the coloured one shrinks to 18, which
        // leaves a white ring 3 wide.
        const QRectF box(2, 2, kColorDot, kColorDot);
        painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(box.adjusted(-1, -1, 1, 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(box.adjusted(2, 2, -2, -2));
    }

private:
    QColor color_;
};

// A factor as the slider's label shows it: 1.0, 0.65, 1.4.
QString fontScaleText(double scale)
{
    // 1 is written as 1.00 and loses one zero to become 1.0, and 0.65 stays as it is. Only one
    // zero is ever removed, so a decimal always remains.
    QString text = QString::number(scale, 'f', 2);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// The desktop settings a profile without them counts as.
PcSetting persistedPcSetting()
{
    const std::optional<PcSetting> &stored = DataCenter::instance().profile().get().ext_setting.pcSetting;
    // The result is a copy in both cases, so a draft taken from it can be edited without touching
    // the profile.
    return stored ? PcSetting::copy(&*stored) : PcSetting::copy(nullptr);
}

} // namespace

QString personalizationMenuKey(PersonalizationMenu menu)
{
    // personalizationMenuFromKey compares with these strings, and setLanguage passes the language
    // key as a literal, so a changed key has to change there too.
    switch (menu) {
    case PersonalizationMenu::color:
        return QStringLiteral("color");
    case PersonalizationMenu::font:
        return QStringLiteral("font");
    case PersonalizationMenu::appearance:
        return QStringLiteral("appearance");
    case PersonalizationMenu::audio:
        return QStringLiteral("audio");
    case PersonalizationMenu::language:
        return QStringLiteral("language");
    }
    return {};
}

std::optional<PersonalizationMenu> personalizationMenuFromKey(const std::optional<QString> &key)
{
    // A missing or unknown key gives no menu, and the constructor then leaves the current one in
    // place.
    if (!key)
        return std::nullopt;
    // A menu left out of this list can still be shown but cannot be opened by its key.
    for (const PersonalizationMenu menu : {PersonalizationMenu::color, PersonalizationMenu::font,
                                           PersonalizationMenu::appearance, PersonalizationMenu::audio,
                                           PersonalizationMenu::language}) {
        if (personalizationMenuKey(menu) == *key)
            return menu;
    }
    return std::nullopt;
}

QString personalizationMenuTitle(PersonalizationMenu menu)
{
    switch (menu) {
    case PersonalizationMenu::color:
        return translate(QStringLiteral("颜色"));
    case PersonalizationMenu::font:
        return translate(QStringLiteral("字体"));
    case PersonalizationMenu::appearance:
        return translate(QStringLiteral("外观"));
    case PersonalizationMenu::audio:
        return translate(QStringLiteral("音效"));
    case PersonalizationMenu::language:
        return translate(QStringLiteral("语言"));
    }
    return {};
}

namespace FontTiles {

bool isOnDisk(const FontBean &font)
{
    // A font without a family has no file to look for. A family that isSafeFamily refuses also
    // ends here, before any path is looked up on disk.
    if (font.family.isEmpty() || !FontManager::isSafeFamily(font.family))
        return false;
    return QFileInfo::exists(font.localPath());
}

bool isTicked(const FontBean &font, const QString &selected)
{
    // Any selection that starts with custom ticks the custom row, whatever family that row carries
    // at the moment. Other rows need an exact match.
    return (selected.startsWith(QStringLiteral("custom")) && font.isCustom()) || selected == font.family;
}

FontTileTrailing trailing(const FontBean &font, const QString &selected)
{
    // The order of these tests decides what a row shows. A ticked font shows its tick even while
    // it downloads, and custom fonts and the one without a family never offer an installation.
    if (isTicked(font, selected))
        return {FontTileTrailing::Kind::tick, {}};
    if (font.isCustom() || font.family.isEmpty())
        return {};
    // Asked before the disk, so a file that already exists during the download does not hide the
    // percentage. The value is rounded down: a progress of 0.999 shows 99, and 100 appears only at
    // 1.
    if (font.downloading)
        return {FontTileTrailing::Kind::progress,
                translate(QStringLiteral("安装中 %s%")).replace(QStringLiteral("%s"),
                                                              QString::number(int(std::floor(font.progress * 100))))};
    if (isOnDisk(font))
        return {};
    return {FontTileTrailing::Kind::install, translate(QStringLiteral("安装"))};
}

bool isTappable(const FontBean &font, const QString &selected)
{
    // An online font that is not on disk takes no tap on its row; it has to be installed with its
    // button first.
    return isTicked(font, selected) || font.family.isEmpty() || font.isCustom() || isOnDisk(font);
}

bool showsArrow(const FontBean &font)
{
    return font.isCustom() && font.family != QStringLiteral("custom") && !isOnDisk(font);
}

} // namespace FontTiles

namespace {

// The edits of a page that a change of language builds again: the window is
// rebuilt in the new language while the page is open, and the page built in
// its place takes them up rather than starting again from the profile.
struct CarriedEdits
{
    AppSetting appSetting;
    PcSetting pcSetting;
    QString font;
    QString numFont;
};
// Holds a value only while setLanguage applies the locale: filled just before, emptied by the page
// that takes it, and reset afterwards. A page opened later therefore starts from the profile.
std::optional<CarriedEdits> g_carriedEdits;

} // namespace

PersonalizationMorePage::PersonalizationMorePage(std::optional<QString> initialMenuKey,
                                                 Observable<PersonalizationMenu> &menu,
                                                 std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , menu_(&menu)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("personalizationMorePage"));
    const ProfileBean &profile = DataCenter::instance().profile().get();
    // The drafts are copies, so edits stay on this page until onSave publishes them.
    appSettingDraft_ = AppSetting::copy(profile.app_setting);
    pcSettingDraft_ = persistedPcSetting();
    FontManager &fonts = FontManager::instance();
    // Not waited for: the lists fill in as their answers come.
    QCoro::Task<> loadingFonts = fonts.loadFonts();
    QCoro::Task<> loadingNumFonts = fonts.loadNumFonts();
    Q_UNUSED(loadingFonts);
    Q_UNUSED(loadingNumFonts);
    // The font choices come from FontManager, not from the profile, and onSave writes them back
    // there.
    fontChoice_ = fonts.font();
    numFontChoice_ = fonts.numFont();
    // The exchange reads the carried edits and empties the global in one step, so no second page
    // can take them. It has to follow the lines above, whose values it replaces.
    if (std::optional<CarriedEdits> carried = std::exchange(g_carriedEdits, std::nullopt)) {
        appSettingDraft_ = std::move(carried->appSetting);
        pcSettingDraft_ = std::move(carried->pcSetting);
        fontChoice_ = carried->font;
        numFontChoice_ = carried->numFont;
    }
    // Set before the page listens to the menu, because a rebuild needs column_, which does not
    // exist yet. The call at the end of the constructor builds the first panel.
    if (const std::optional<PersonalizationMenu> initial = personalizationMenuFromKey(initialMenuKey))
        menu.set(*initial);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 0, 0, 0);
    pane_ = new QWidget(this);
    outer->addWidget(pane_);
    column_ = new QVBoxLayout(pane_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    menu.listen(this, [this](PersonalizationMenu) { rebuildRightPane(); });
    auto redrawLists = [this](const QList<FontBean> &) {
        // The lists can arrive at any time, but only the font panel shows them, so the other
        // panels are left as they are.
        if (menu_ && menu_->get() == PersonalizationMenu::font)
            rebuildRightPane();
    };
    fonts.onlineFonts().listen(this, redrawLists);
    fonts.onlineNumFonts().listen(this, redrawLists);
    rebuildRightPane();
}

PersonalizationMorePage::~PersonalizationMorePage()
{
    // AppTheme outlives the page. Without this, font choices that were never saved would stay set
    // as its preview.
    AppTheme &theme = AppTheme::instance();
    theme.previewFontFamily.reset();
    theme.previewNumberFontFamily.reset();
    theme.previewNumFont.reset();
}

void PersonalizationMorePage::syncPreviewFontOverrides()
{
    AppTheme &theme = AppTheme::instance();
    FontManager &fonts = FontManager::instance();
    // The choices are names as FontManager stores them; registeredFamily turns each into the
    // family name that a QFont can use. All three overrides come from the drafts, not from the
    // saved settings.
    theme.previewFontFamily = fonts.registeredFamily(fontChoice_);
    theme.previewNumberFontFamily = fonts.registeredFamily(numFontChoice_);
    theme.previewNumFont = appSettingDraft_.numFont;
}

void PersonalizationMorePage::rebuildRightPane()
{
    // The overrides are set first, so that whatever is built below already finds the drafts in
    // AppTheme.
    syncPreviewFontOverrides();
    // The top bar goes together with the panel, so no pointer to a widget of the pane may be kept
    // across a rebuild.
    PageKit::clearLayout(column_);
    column_->addWidget(buildTopBar());
    column_->addWidget(buildContentByMenu(), 1);
}

QWidget *PersonalizationMorePage::buildTopBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("personalizationTopBar"));
    bar->setFixedHeight(kTopBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 5, 0);
    auto *close = new ZyIconButton(AppIcon::close, [this] {
        if (onClose_)
            onClose_();
    });
    close->setObjectName(QStringLiteral("personalizationClose"));
    close->setToolTip(translate(QStringLiteral("关闭")));
    row->addWidget(close);
    row->addStretch(1);
    QPointer<PersonalizationMorePage> self(this);
    auto *reset = new ZyIconButton(AppIcon::restore, [self] {
        if (self) {
            // The coroutine starts at once and goes on after this handler returns; giving up the
            // task object does not stop it. The same holds for the other tasks here that are
            // stored and marked unused.
            QCoro::Task<> resetting = self->onReset();
            Q_UNUSED(resetting);
        }
    });
    reset->setObjectName(QStringLiteral("personalizationReset"));
    reset->setToolTip(translate(QStringLiteral("重置")));
    row->addWidget(reset);
    auto *save = new ZyIconButton(AppIcon::done, [self] {
        if (self) {
            QCoro::Task<bool> saving = self->onSave();
            Q_UNUSED(saving);
        }
    });
    save->setObjectName(QStringLiteral("personalizationSave"));
    save->setToolTip(translate(QStringLiteral("保存")));
    row->addWidget(save);
    return bar;
}

QWidget *PersonalizationMorePage::buildContentByMenu()
{
    QWidget *content = nullptr;
    // Without a menu to ask, the colour panel is shown.
    switch (menu_ ? menu_->get() : PersonalizationMenu::color) {
    case PersonalizationMenu::color:
        content = buildColorPanel();
        break;
    case PersonalizationMenu::font:
        content = buildFontPanel();
        break;
    case PersonalizationMenu::appearance:
        content = buildAppearancePanel();
        break;
    case PersonalizationMenu::audio:
        content = buildAudioPanel();
        break;
    case PersonalizationMenu::language:
        content = buildLanguagePanel();
        break;
    }
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 8, 16);
    column->addWidget(content);
    // Takes the spare height, so a short panel stays at the top of the scroll area.
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(holder);
    scroll->setObjectName(QStringLiteral("personalizationContent"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// ---- edits ----

void PersonalizationMorePage::setTintColor(const QColor &color)
{
    // Only the draft changes here. The profile and the theme colour follow in onSave.
    appSettingDraft_.tintColor = color;
    rebuildRightPane();
}

void PersonalizationMorePage::setIncomeColor(const QColor &color)
{
    appSettingDraft_.incomeColor = color;
    rebuildRightPane();
}

void PersonalizationMorePage::setPayoutColor(const QColor &color)
{
    appSettingDraft_.payoutColor = color;
    rebuildRightPane();
}

void PersonalizationMorePage::setThemeMode(ThemeMode mode)
{
    appSettingDraft_.themeMode = mode;
    rebuildRightPane();
}

void PersonalizationMorePage::setIncomeColorInDark(bool on)
{
    appSettingDraft_.incomeColorInDark = on;
    rebuildRightPane();
}

void PersonalizationMorePage::setNumFont(bool on)
{
    appSettingDraft_.numFont = on;
    rebuildRightPane();
}

void PersonalizationMorePage::setFontScale(double scale)
{
    // A factor on the normal size, where 1 leaves it unchanged. The slider offers 0.6 to 1.4.
    pcSettingDraft_.fontScale = scale;
    rebuildRightPane();
}

void PersonalizationMorePage::setFontChoice(const QString &name)
{
    fontChoice_ = name;
    rebuildRightPane();
}

void PersonalizationMorePage::setNumFontChoice(const QString &name)
{
    numFontChoice_ = name;
    rebuildRightPane();
}

void PersonalizationMorePage::setLanguage(const std::optional<QString> &language)
{
    // The draft has to hold the new language before it is copied into the carried edits below, or
    // the new page would tick the old one.
    appSettingDraft_.language = language;
    // The window is built again in the new language, this page with it: the
    // settings open the language menu again and the new page goes on with
    // these edits. Nothing is left over when no page took them.
    g_carriedEdits = CarriedEdits {appSettingDraft_, pcSettingDraft_, fontChoice_, numFontChoice_};
    if (HomeShellController *shell = HomeShellController::find())
        shell->pendingPersonalizationMenuKey.set(QStringLiteral("language"));
    // applyLocale can destroy this page while the call is still running, so no member may be used
    // after it without this check.
    const QPointer<PersonalizationMorePage> self(this);
    applyLocale(AppLocale::fromLanguage(language.value_or(QString())));
    g_carriedEdits.reset();
    // When the page has survived the change, it moves the tick to the chosen language itself.
    if (self)
        rebuildRightPane();
}

QCoro::Task<> PersonalizationMorePage::chooseSound(QString key)
{
    QPointer<PersonalizationMorePage> self(this);
    // A tap on the sound already chosen skips the loading and just plays it again. A draft without
    // a sound compares as an empty key, the key of the row for no sound.
    if (key != pcSettingDraft_.audio.value_or(QString())) {
        co_await SoundManager::instance().loadSound(key);
        // The page may have been closed while the sound was loading; then there is no draft left
        // to change and nothing is played.
        if (!self)
            co_return;
        // An empty key is stored as no value, so the draft has a single form for no sound.
        pcSettingDraft_.audio = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
        rebuildRightPane();
    }
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// ---- colour panel ----

QCoro::Task<> PersonalizationMorePage::pickColor(int field)
{
    // The field is the row's index in buildColorPanel: 0 is the tint, 1 the income colour and any
    // other value the payout colour.
    QPointer<PersonalizationMorePage> self(this);
    const QColor current = field == 0 ? appSettingDraft_.tintColor
        : field == 1                  ? appSettingDraft_.incomeColor
                                      : appSettingDraft_.payoutColor;
    const QRgb fallback = field == 0 ? AppSetting::kDefaultTint
        : field == 1                 ? AppSetting::kDefaultIncome
                                     : AppSetting::kDefaultPayout;
    // Shared by the sheet's callback for the default colour and by the result below. Both can come
    // after the page has gone, so the pointer is tested inside.
    auto apply = [self, field](const QColor &color) {
        if (!self)
            return;
        if (field == 0)
            self->setTintColor(color);
        else if (field == 1)
            self->setIncomeColor(color);
        else
            self->setPayoutColor(color);
    };
    const std::optional<QColor> picked = co_await ColorPickerSheet::show(
        this, current, [apply, fallback] { apply(QColor::fromRgba(fallback)); }, false, true);
    // No value means that no colour was picked, and the draft stays as it was.
    if (picked)
        apply(*picked);
}

QWidget *PersonalizationMorePage::buildColorPanel()
{
    QList<QWidget *> rows;
    // The order must match the numbers pickColor expects, since the loop index below is handed to
    // it as the field.
    const struct
    {
        const char16_t *title;
        QColor color;
    } fields[] = {{u"主题色", appSettingDraft_.tintColor},
                  {u"收入颜色", appSettingDraft_.incomeColor},
                  {u"支出颜色", appSettingDraft_.payoutColor}};
    QPointer<PersonalizationMorePage> self(this);
    for (int i = 0; i < 3; ++i) {
        MyListTileOptions tile;
        tile.title = translate(QString::fromUtf16(fields[i].title));
        tile.trailing = new PersonalizationColorDot(fields[i].color);
        tile.showArrow = true;
        // The index is captured by value, because the loop has ended long before a row is tapped.
        tile.onTap = [self, i] {
            if (self) {
                QCoro::Task<> picking = self->pickColor(i);
                Q_UNUSED(picking);
            }
        };
        auto *row = new MyListTile(tile);
        row->setObjectName(QStringLiteral("colorRow%1").arg(i));
        rows.append(row);
    }
    return personalizationCard(rows);
}

// ---- appearance, sound and language ----

QWidget *PersonalizationMorePage::buildAppearancePanel()
{
    // The handlers below capture this value. It cannot go stale, because setThemeMode builds the
    // pane again with each change.
    const ThemeMode mode = appSettingDraft_.themeMode;
    const QColor track = AppTheme::instance().tintColor();
    QList<QWidget *> rows;
    MyListTileOptions follow;
    follow.title = translate(QStringLiteral("跟随系统"));
    follow.subtitle = translate(QStringLiteral("开启后，将跟随系统打开或关闭深色模式"));
    // Off always lands on light, whatever the system shows.
    follow.trailing = new ZyCupertinoSwitch(
        track, [this, mode](bool) { setThemeMode(mode == ThemeMode::system ? ThemeMode::light : ThemeMode::system); },
        std::nullopt, mode == ThemeMode::system);
    follow.trailing->setObjectName(QStringLiteral("followSystemSwitch"));
    rows.append(new MyListTile(follow));
    // The income colour switch matters only where dark mode can show: when following the system or
    // in dark mode. In light mode the row is absent and the draft keeps its value.
    if (mode == ThemeMode::system || mode == ThemeMode::dark) {
        MyListTileOptions colours;
        colours.title = translate(QStringLiteral("收支颜色"));
        colours.subtitle = translate(QStringLiteral("打开时在深色模式下也使用收支颜色，关闭时显示白色"));
        colours.trailing = new ZyCupertinoSwitch(
            track, [this](bool on) { setIncomeColorInDark(on); }, std::nullopt, appSettingDraft_.incomeColorInDark);
        colours.trailing->setObjectName(QStringLiteral("incomeColorInDarkSwitch"));
        rows.append(new MyListTile(colours));
    }
    // The two fixed modes are offered only while the system is not followed. Switching the follow
    // row off lands on light, so these rows then appear with the tick on light.
    if (mode != ThemeMode::system) {
        for (const auto &[title, value] : {std::pair {u"浅色模式", ThemeMode::light}, std::pair {u"深色模式", ThemeMode::dark}}) {
            MyListTileOptions row;
            row.title = translate(QString::fromUtf16(title));
            if (mode == value)
                row.trailing = tickMark();
            // A plain copy for the lambda, as capturing a structured binding is not accepted by
            // every compiler.
            const ThemeMode chosen = value;
            row.onTap = [this, chosen] { setThemeMode(chosen); };
            auto *tile = new MyListTile(row);
            tile->setObjectName(value == ThemeMode::light ? QStringLiteral("lightRow") : QStringLiteral("darkRow"));
            rows.append(tile);
        }
    }
    return personalizationCard(rows);
}

QWidget *PersonalizationMorePage::buildAudioPanel()
{
    // The first row has an empty key and means no sound. The manager's sounds follow in their own
    // order.
    QList<std::pair<QString, QString>> sounds {{QString(), translate(QStringLiteral("无"))}};
    for (const AudioBean &sound : SoundManager::instance().sounds())
        sounds.append({sound.key, translate(sound.title)});
    const QString current = pcSettingDraft_.audio.value_or(QString());
    QList<QWidget *> rows;
    QPointer<PersonalizationMorePage> self(this);
    for (const auto &[key, title] : sounds) {
        MyListTileOptions row;
        row.title = title;
        if (key == current)
            row.trailing = tickMark();
        // chooseSound plays the picked sound itself, so the row is told not to add one of its own.
        row.playSound = false;
        const QString chosen = key;
        row.onTap = [self, chosen] {
            if (self) {
                QCoro::Task<> choosing = self->chooseSound(chosen);
                Q_UNUSED(choosing);
            }
        };
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("soundRow_") + key);
        rows.append(tile);
    }
    return personalizationCard(rows);
}

QWidget *PersonalizationMorePage::buildLanguagePanel()
{
    QList<QWidget *> rows;
    // No value means that the system's language is followed, and the tick then goes to the first
    // row.
    const std::optional<QString> current = appSettingDraft_.language;
    MyListTileOptions follow;
    follow.title = translate(QStringLiteral("跟随系统"));
    if (!current)
        follow.trailing = tickMark();
    follow.onTap = [this] { setLanguage(std::nullopt); };
    rows.append(new MyListTile(follow));
    // The names are written in their own languages and not translated, so each can be recognised
    // whatever language is in force.
    const std::pair<const char *, QString> languages[] = {{"zh_CN", QStringLiteral("简体中文")},
                                                          {"zh_TW", QStringLiteral("繁體中文")},
                                                          {"ko_KR", QStringLiteral("한국어")},
                                                          {"en_US", QStringLiteral("English")}};
    for (const auto &[code, title] : languages) {
        MyListTileOptions row;
        row.title = title;
        const QString language = QString::fromLatin1(code);
        // An empty optional never equals a language, so no row here is ticked while the system is
        // followed.
        if (current == language)
            row.trailing = tickMark();
        row.onTap = [this, language] { setLanguage(language); };
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("languageRow_") + language);
        rows.append(tile);
    }
    return personalizationCard(rows);
}

// ---- font panel ----

QWidget *PersonalizationMorePage::buildFontPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    // The titles over the preview and the font lists, 8, 10, 0, 4 inside
    // their place.
    const PageKit::TextLook titleLook {.size = 12, .weight = QFont::DemiBold, .color = [](const QWidget *) {
                                           return ZyContextExtensions::color54(nullptr);
                                       }};
    QLabel *previewTitle = PageKit::text(translate(QStringLiteral("预览")), titleLook);
    previewTitle->setContentsMargins(8, 10, 0, 4);
    column->addWidget(previewTitle);
    column->addWidget(buildFontPreviewBlock());
    QLabel *fontsTitle = PageKit::text(translate(QStringLiteral("字体")), titleLook);
    fontsTitle->setContentsMargins(8, 10, 0, 4);
    column->addWidget(fontsTitle);
    column->addWidget(buildFontList(false));
    // The number fonts are listed only while the draft uses one. Switching them off hides the list
    // but keeps numFontChoice_ for when they are switched on again.
    if (appSettingDraft_.numFont) {
        QLabel *numberFontsTitle = PageKit::text(translate(QStringLiteral("金融字体")), titleLook);
        numberFontsTitle->setContentsMargins(8, 10, 0, 4);
        column->addWidget(numberFontsTitle);
        column->addWidget(buildFontList(true));
    }
    column->addSpacing(8);
    column->addWidget(buildFontAmountSettingsCard());
    return panel;
}

QWidget *PersonalizationMorePage::buildFontPreviewBlock()
{
    FontManager &fonts = FontManager::instance();
    // A sample bill that exists only here.
    BillBean sample;
    sample.tid = 1;
    sample.amount = 8888.88;
    sample.billTime = Clock::now();
    sample.bid = 1;
    sample.remark = translate(QStringLiteral("字体预览：金额与文字会按这里的样子显示"));
    // Starts from the user's own card options and then fixes grouping, book and total for the
    // preview, so the sample is laid out the same way for every profile.
    NormalBillCardOptions options = NormalBillCardOptions::fromProfile();
    options.group = GroupUnit::day;
    options.bookEnable = true;
    options.totalEnable = false;
    QFont amount = font();
    // Amounts follow one of three rules: the chosen number font, the built-in one when none is
    // chosen, or the text font when number fonts are off.
    if (appSettingDraft_.numFont) {
        const QString family = numFontChoice_.isEmpty()
            ? fonts.registeredFamily(QString::fromLatin1(FontManager::kBuiltInNumberFont))
            : fonts.registeredFamily(numFontChoice_);
        // An empty name from the manager leaves the page's own font in place.
        if (!family.isEmpty())
            amount.setFamily(family);
    } else if (!fontChoice_.isEmpty()) {
        amount.setFamily(fonts.registeredFamily(fontChoice_));
    }
    // The draft's factor is applied to amounts here and to text below, so both grow together: 10
    // points at 1.4 become 14.
    amount.setPointSizeF(amount.pointSizeF() * pcSettingDraft_.fontScale);
    options.numStyle = amount;
    auto *rows = new BillRowsView(options);
    rows->setObjectName(QStringLiteral("fontPreview"));
    QFont text = rows->font();
    if (!fontChoice_.isEmpty())
        text.setFamily(fonts.registeredFamily(fontChoice_));
    text.setPointSizeF(text.pointSizeF() * pcSettingDraft_.fontScale);
    rows->setFont(text);
    rows->setBills({sample});
    return new ZyCard(rows);
}

QWidget *PersonalizationMorePage::buildFontList(bool isNumFont)
{
    FontManager &fonts = FontManager::instance();
    // Both lists have the same frame: the default font first, then the online fonts as far as they
    // have arrived, and the custom font last.
    QList<FontBean> list {FontBean::def()};
    list += isNumFont ? fonts.onlineNumFonts().get() : fonts.onlineFonts().get();
    list.append(isNumFont ? fonts.lastCustomNumFont() : fonts.lastCustomFont());
    // The draft decides the tick, so a tapped font is marked before anything is saved.
    const QString selected = isNumFont ? numFontChoice_ : fontChoice_;
    QList<QWidget *> rows;
    QPointer<PersonalizationMorePage> self(this);
    for (const FontBean &font : list) {
        MyListTileOptions row;
        row.title = translate(font.title);
        const FontTileTrailing trailing = FontTiles::trailing(font, selected);
        switch (trailing.kind) {
        case FontTileTrailing::Kind::tick:
            row.trailing = tickMark();
            break;
        case FontTileTrailing::Kind::progress: {
            auto *progress = new QLabel(trailing.text);
            PageKit::style(progress, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
            row.trailing = progress;
            break;
        }
        case FontTileTrailing::Kind::install: {
            auto *label = new QLabel(trailing.text);
            PageKit::style(label, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
            label->setContentsMargins(12, 0, 12, 0);
            label->setMinimumSize(30, 30);
            label->setAlignment(Qt::AlignCenter);
            const QColor accent = AppTheme::instance().readableTint();
            // An alpha of 51 out of 255 gives the tint at one fifth strength, and the radius of 15
            // is half the minimum height of 30, which rounds the ends fully.
            label->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,51);border-radius:15px;")
                                     .arg(accent.darker(120).name())
                                     .arg(accent.red())
                                     .arg(accent.green())
                                     .arg(accent.blue()));
            // The row of a font that still has to be installed takes no tap, so this button is its
            // only control. The lambda keeps its own copy of the font, because the list ends with
            // this method.
            auto *button = new ZyTextButton(label, [self, font] {
                if (self) {
                    QCoro::Task<> installing = self->installFont(font);
                    Q_UNUSED(installing);
                }
            });
            button->setObjectName(QStringLiteral("install_") + font.family);
            row.trailing = button;
            break;
        }
        case FontTileTrailing::Kind::none:
            break;
        }
        row.showArrow = FontTiles::showsArrow(font);
        if (FontTiles::isTappable(font, selected)) {
            row.onTap = [self, font, isNumFont] {
                if (self) {
                    QCoro::Task<> tapping = self->tapFontRow(font, isNumFont);
                    Q_UNUSED(tapping);
                }
            };
        }
        // A long press on the custom row always opens the choice of a file, while a tap takes the
        // last custom font again when its file is on disk.
        if (font.isCustom()) {
            row.onLongPress = [self, isNumFont] {
                if (!self)
                    return;
                // The page and the flag are parameters, not captures: a coroutine keeps its
                // parameters in its own frame, while this lambda object is gone as soon as the
                // handler returns.
                auto pick = [](QPointer<PersonalizationMorePage> page, bool numbers) -> QCoro::Task<> {
                    const std::optional<FontBean> picked = co_await FontManager::instance().customFont(numbers);
                    if (page && picked)
                        numbers ? page->setNumFontChoice(picked->family) : page->setFontChoice(picked->family);
                };
                QCoro::Task<> picking = pick(self, isNumFont);
                Q_UNUSED(picking);
            };
        }
        auto *tile = new MyListTile(row);
        // Both lists can be on the page at once and may hold the same family, so the prefix tells
        // their rows apart.
        tile->setObjectName((isNumFont ? QStringLiteral("numFontRow_") : QStringLiteral("fontRow_")) + font.family);
        rows.append(tile);
    }
    auto *card = personalizationCard(rows);
    card->setObjectName(isNumFont ? QStringLiteral("numFontList") : QStringLiteral("fontList"));
    return card;
}

QCoro::Task<> PersonalizationMorePage::installFont(FontBean font)
{
    // The font is passed by value because the download outlasts the handler that started it. The
    // page is not used after the wait, so no pointer to it is held.
    try {
        co_await FontManager::instance().downloadFont(font);
    } catch (const AppException &error) {
        // The manager has cleared the row's mark: it offers "安装" again.
        logError(QStringLiteral("font download"), error);
        showToast(translate(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<> PersonalizationMorePage::tapFontRow(FontBean font, bool isNumFont)
{
    QPointer<PersonalizationMorePage> self(this);
    const QString selected = isNumFont ? numFontChoice_ : fontChoice_;
    // Asked again, because the selection or the file on disk may have changed since the row was
    // built.
    if (!FontTiles::isTappable(font, selected))
        co_return;
    FontManager &fonts = FontManager::instance();
    auto choose = [self, isNumFont](const QString &name) {
        if (self)
            isNumFont ? self->setNumFontChoice(name) : self->setFontChoice(name);
    };
    if (font.isCustom()) {
        // The row may hold an older custom font, so the manager is asked for the latest one. If
        // its file is on disk it is chosen without asking the user.
        const FontBean last = isNumFont ? fonts.lastCustomNumFont() : fonts.lastCustomFont();
        if (FontTiles::isOnDisk(last)) {
            choose(last.family);
            co_return;
        }
        const std::optional<FontBean> picked = co_await fonts.customFont(isNumFont);
        // No value means that no file was picked, and the choice stays as it was.
        if (picked)
            choose(picked->family);
        co_return;
    }
    // A font becomes the choice only once it has loaded; a failure leaves the current one ticked.
    if (fonts.loadFont(font))
        choose(font.family);
}

QWidget *PersonalizationMorePage::buildFontAmountSettingsCard()
{
    // Taken from the draft, so the switch and the slider already show a tint that has not been
    // saved.
    const QColor tint = appSettingDraft_.tintColor;
    MyListTileOptions numFont;
    numFont.title = translate(QStringLiteral("金额字体"));
    numFont.subtitle = translate(QStringLiteral("关闭后将使用系统字体显示金额"));
    numFont.trailing = new ZyCupertinoSwitch(tint, [this](bool on) { setNumFont(on); }, std::nullopt,
                                             appSettingDraft_.numFont);
    numFont.trailing->setObjectName(QStringLiteral("numFontSwitch"));

    auto *sizeRow = new QWidget;
    auto *row = new QHBoxLayout(sizeRow);
    row->setContentsMargins(10, 6, 10, 6);
    auto *title = new QLabel(translate(QStringLiteral("字体大小")));
    row->addWidget(title);
    row->addSpacing(16);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("fontScaleSlider"));
    // The slider counts in hundredths of the factor, so 60 to 140 stands for 0.6 to 1.4, in 16
    // steps of 5.
    slider->setRange(60, 140);
    slider->setSingleStep(5);
    slider->setPageStep(5);
    slider->setTickInterval(5);
    // Rounded, not cut off: 1.15 times 100 comes out just below 115 in floating point and would
    // otherwise give 114. The value is set before the signal is connected, so it does not count as
    // an edit.
    slider->setValue(int(std::lround(pcSettingDraft_.fontScale * 100)));
    slider->setFocusPolicy(Qt::StrongFocus);
    const QColor inactive = ZyCard::themeAt(nullptr).schemePrimary;
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:4px;border-radius:2px;"
                                         "background:rgba(%1,%2,%3,55);}"
                                         "QSlider::sub-page:horizontal{background:%4;border-radius:2px;}"
                                         "QSlider::handle:horizontal{background:%4;width:16px;height:16px;"
                                         "margin:-6px 0;border-radius:8px;}")
                              .arg(inactive.red())
                              .arg(inactive.green())
                              .arg(inactive.blue())
                              .arg(tint.name()));
    auto *value = new QLabel(fontScaleText(pcSettingDraft_.fontScale) + translate(QStringLiteral("倍")));
    value->setObjectName(QStringLiteral("fontScaleValue"));
    // Values between the 16 divisions snap to the nearest one.
    connect(slider, &QSlider::valueChanged, this, [this, slider](int raw) {
        // A raw 83 is 16.6 steps, rounds to 17 and gives 85; a raw 82 gives 80.
        const int snapped = int(std::lround(raw / 5.0)) * 5;
        if (snapped != raw) {
            // Setting the snapped value emits the signal again, and that inner call passes the
            // test and applies the scale. Returning here keeps the edit from being made twice.
            slider->setValue(snapped);
            return;
        }
        // Applied after the slider's own event ends, since the rebuild replaces it.
        QTimer::singleShot(0, this, [this, snapped] { setFontScale(snapped / 100.0); });
    });
    row->addWidget(slider, 1);
    row->addWidget(value);
    return personalizationCard({new MyListTile(numFont), sizeRow});
}

// ---- save and reset ----

QColor PersonalizationMorePage::effectiveAppThemeColor() const
{
    // A real book with a colour of its own wins over the profile's tint. A book without an id
    // counts as 0 and so as no real book.
    const BillBookBean book = BookManager::instance().bookOf(DataCenter::instance().currentBookId().get());
    if (book.bid.value_or(0) > 0 && book.foreColor)
        return *book.foreColor;
    return DataCenter::instance().profile().get().app_setting.tintColor;
}

bool PersonalizationMorePage::appSettingDraftDiffersFromPersisted() const
{
    // Compared in serialised form, so a difference in any field that toJson writes counts as an
    // edit.
    return appSettingDraft_.toJson().dump() != DataCenter::instance().profile().get().app_setting.toJson().dump();
}

bool PersonalizationMorePage::pcSettingDraftDiffersFromPersisted() const
{
    // A profile without desktop settings is compared as the defaults, so an untouched draft does
    // not count as an edit there.
    return !(pcSettingDraft_ == persistedPcSetting());
}

QCoro::Task<bool> PersonalizationMorePage::onSave()
{
    QPointer<PersonalizationMorePage> self(this);
    DataCenter &center = DataCenter::instance();
    // Both answers are taken before the profile is published below, since afterwards the drafts
    // would equal it.
    const bool appDiffers = appSettingDraftDiffersFromPersisted();
    const bool pcDiffers = pcSettingDraftDiffersFromPersisted();
    bool colorChanged = false;
    bool ownColors = false;
    // With no difference the server is not asked, but the locale, fonts and theme below are still
    // applied, as a font choice alone does not show in either test.
    if (appDiffers || pcDiffers) {
        LoadingGuard loading;
        // A save the server refuses changes nothing here: the profile as it
        // was is published again and the book keeps its colour.
        const ProfileBean previous = center.profile().get();
        // Set only when a book really loses a colour, and written only after the server has
        // accepted the profile.
        std::optional<BillBookBean> clearedBook;
        ProfileBean profile = previous;
        if (appDiffers) {
            // A book's own colour outranks the tint, so a new tint would not show on the current
            // book unless that colour were removed.
            if (appSettingDraft_.tintColor != profile.app_setting.tintColor) {
                BookManager &books = BookManager::instance();
                const QList<BillBookBean> all = books.allBooks();
                std::optional<BillBookBean> cleared;
                // A single book is taken directly. With several, the current one is cleared if its
                // id is above 0; otherwise none is.
                if (all.size() == 1) {
                    cleared = all.first();
                } else {
                    const BillBookBean current = books.bookOf(center.currentBookId().get());
                    if (current.bid.value_or(0) > 0)
                        cleared = current;
                }
                if (cleared && cleared->foreColor) {
                    cleared->foreColor.reset();
                    clearedBook = cleared;
                }
                // The cache follows the write only later: the cleared book counts as cleared.
                for (const BillBookBean &book : all) {
                    if (cleared && book.bid == cleared->bid)
                        continue;
                    // Any other book with a colour keeps it, and the user is told so at the end.
                    // With the current book and a second one both coloured, the first is cleared
                    // and the second brings up the tip.
                    ownColors = ownColors || book.foreColor.has_value();
                }
                colorChanged = true;
            }
            profile.app_setting = AppSetting::copy(appSettingDraft_);
        }
        if (pcDiffers)
            profile.ext_setting.pcSetting = PcSetting::copy(&pcSettingDraft_);
        // Publishing stores it on this device and switches the theme mode.
        center.profile().set(profile);
        const bool synced = co_await center.profileSync().syncProfile(false);
        // Hidden now and not at the end of the block, so that the loading display is gone before a
        // message appears.
        loading.hide();
        if (!synced) {
            // The drafts are left alone, so the edits are still on the page for another try.
            center.profile().set(previous);
            showToast(translate(QStringLiteral("保存失败，请重试")));
            co_return false;
        }
        // Stands before the check of the page, so the book loses its colour even if the page was
        // closed during the wait.
        if (clearedBook)
            BookManager::instance().updateBillBook(*clearedBook);
        if (!self)
            co_return true;
        // The drafts are taken again from the profile as published, so the next save compares with
        // what was really stored.
        if (appDiffers)
            appSettingDraft_ = AppSetting::copy(center.profile().get().app_setting);
        if (pcDiffers)
            pcSettingDraft_ = persistedPcSetting();
    }
    const ProfileBean &saved = center.profile().get();
    applyLocale(AppLocale::fromLanguage(saved.app_setting.language.value_or(QString())));

    FontManager &fonts = FontManager::instance();
    if (self) {
        // Only a changed choice is handed to the manager.
        if (fontChoice_ != fonts.font())
            fonts.setFont(fontChoice_);
        if (numFontChoice_ != fonts.numFont())
            fonts.setNumFont(numFontChoice_);
        // Read back, so the drafts hold what the manager has kept.
        fontChoice_ = fonts.font();
        numFontChoice_ = fonts.numFont();
    }

    AppTheme &theme = AppTheme::instance();
    // After a change of tint the saved colour is used directly, because the book cache may still
    // hold the colour that was just cleared. Otherwise the current book's own colour comes first.
    theme.changeThemeColor(colorChanged ? saved.app_setting.tintColor : effectiveAppThemeColor());
    // The whole application is built again with the new theme and fonts.
    theme.refreshThemeForAppSettingMode();

    // Shown last, once everything is applied, because the user may leave the dialog open for any
    // length of time.
    if (ownColors) {
        TipDialogOptions options;
        co_await showTipDialog(translate(QStringLiteral("提示")),
                               translate(QStringLiteral(
                                   "账本主题色优先级高，已设置的账本不受个性化主题色调整影响。请至[账本管理-点击账本-账本主题色]中重置或者调整。")),
                               options);
    }
    fonts.clearCachedCustomFont();
    // Tested again, since both the rebuild of the application and the wait for the dialog can have
    // ended the page.
    if (self)
        self->rebuildRightPane();
    co_return true;
}

QCoro::Task<> PersonalizationMorePage::onReset()
{
    QPointer<PersonalizationMorePage> self(this);
    const bool confirmed = co_await ImportantReminderDialog::show(
        translate(QStringLiteral("是否确认重置所有的个性化设置为默认值，包括桌面图标、字体、音效等。该操作不可撤销！")),
        translate(QStringLiteral("确认重置全部个性化设置")), translate(QStringLiteral("确认重置全部个性化设置")));
    // A page closed during the question counts as a refusal, so nothing is reset.
    if (!confirmed || !self) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    // An empty object has no fields, so each setting takes the value fromJson gives a missing one.
    appSettingDraft_ = AppSetting::fromJson(nlohmann::ordered_json::object());
    // Just the sound and the font scale are reset here; other desktop settings in the draft keep
    // their values.
    pcSettingDraft_.audio.reset();
    pcSettingDraft_.fontScale = 1;
    // The empty key unloads the sound, as the row for no sound does. The reset does not wait for
    // it.
    QCoro::Task<> unloading = SoundManager::instance().loadSound(QString());
    Q_UNUSED(unloading);
    fontChoice_.clear();
    numFontChoice_.clear();
    // Until here only the drafts hold the defaults; onSave publishes and applies them as it does
    // any edit. Its result is not needed, as it reports a refused save itself.
    co_await onSave();
}
