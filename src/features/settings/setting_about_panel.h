#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class MyListTile;

// "关于": the privacy policy, the version with its "新版本" mark opening the
// update dialog, and the version history.
class SettingAboutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SettingAboutPanel(QWidget *parent = nullptr);

    MyListTile *policyTile() const { return policy_; }
    MyListTile *versionTile() const { return version_; }
    MyListTile *historyTile() const { return history_; }

    // The version history in a dialog of its own; completes when it closes.
    static QCoro::Task<> showVersionHistory(QWidget *context);

private:
    MyListTile *policy_ = nullptr;
    MyListTile *version_ = nullptr;
    MyListTile *history_ = nullptr;
};
