#pragma once

#include "features/settings/setting_entry.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HomeShellController;
class MyListTile;
class QHBoxLayout;
class VersionMenuCheck;

// One row of the settings list: its entry, the Chinese title (translated when
// shown), the icon and what builds the right-hand content.
struct SettingItem
{
    SettingEntry entry;
    QString title;
    std::function<QWidget *()> builder;
};
using SettingGroup = QList<SettingItem>;

// The settings pane of the main window: the entries in four cards on the left
// (the account; backup, import and export, security; the bookkeeping
// functions and "更多"; other, contact and about), the chosen one's content on
// the right. The chosen entry is the main window's, so other pages can open
// one; a function shows in place of the entry until an entry is chosen again.
// ↑ and ↓ move through the rows, Enter opens one, Tab goes into the content.
class SettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingPage(QWidget *parent = nullptr);
    ~SettingPage() override;

    SettingEntry selectedEntry() const { return selectedEntry_; }
    std::optional<FuncInfo> selectedFunc() const { return selectedFunc_; }
    QWidget *content() const { return content_; }
    MyListTile *entryTile(SettingEntry entry) const { return entryTiles_.value(entry); }
    MyListTile *funcTile(FuncInfo func) const { return funcTiles_.value(func); }
    VersionMenuCheck *versionCheck() const { return versionCheck_; }
    // The list's and the content's shares of the width.
    std::pair<int, int> shares() const;
    // Whether the "关于" row shows its update dot.
    bool showsAboutDot() const;

    // What a tap on an entry row and on a function row does.
    QCoro::Task<> tapEntry(SettingEntry entry);
    void tapFunc(FuncInfo func);

    // The account entry's content: a short summary of the signed-in user, or
    // the way to sign in.
    static QWidget *buildAccountPane();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The content's first control in the order of Tab.
    QWidget *firstContentStop() const;
    // Makes `row` the list's one Tab stop; the arrows reach the others.
    void setRowTabStop(MyListTile *row);
    QWidget *buildList();
    QWidget *buildFunc(FuncInfo func) const;
    void select(SettingEntry entry, std::optional<FuncInfo> func);
    void showContent();
    void refreshHighlight();
    void applyShares();

    QPointer<HomeShellController> shell_;
    SettingEntry selectedEntry_ = SettingEntry::account;
    std::optional<FuncInfo> selectedFunc_;
    QList<SettingGroup> groups_;
    QList<SettingItem> items_;
    QHBoxLayout *row_ = nullptr;
    QWidget *contentHolder_ = nullptr;
    QPointer<QWidget> content_;
    QMap<SettingEntry, MyListTile *> entryTiles_;
    QMap<FuncInfo, MyListTile *> funcTiles_;
    QList<MyListTile *> rowOrder_;
    QWidget *aboutDot_ = nullptr;
    VersionMenuCheck *versionCheck_ = nullptr;
};
