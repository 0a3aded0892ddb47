#pragma once

#include "widgets/dialogs/zy_dialog.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ZyTapSurface;

// The text styles of a pull-down menu's rows; unset fields keep the menu's
// own defaults.
struct PullDownMenuItemTheme
{
    std::optional<DialogTextStyle> textStyle;
    std::optional<DialogTextStyle> subtitleTextStyle;

    // This theme over the menu's defaults at `place`: every style present.
    PullDownMenuItemTheme resolve(const QWidget *place) const;
};

struct PullDownMenuCustomItemOptions
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<PullDownMenuItemTheme> itemTheme;
    // At the end of the row (a switch, a value); the row takes it.
    QWidget *trailing = nullptr;
    std::function<void()> onTap;
    // A forward chevron after the trailing view.
    bool showChevron = false;
    // The whole row reacts to clicks; when false only the trailing view does.
    bool tappable = true;
};

// One row of a pull-down menu: a title of up to two lines, an optional
// subtitle under it, a trailing view and an optional chevron.
class PullDownMenuCustomItem : public QWidget
{
    Q_OBJECT
public:
    using Options = PullDownMenuCustomItemOptions;

    explicit PullDownMenuCustomItem(Options options, QWidget *parent = nullptr);

    static constexpr int kMinHeight = 48;
    static constexpr int kHorizontalPadding = 16;
    static constexpr int kVerticalPadding = 11;
    static constexpr int kSubtitleGap = 2;
    static constexpr int kChevronSize = 12;
    static constexpr int kChevronGap = 6;
    static constexpr int kMaxLines = 2;

    const Options &options() const { return options_; }
    // The row's click area; none when only the trailing view reacts.
    ZyTapSurface *tapArea() const { return tapArea_; }
    QWidget *trailing() const { return options_.trailing; }
    QWidget *chevron() const { return chevron_; }
    // The texts as drawn now, cut to their lines.
    QStringList shownTitleLines() const;
    QStringList shownSubtitleLines() const;

private:
    Options options_;
    ZyTapSurface *tapArea_ = nullptr;
    QWidget *text_ = nullptr;
    QWidget *chevron_ = nullptr;
};
