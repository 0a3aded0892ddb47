#pragma once

#include "widgets/app_icons.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class ExpandableController;
class PlainTapBox;
class PullDownMenu;
class QHBoxLayout;
class QObject;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame the side ledgers' detail sheets share: the title bar over a
// scrolling column, the summary card at its top, the foldable panels under
// it, the row of actions at its foot, and the empty state of a record gone
// while the sheet is open. Each sheet fills in only its own rows.
namespace DetailFrame {

// A box of the caller's content that runs `onTap` as a whole on a click
// and, taking the keyboard, on Enter or Space.
PlainTapBox *tapBox(std::function<void()> onTap);

struct TitleBar
{
    // The scaffold takes it, its actions and its floating button.
    QWidget *title = nullptr;
    bool isDialog = true;
    std::function<void()> onBack;
    QList<QWidget *> actions;
    QWidget *floatingButton = nullptr;
    // Around the column's content; the bottom leaves room for a floating button.
    QMargins insets {8, 8, 8, 16};
    // The column as high as its content until the room runs out, in place
    // of a body that always fills the sheet; it has a foot.
    bool fitted = false;
    // A foot under the scrolling column for a bottom bar (`footOf`).
    bool foot = false;
};

// Lays `sheet` out as the title bar over a scrolling column and returns the
// column, which the sheet fills on every rebuild.
QVBoxLayout *mount(QWidget *sheet, const TitleBar &bar);
// The scroll area the column of `mount` lies in.
QScrollArea *scrollOf(const QVBoxLayout *column);
// Under the column of a `mount` with a foot: the layout a bottom bar is
// added to, after the scroll area.
QVBoxLayout *footOf(const QVBoxLayout *column);

// A bar the page draws itself, transparent over whatever the page paints
// under it (a full-bleed picture, a dialog's pane), in place of the
// scaffold's: a back button at its start when `onBack` is set, the title in
// the middle, the icon actions at its end, all in `ink`.
struct OwnBar
{
    struct Action
    {
        AppIcon icon;
        // The button's object name.
        QString key;
        // Untranslated.
        QString name;
        std::function<void()> run;
    };
    int height = 56;
    QMargins margins {4, 0, 4, 0};
    // Translated.
    QString title;
    QString titleName;
    // Invalid: the theme's icon colour and the title's 87 % ink.
    ThemeColor ink;
    double iconSize = 24;
    std::function<void()> onBack;
    QString backKey;
    QList<Action> actions;
    int titleWeight = QFont::DemiBold;
    // In place of the back button (the bar takes it).
    QWidget *leading = nullptr;
    // Room kept at the bar's end after the actions (a title centred against
    // the back button on its other side).
    int trailingSpace = 0;
};

// Lays `page` out as a column reaching its edges, `bar` at its top unless
// null, and returns the column under the bar for the page's own body.
QVBoxLayout *mountBare(QWidget *page, const OwnBar *bar, QMargins insets = {}, int spacing = 0);
// A scroll area fitted to its content's height at the end of `column`,
// taking the rest of it; returns the content's column, inset by `insets`.
QVBoxLayout *addFittedBody(QVBoxLayout *column, QMargins insets);

// A scrolling body (`PageKit::scrollingBody`) at the end of `column`, taking
// the rest of it; returns the content's column, inset by `insets`.
QVBoxLayout *addScrollingBody(QVBoxLayout *column, QMargins insets, int spacing = 0);
// Puts `header` at the end of a scrolling column (of `mount` or
// `addScrollingBody`), pinned to the top of the visible part over the page's
// background once the rows scroll past it.
void addPinned(QVBoxLayout *column, QWidget *header);

// The 300-high empty state in `column`, for a record deleted elsewhere.
QWidget *addGone(QVBoxLayout *column);

// A fold state kept under `key` across openings; `byDefault` before the
// first fold.
ExpandableController *storedFold(QObject *owner, const char *key, bool byDefault);

// The summary card's body: its column, already inset; `addCard` puts the
// finished body on a card at the end of the sheet's column.
struct Summary
{
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
};
Summary summary();
void addCard(QVBoxLayout *column, QWidget *body);

// A foldable panel at the end of the sheet's column.
void addPanel(QVBoxLayout *column, const QString &heading, ExpandableController *state, QWidget *body,
              const QString &name);

// How a sheet's action buttons look.
struct ActionLook
{
    // The buttons' object names: the prefix, then the untranslated title.
    QString namePrefix;
    int minimumHeight = 54;
    int radius = 8;
    // A tint of the action's colour behind each button.
    bool tinted = false;
    // The icon as a glyph text over the button's width, else as an icon
    // button of its own size.
    bool glyphIcon = false;
    // Between the buttons; below 0 the layout's own.
    int spacing = -1;
};

// The bottom row of a sheet's actions, each an icon over its caption in
// the action's colour.
class ActionBar
{
public:
    explicit ActionBar(ActionLook look);

    // `title` is the untranslated caption; a click runs `run` while
    // `receiver` lives.
    QPushButton *add(const char *title, AppIcon icon, const ThemeColor &color, QObject *receiver,
                     std::function<void()> run);
    // Puts the row at the end of the sheet's column.
    void addTo(QVBoxLayout *column);
    // The shown captions, in order.
    const QStringList &names() const { return names_; }

private:
    ActionLook look_;
    QHBoxLayout *row_ = nullptr;
    QStringList names_;
};

// One entry of a page's "…" menu.
struct MenuEntry
{
    // Untranslated: shown translated, part of the entry's object name and
    // what the menu's `run` receives.
    QString title;
    // In red.
    bool destructive = false;
    // In the tint, with a tick at its end.
    bool ticked = false;
    // A view of the caller's above the entry (a section caption); the menu
    // takes it.
    QWidget *before = nullptr;
    // The entry's object name, when not the menu's prefix and the title.
    QString name;
};

struct Menu
{
    // The page the entries act on; a tap after it has gone does nothing.
    QWidget *page = nullptr;
    // The button the menu opens under.
    QWidget *anchor = nullptr;
    // The entries' object names: the prefix, then the entry's title.
    QString namePrefix;
    // Read when the menu opens, while the page stands.
    std::function<QList<MenuEntry>()> entries;
    std::function<void(const QString &title)> run;
    // A tap clicks before the menu closes.
    bool clickSound = false;
    int width = 150;
    // The text of a destructive entry; the theme's red unless set.
    QColor destructiveColor;
};

// Opens the page's "…" menu: `width` wide with rounded corners, an entry a
// row; a tap closes it and runs the entry.
PullDownMenu *openMenu(const Menu &menu);

} // namespace DetailFrame
