// The workbook writer, read back by a second, independent reader.
#include "core/managers/xlsx_library.h"

#include "common/errors.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(TextWorkbookWriterTest, RowsGoOutInTheOrderAddedWithTheirGaps)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("rows.xlsx"));
    // More rows than fit in one buffer of the writer's scratch file; an
    // empty row and empty cells in between keep their places.
    QList<QStringList> rows;
    for (int index = 0; index < 3000; ++index) {
        if (index == 7)
            rows.append(QStringList());
        else
            rows.append({QString::number(index), index % 3 == 0 ? QString() : QStringLiteral("b%1").arg(index),
                         QStringLiteral("c")});
    }
    writeTextWorkbook(path, QStringLiteral("Sheet1"), rows);

    const nlohmann::json read = readXlsx(path);
    ASSERT_FALSE(read.is_null());
    EXPECT_EQ(read["sheets"], nlohmann::json::array({"Sheet1"}));
    ASSERT_EQ(read["rows"].size(), size_t(rows.size()));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QStringList expected = rows[index];
        for (QString &cell : expected) {
            if (cell.isEmpty())
                cell = QStringLiteral("<none>");
        }
        ASSERT_EQ(xlsxRowTexts(read["rows"][size_t(index)]), expected) << index;
    }
    // Only the workbook is left: the writer's scratch files are gone.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("rows.xlsx")});
}

TEST(TextWorkbookWriterTest, AnUnfinishedOrUnwritableWorkbookLeavesNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("left.xlsx"));
    {
        TextWorkbookWriter writer(path, QStringLiteral("Sheet1"));
        writer.addRow({QStringLiteral("a")});
    }
    EXPECT_FALSE(QFile::exists(path));

    TextWorkbookWriter finished(path, QStringLiteral("Sheet1"));
    finished.addRow({QStringLiteral("a")});
    finished.finish();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_THROW(finished.addRow({QStringLiteral("b")}), StateError);
    EXPECT_THROW(finished.finish(), StateError);

    // A folder that does not exist: no workbook can be written there.
    const QString nowhere = folder.filePath(QStringLiteral("missing/out.xlsx"));
    EXPECT_THROW(writeTextWorkbook(nowhere, QStringLiteral("Sheet1"), {{QStringLiteral("a")}}), StateError);
    EXPECT_FALSE(QFile::exists(nowhere));

    // On another thread than the one that loaded the writer (this one, by
    // the workbooks above) it refuses rather than crash.
    const QString elsewhere = folder.filePath(QStringLiteral("thread.xlsx"));
    bool refused = false;
    std::thread([&] {
        try {
            writeTextWorkbook(elsewhere, QStringLiteral("Sheet1"), {{QStringLiteral("a")}});
        } catch (const StateError &) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(QFile::exists(elsewhere));
}

} // namespace
