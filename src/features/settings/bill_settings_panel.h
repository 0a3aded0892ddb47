#pragma once

#include "features/settings/setting_entry.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class MyListTile;
class QHBoxLayout;

// The bill part of the settings: the entries "更多", "记账选项",
// "记账默认配置", "备份与恢复" and "安全" beside the page of the chosen one. The entry list and the
// page share the width 2 : 3, and 1 : 2 while "更多" shows the
// personalization editor. It follows the main window's settings entry and
// sets it when an entry is chosen.
class BillSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BillSettingsPanel(QWidget *parent = nullptr);

    SettingEntry shownEntry() const { return shown_; }
    QWidget *page() const { return page_; }
    void chooseEntry(SettingEntry entry);
    // The list's and the page's shares of the width.
    std::pair<int, int> shares() const;

    static const QList<SettingEntry> &entries();

private:
    void show(SettingEntry entry);
    void applyShares();

    SettingEntry shown_ = SettingEntry::billMore;
    QHBoxLayout *row_ = nullptr;
    QPointer<QWidget> page_;
    QMap<SettingEntry, MyListTile *> tiles_;
};
