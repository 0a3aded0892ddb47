#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/theme_share_bean.h"
#include "core/db/beans/bill_book_bean.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class StaggeredGridLayout;
class ThemeShareApplyController;
class ZyBottomActions;
class ZySlidingControl;

// The resources of one theme part by part, each applied on its own to a
// book the user picks: the home layout (whose cards can be replaced and
// configured first, shown with the target book's own data), the bill types
// when the theme has any, and the app settings (covers, colours and the
// other values, each taken or left, and whether the settings the theme does
// not carry stay or go back to their defaults). Everything goes through the
// page's own apply controller; nothing is stored before applying except the
// budget amount a budget card's configuration sets.
class ThemeShareResourcePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSegmentWidth = 80;
    static constexpr int kCoverStripHeight = 100;
    static constexpr int kHomeFadeMs = 300;
    static constexpr int kTabSlideMs = 300;
    static constexpr int kEmptySettingsHeight = 300;
    static constexpr int kScrollBarRoom = 12;

    explicit ThemeShareResourcePage(ThemeShareBean theme, QWidget *parent = nullptr);
    ~ThemeShareResourcePage() override;

    // Opens the page for `theme` in a dialog without header over the window
    // of `context`; completes when it closes.
    static QCoro::Task<> show(QWidget *context, ThemeShareBean theme);

    ThemeShareApplyController &controller() const { return *controller_; }

    // Tabs: the labels in order, the one shown, and moving to another (the
    // segments follow, also after a swipe).
    QStringList tabLabels() const;
    int currentTab() const { return tab_; }
    void setCurrentTab(int index);
    ZySlidingControl *segments() const { return segments_; }
    QWidget *tabPage(int index) const;
    int settingsTabIndex() const;

    // What a settings line shows on its right, by key and the theme's value.
    struct LineValue
    {
        enum class Kind { none, toggle, text, swatch };
        Kind kind = Kind::none;
        bool on = false;
        QString text;
        QColor color;
        bool operator==(const LineValue &) const = default;
    };
    static LineValue lineValueOf(const QString &key, const nlohmann::ordered_json &settings);
    // The cover keys the strip shows (in its fixed order, text values only)
    // and the line keys (every other key, in the map's order).
    static QStringList coverKeysOf(const nlohmann::ordered_json &settings);
    static QStringList lineKeysOf(const nlohmann::ordered_json &settings);

    // The layout tab.
    QWidget *layoutEmptyView() const { return layoutEmpty_; }
    QList<QWidget *> layoutCells() const { return layoutCells_; }
    StaggeredGridLayout *layoutGrid() const { return layoutGrid_; }
    ZyBottomActions *layoutActions() const { return layoutActions_; }
    // None before the layout was applied.
    QWidget *layoutHomeButton() const;
    QWidget *layoutBookButton() const { return layoutBook_; }
    QCoro::Task<> applyLayoutTap();
    QCoro::Task<> chooseLayoutBook();
    QCoro::Task<> onCardExchange(int index);
    QCoro::Task<> onCardConfig(int index);

    // The settings tab.
    QList<QWidget *> coverTiles() const { return coverTiles_; }
    QList<QWidget *> coverPreviews() const { return coverPreviews_; }
    // None while "bookCover" is not chosen.
    QWidget *targetBookRow() const;
    // One row per line key that shows anything.
    QList<QWidget *> lineRows() const { return lineRows_; }
    QWidget *settingsEmptyView() const { return settingsEmpty_; }
    QWidget *otherSettingsRow() const { return otherRow_; }
    QString otherSettingsText() const;
    // None while applying would change nothing.
    ZyBottomActions *settingsActions() const;
    QString settingsActionText() const;
    QWidget *settingsHomeButton() const;
    // Takes a key or leaves it; the cash cover brings its text colour along.
    void toggleSettingKey(const QString &key);
    QCoro::Task<> chooseOtherSettings();
    QCoro::Task<> chooseSettingsBook();
    QCoro::Task<> applySettingsTap();

    // Leaves every dialog and pushed page for the dashboard.
    void backHome();

    // What the page reaches outside; the defaults are the real dialogs and
    // sheets, tests put their own in.
    std::function<QCoro::Task<std::optional<bool>>(QString title, QString message)> confirm;
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, BillBookBean current)> bookChooser;
    std::function<QCoro::Task<std::optional<QVariant>>(QWidget *context, QString title, QVariantList items)>
        actionSheet;
    std::function<QCoro::Task<std::optional<HomeCardBean>>(QWidget *context, qint64 bid, bool isShare, CardShape shape,
                                                           HomeCardBean::Params params)>
        cardTypeSheet;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class TabPager;
    class CardCell;
    class Mark;

    QWidget *buildTitleBar();
    QWidget *buildLayoutTab();
    QWidget *buildSettingsTab();
    QWidget *buildCovers(const QStringList &keys);
    QWidget *buildCoverPreview(const QString &key, const QString &value);
    QWidget *buildLine(const QString &key, const QString &title, QWidget *value);
    QWidget *buildLineValue(const LineValue &value);
    QWidget *buildHomeButton();
    void rebuildGrid();
    void refreshLayoutBar();
    void refreshSettings();
    void refreshSettingsBar();
    void refreshTargetBook();
    double gridWidth() const;
    QCoro::Task<std::optional<BillBookBean>> pickBook();

    std::unique_ptr<ThemeShareApplyController> controller_;
    int tab_ = 0;
    ZySlidingControl *segments_ = nullptr;
    TabPager *pager_ = nullptr;
    QList<QWidget *> tabs_;

    QScrollArea *layoutScroll_ = nullptr;
    QVBoxLayout *layoutColumn_ = nullptr;
    QWidget *layoutBody_ = nullptr;
    QWidget *layoutEmpty_ = nullptr;
    StaggeredGridLayout *layoutGrid_ = nullptr;
    QList<QWidget *> layoutCells_;
    ZyBottomActions *layoutActions_ = nullptr;
    QPointer<QWidget> layoutHome_;
    QWidget *layoutBookSlot_ = nullptr;
    QWidget *layoutBook_ = nullptr;
    int builtWidth_ = -1;

    QList<QWidget *> coverTiles_;
    QList<QWidget *> coverPreviews_;
    QWidget *targetRow_ = nullptr;
    QWidget *targetDivider_ = nullptr;
    QWidget *targetBadgeSlot_ = nullptr;
    QList<QWidget *> lineRows_;
    QWidget *settingsEmpty_ = nullptr;
    QWidget *otherRow_ = nullptr;
    class QLabel *otherValue_ = nullptr;
    QWidget *settingsBarSlot_ = nullptr;
    ZyBottomActions *settingsActions_ = nullptr;
    QPointer<QWidget> settingsHome_;
};
