#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

// One item of a desktop menu: its translated label, its shortcut and what it does.
struct DesktopMenuItem
{
    QString label;
    std::optional<QKeySequence> shortcut;
    std::function<void()> action;
    // A text-editing intent: the focused field takes its keys itself, so
    // the shortcut is only shown and never taken from the window (where a
    // page may give Ctrl+A a meaning of its own).
    bool isTextIntent = false;
};

// A menu: its translated label and its items in groups, drawn apart by separators.
struct DesktopMenu
{
    QString label;
    QList<QList<DesktopMenuItem>> groups;
};

// The application menu and the edit menu of the desktop.
class DesktopApplicationMenus
{
public:
    static bool isDesktop();
    static bool usePlatformMenuBar() { return isDesktop(); }
    // The application menu first, then the edit menu. `context` is the view
    // whose window the application items act on.
    static QList<DesktopMenu> buildPlatformMenus(QWidget *context);
    // The key with the desktop's command modifier: Control here, as the
    // desktop's own applications use it.
    static QKeySequence metaOrControl(Qt::Key key, bool shift = false);
    // `menu` as a Qt menu under `parent`: its groups apart by separators,
    // each action with its shortcut; text intents take their keys only
    // while the menu itself has the focus.
    static QMenu *toQMenu(const DesktopMenu &menu, QWidget *parent);
    // The standard about box naming the application over `context`'s
    // window; nothing without one.
    static void showAbout(QWidget *context);
};

// Holds the root view under the desktop menus: the platform menu bar where
// the desktop offers a global one (none drawn otherwise), and the
// application menu's shortcuts on the window either way. The labels follow the profile and the
// language.
class DesktopMenuScope : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopMenuScope(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    QMenuBar *menuBar() const { return menuBar_; }
    // The actions of the menus as built last, in menu order.
    QList<QAction *> menuActions() const { return actions_; }

private:
    void rebuild();

    QWidget *child_;
    QMenuBar *menuBar_ = nullptr;
    QList<QMenu *> menus_;
    QList<QAction *> actions_;
};
