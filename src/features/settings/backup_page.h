#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class MyListTile;

// "备份与恢复" in the settings panel, for now the local half: "导出备份文件"
// asks where to put a new backup file and writes it there, "从备份文件恢复"
// asks for a file and restores it behind the typed confirmation. The work
// runs behind the loading overlay.
class BackupPage : public QWidget
{
    Q_OBJECT
public:
    explicit BackupPage(QWidget *parent = nullptr);

    MyListTile *exportTile() const { return export_; }
    MyListTile *restoreTile() const { return restore_; }

    QCoro::Task<> exportBackupFile();
    QCoro::Task<> restoreFromFile();

private:
    MyListTile *export_ = nullptr;
    MyListTile *restore_ = nullptr;
};
