#pragma once

#include "common/observable.h"
#include "core/beans/font_bean.h"
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/pc_setting.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The five menus of the personalization page.
enum class PersonalizationMenu { color, font, appearance, audio, language };

// "color", "font", "appearance", "audio" or "language".
QString personalizationMenuKey(PersonalizationMenu menu);
// The menu of a key, matched exactly; none for any other text and for none.
std::optional<PersonalizationMenu> personalizationMenuFromKey(const std::optional<QString> &key);
// The translated title the host shows for a menu.
QString personalizationMenuTitle(PersonalizationMenu menu);

// What the trailing end of a font row shows.
struct FontTileTrailing
{
    enum class Kind { none, tick, progress, install };
    Kind kind = Kind::none;
    // "安装中 37%" while downloading.
    QString text;
};

// A row of a font list: whether it is ticked, what it shows at its end and
// whether a tap may choose it.
namespace FontTiles {
bool isTicked(const FontBean &font, const QString &selected);
FontTileTrailing trailing(const FontBean &font, const QString &selected);
bool isOnDisk(const FontBean &font);
bool isTappable(const FontBean &font, const QString &selected);
// The forward arrow: a picked custom font whose file is gone, or the placeholder.
bool showsArrow(const FontBean &font);
} // namespace FontTiles

// The look-and-feel settings: colours, fonts, appearance, click sound and
// language. Everything is edited in working copies and stored only by the
// save button, which writes the profile, sends it to the server, then
// applies fonts, colours and theme to the running application. The host
// keeps the list of menus and shares the shown one through `menu`.
class PersonalizationMorePage : public QWidget
{
    Q_OBJECT
public:
    PersonalizationMorePage(std::optional<QString> initialMenuKey, Observable<PersonalizationMenu> &menu,
                            std::function<void()> onClose, QWidget *parent = nullptr);
    ~PersonalizationMorePage() override;

    PersonalizationMenu shownMenu() const { return menu_->get(); }
    const AppSetting &appSettingDraft() const { return appSettingDraft_; }
    const PcSetting &pcSettingDraft() const { return pcSettingDraft_; }
    QString fontChoice() const { return fontChoice_; }
    QString numFontChoice() const { return numFontChoice_; }

    // Edits of the drafts, as the menus make them; each redraws the pane.
    void setTintColor(const QColor &color);
    void setIncomeColor(const QColor &color);
    void setPayoutColor(const QColor &color);
    void setThemeMode(ThemeMode mode);
    void setIncomeColorInDark(bool on);
    void setNumFont(bool on);
    void setFontScale(double scale);
    void setFontChoice(const QString &name);
    void setNumFontChoice(const QString &name);
    // The language is applied to the running application at once.
    void setLanguage(const std::optional<QString> &language);
    // Loads the sound when it is another one, then plays it.
    QCoro::Task<> chooseSound(QString key);

    // True when saved or nothing needed saving; false when the server
    // refused it (the drafts and font files are kept for a retry).
    QCoro::Task<bool> onSave();
    // Asks for the retyped confirmation, then saves the defaults.
    QCoro::Task<> onReset();

    // A font row's tap and the "安装" button.
    QCoro::Task<> tapFontRow(FontBean font, bool isNumFont);
    QCoro::Task<> installFont(FontBean font);

private:
    void rebuildRightPane();
    void syncPreviewFontOverrides();
    QWidget *buildTopBar();
    QWidget *buildContentByMenu();
    QWidget *buildColorPanel();
    QWidget *buildAppearancePanel();
    QWidget *buildAudioPanel();
    QWidget *buildLanguagePanel();
    QWidget *buildFontPanel();
    QWidget *buildFontList(bool isNumFont);
    QWidget *buildFontPreviewBlock();
    QWidget *buildFontAmountSettingsCard();
    // 0 theme colour, 1 income, 2 expense.
    QCoro::Task<> pickColor(int field);
    QColor effectiveAppThemeColor() const;
    bool appSettingDraftDiffersFromPersisted() const;
    bool pcSettingDraftDiffersFromPersisted() const;

    QPointer<Observable<PersonalizationMenu>> menu_;
    std::function<void()> onClose_;
    AppSetting appSettingDraft_;
    PcSetting pcSettingDraft_;
    QString fontChoice_;
    QString numFontChoice_;
    QVBoxLayout *column_ = nullptr;
    QWidget *pane_ = nullptr;
    bool rebuildQueued_ = false;
};
