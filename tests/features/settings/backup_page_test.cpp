// The backup page's two file actions: the file the user names gets a whole
// backup (read back by the reference reader and the sqlite3 shell), and the
// file the user picks is restored behind the typed code.
#include "features/settings/backup_page.h"

#include "common/app_settings.h"
#include "common/pin_code_prompt.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/settings/bill_settings_panel.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/backup_file_reader.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace backup_page_test {
namespace {

// Answers every dialog with the next prepared choice (none: cancelled).
class ScriptedFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) override { return answer(options); }
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions) override
    {
        return []() -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; }();
    }
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) override
    {
        return answer(options);
    }
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions) override
    {
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    }

    std::optional<QString> next;
    QStringList titles;

private:
    QCoro::Task<std::optional<QString>> answer(const FileDialogOptions &options)
    {
        titles.append(options.title);
        return [](std::optional<QString> value) -> QCoro::Task<std::optional<QString>> { co_return value; }(next);
    }
};

qint64 billCount()
{
    return *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record")).first().at(0).integer();
}

void addBill()
{
    DB::instance().sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, income, amount, billTime) VALUES (1, 0, 12.5, 1700000000000)"));
}

class BackupPageTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        selector = std::make_shared<ScriptedFileSelector>();
        PlatformRegistry::instance().registerPlugin(selector);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        setPinCodeConfirmPresenter({});
        SettingsDatabaseTest::TearDown();
    }

    std::shared_ptr<ScriptedFileSelector> selector;
    QTemporaryDir folder;
};

TEST_F(BackupPageTest, IsTheSettingsPanelsBackupEntry)
{
    BillSettingsPanel panel;
    panel.chooseEntry(SettingEntry::backup);
    ASSERT_TRUE(processEventsUntil([&] { return qobject_cast<BackupPage *>(panel.page()) != nullptr; }));
    EXPECT_TRUE(BillSettingsPanel::entries().contains(SettingEntry::backup));
}

TEST_F(BackupPageTest, ExportsAWholeBackupWhereTheUserSaysAndRestoresAPickedFile)
{
    BackupPage page;
    addBill();
    addBill();
    const QString target = folder.filePath(QStringLiteral("mine.zip.velnor"));

    selector->next = std::nullopt;
    awaitTask(page.exportBackupFile());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(toasts.messages, QStringList());

    selector->next = target;
    awaitTask(page.exportBackupFile());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("备份文件已导出")});
    EXPECT_EQ(selector->titles.value(1), QStringLiteral("导出备份文件"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(queryInsideBackup(file.readAll(), QStringLiteral("SELECT count(*) FROM bill_record")), QByteArray("2"));

    // Restoring the exported file brings the two bills back.
    addBill();
    setPinCodeConfirmPresenter([](const QString &, const QString &, const std::optional<QString> &) {
        return []() -> QCoro::Task<std::optional<bool>> { co_return true; }();
    });
    toasts.messages.clear();
    selector->next = target;
    awaitTask(page.restoreFromFile());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("数据已恢复")});
    EXPECT_EQ(billCount(), 2);
}

} // namespace
} // namespace backup_page_test
