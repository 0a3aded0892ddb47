#pragma once

#include "features/functions/item/asset_location_states.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class LocationLevelPanel;
class ZyCupertinoButton;

// Renames storage locations level by level; nothing is stored before "完成",
// which rewrites every item below a changed name in one transaction.
class AssetLocationManageDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    // Completes with the renames (empty when no name changed), or none when
    // dismissed.
    static QCoro::Task<std::optional<LocationRenames>> show(QWidget *context, const QStringList &locations);

    // The list box's height: 42 % of the window's, within 220..420.
    static int listHeight(int windowHeight);

    explicit AssetLocationManageDialog(const QStringList &locations, int windowHeight = 800, QWidget *parent = nullptr);

    LocationRenaming &renaming() { return renaming_; }
    LocationLevelPanel *panel() const { return panel_; }
    ZyCupertinoButton *doneButton() const { return done_; }

    QCoro::Task<> renameNode(const QString &path);
    // Checks, stores and closes; a press while one runs is ignored.
    void finish();

private:
    void refresh();

    LocationRenaming renaming_;
    LocationLevelPanel *panel_ = nullptr;
    ZyCupertinoButton *done_ = nullptr;
    bool finishing_ = false;
};
