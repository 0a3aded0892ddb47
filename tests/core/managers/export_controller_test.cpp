// The workbook export, read back by a second reader, and the import history.
#include "core/managers/export_controller.h"

#include "app/managers_rebinder.h"
#include "common/app_folders.h"
#include "common/num_extension.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/manager_test_support.h"
#include "support/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Leaving `father` out makes a top-level type. The export spreads a type over two columns: type 11
// with father 10 gives "餐饮" and "午餐", while type 10 alone gives "餐饮" and an empty cell.
BillTypeBean makeType(qint64 tid, const QString &name, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean type;
    type.tid = tid;
    type.name = name;
    type.fatherTid = father;
    type.income = 2;
    return type;
}

// The read row as the reader shows it: empty cells without a value and the
// empty tail left off.
QStringList expectedRow(QStringList cells)
{
    for (QString &cell : cells) {
        if (cell.isEmpty())
            cell = QStringLiteral("<none>");
    }
    while (!cells.isEmpty() && cells.last() == QStringLiteral("<none>"))
        cells.removeLast();
    return cells;
}

// A workbook that does not read gives an empty list, so callers compare the list or assert its
// size before indexing into it.
QList<QStringList> rowsOf(const QString &path)
{
    const nlohmann::json read = readXlsx(path);
    QList<QStringList> rows;
    if (read.is_null())
        return rows;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(read["sheets"], nlohmann::json::array({"Sheet1"}));
    for (const nlohmann::json &row : read["rows"])
        rows.append(xlsxRowTexts(row));
    return rows;
}

// The managers are singletons that outlive a test. SetUp therefore fills them and the tables with
// the few names the expected rows use, and TearDown takes the time setting back.
class ExportControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // Type 11 hangs below type 10, which gives the tests one top-level type and one with a
        // father.
        BillTypeManager::instance().setTypesForTest(
            {makeType(10, QStringLiteral("餐饮")), makeType(11, QStringLiteral("午餐"), 10)});
        CashBean cash;
        cash.cid = 5;
        cash.name = QStringLiteral("钱包");
        CashManager::instance().setCashes({cash});
        // Ids 3 and 7 are the tags that resolve to a name; the bill below also lists 8 and "x".
        sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (3, 1, 'trip'), (7, 1, 'team')"));
        sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (21, '小明'), (22, '小红')"));
    }
    void TearDown() override
    {
        // The callback sits in the singleton, so without this reset the choice of one test would
        // carry over into the next.
        ExportController::instance().setBillTimeSetting(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    static void setShowTime(bool on)
    {
        // Captures `on` by value because the controller keeps the callback after this function has
        // returned.
        ExportController::instance().setBillTimeSetting([on] { return on; });
    }
    static QString bookName(qint64 bid)
    {
        // The result is dereferenced unchecked, so `bid` must belong to an existing book.
        return *text(QStringLiteral("SELECT name FROM bill_book WHERE bid = ?1"), {bid});
    }
};

// The export takes these as a half-open range: a bill at kBegin is written and one exactly at kEnd
// is not.
const QDateTime kBegin(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 4, 1), QTime(0, 0));

// An income of 1.0 in book 1 on the top-level type at `time`.
BillBean incomeAt(const QDateTime &time)
{
    BillBean bill;
    bill.bid = 1;
    bill.tid = 10;
    bill.income = BillKind::income;
    bill.amount = 1.0;
    bill.billTime = time;
    return bill;
}

TEST_F(ExportControllerTest, ARangeWithoutBillsGivesTheHeaderRowAlone)
{
    const std::optional<QString> path = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    ASSERT_TRUE(path);
    const QFileInfo file(*path);
    // The twelve digits are the local time as yyyyMMddHHmm, so two exports within one minute ask
    // for the same name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pimo\\d{12}\\.xlsx$")).match(file.fileName()).hasMatch());
    // Group and others get neither read nor write access to the workbook; the masked permissions
    // must come out empty.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QList<QStringList> rows = rowsOf(*path);
    // A fatal check, since the next line indexes the first row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QString::fromUtf8(ExportController::kExportHeaders).split(QLatin1Char(',')));
    // Nothing of the intermediate file is left beside the workbook.
    EXPECT_EQ(file.dir().entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

// Three bills that differ in nearly every column are compared as whole rows, next to bills that
// must be left out. One surplus, missing or misplaced row or cell fails the comparison.
TEST_F(ExportControllerTest, EveryCellIsTheTextTheBillGives)
{
    BillBean lunch;
    lunch.bid = 1;
    lunch.tid = 11;
    lunch.income = BillKind::expense;
    lunch.amount = 12.5;
    lunch.billTime = kBegin; // the first instant is inside the range
    // An account id that finds no account is written as "?", while a bill without any account,
    // like the settlement below, gets an empty cell.
    lunch.cid = 99; // an account that no longer exists
    // Looks like a formula but has to arrive as plain text.
    lunch.remark = QStringLiteral("=1+1");
    // Gives "#team,#trip": 7 and 3 resolve in the order the bill lists them, not by number, and 8
    // and "x" drop out.
    lunch.tags = QStringLiteral("7,8,x,3");
    lunch.members = BillMembers::fromMembers({22, 21}, 12.5);
    // Reimbursable with `extend2` unset reads "待报销"; the salary below sets `extend2` as well and
    // reads "已报销".
    lunch.canReimbursement = true;
    // A discount of zero gives an empty cell, not a formatted 0; the salary's 2.0 is written as an
    // amount.
    lunch.discount = 0.0;
    saveBill(lunch);

    BillBean salary;
    salary.bid = 1;
    salary.tid = 10;
    // Same stored amount as the lunch: the sign comes from the bill's kind, so 12.5 is written as
    // -12.5 for the expense and as 12.5 here.
    salary.income = BillKind::income;
    salary.amount = 12.5;
    salary.billTime = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    salary.cid = 5;
    salary.toCid = 5;
    salary.photos = QStringLiteral("http://example.org/a.png");
    salary.canReimbursement = true;
    salary.extend2 = QStringLiteral("31");
    salary.discount = 2.0;
    saveBill(salary);

    BillBean settlement;
    settlement.bid = 1;
    settlement.tid = 10;
    // This kind has no word of its own in the kind column, and its amount stays positive. With
    // nothing else set, the row shrinks from 14 cells to 6 once its empty tail is dropped.
    settlement.income = BillKind::auxiliary;
    settlement.amount = 3.0;
    settlement.billTime = QDateTime(QDate(2026, 3, 3), QTime(10, 0));
    saveBill(settlement);

    // Left out: a loan movement, a bill without type and one without amount,
    // one at the range's end and one of another book.
    const auto rawBill = [](const char *values) {
        // Plain SQL lets the rows hold NULL in columns that a BillBean would fill.
        sql().execute(QStringLiteral("INSERT INTO bill_record (bid, tid, income, amount, billTime) VALUES ")
                      + QString::fromLatin1(values));
    };
    // The time is 2 March 2026, 08:00 UTC, inside the range in every time zone, so these three
    // rows are left out for their kind, type or amount and not for their date.
    rawBill("(1, 10, 4, 5.0, 1772438400000)");
    rawBill("(1, NULL, 2, 5.0, 1772438400000)");
    rawBill("(1, 10, 2, NULL, 1772438400000)");
    BillBean late = settlement;
    late.income = BillKind::expense;
    late.billTime = kEnd;
    saveBill(late);
    sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (2, 'other')"));
    // Moved back inside the range, so that the other book is the sole reason for leaving this copy
    // out.
    late.billTime = kBegin.addDays(3);
    late.bid = 2;
    saveBill(late);
    // Tag 8 is gone: the names left keep the ids' order.
    sql().execute(QStringLiteral("DELETE FROM tag WHERE tagId = 8"));

    setShowTime(true);
    const std::optional<QString> path = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    ASSERT_TRUE(path);
    const QList<QStringList> rows = rowsOf(*path);
    const QString book = bookName(1);
    const QList<QStringList> expected {
        QString::fromUtf8(ExportController::kExportHeaders).split(QLatin1Char(',')),
        expectedRow({"2026-03-01 00:00", "支出", "餐饮", "午餐", NumExtension::formatCurrency(-12.5), book, "?", "",
                     "=1+1", "", "待报销", "", "#team,#trip", "小红,小明"}),
        expectedRow({"2026-03-02 09:05", "收入", "餐饮", "", NumExtension::formatCurrency(12.5), book, "钱包", "钱包",
                     "", "http://example.org/a.png", "已报销", NumExtension::formatCurrency(2.0), "", ""}),
        expectedRow({"2026-03-03 10:00", "", "餐饮", "", NumExtension::formatCurrency(3.0), book, "", "", "", "", "",
                     "", "", ""}),
    };
    EXPECT_EQ(rows, expected);

    // With the bills' times hidden the first column holds dates alone.
    setShowTime(false);
    const QList<QStringList> dated = rowsOf(*ExportController::instance().exportToCSV(kBegin, 1, kEnd));
    // The header and three bills; the size is checked before the rows are indexed.
    ASSERT_EQ(dated.size(), 4);
    EXPECT_EQ(dated[1][0], QStringLiteral("2026-03-01"));
    EXPECT_EQ(dated[2][0], QStringLiteral("2026-03-02"));
}

// The final file name is blocked by a folder, which lets the export write its rows but not put the
// workbook in place. The first export serves to find out which folder is used.
TEST_F(ExportControllerTest, AWorkbookThatCannotBeMovedIntoPlaceGivesNoFileAndALogLine)
{
    const std::optional<QString> first = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    ASSERT_TRUE(first);
    QDir folder = QFileInfo(*first).dir();
    // Folders in the way of this minute's name and the next one's.
    QStringList blockers;
    // The name depends on the minute, and the clock may tick over between this line and the
    // export, so two names are blocked.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &minute : {now, now.addSecs(60)})
        blockers.append(QStringLiteral("pimo%1.xlsx").arg(minute.toString(QStringLiteral("yyyyMMddHHmm"))));
    for (const QString &name : blockers) {
        // The first export may have left its workbook under this very name, and a folder cannot be
        // created where a file exists.
        QFile::remove(folder.filePath(name));
        ASSERT_TRUE(folder.mkpath(name));
        // Content inside the folder keeps a plain directory removal from clearing the way.
        ASSERT_TRUE(QDir(folder.filePath(name)).mkpath(QStringLiteral("inside")));
    }
    const std::optional<QString> refused = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    // Clears the folders again, because a later export in the same minute would run into them.
    for (const QString &name : blockers)
        QDir(folder.filePath(name)).removeRecursively();
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("导出失败")));
    // The intermediate file has to go on failure as well as on success.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

TEST_F(ExportControllerTest, TextsReadBackAsTheyWereWrittenWhateverTheyHold)
{
    // Cells go into the sheet inline, each escaped on its own: what XML or
    // the sheet's own escapes would change must come back unchanged.
    const QStringList remarks {
        QStringLiteral("  spaces around  "),
        QStringLiteral("two\nlines\tand a tab"),
        QStringLiteral("<b>&amp; \"quoted\" 'single'</b>"),
        QStringLiteral("_x0041_ stays as typed"),
        QStringLiteral("0123"),
        QStringLiteral("早餐 💰 Ünïcode"),
        QString(4000, QLatin1Char('x')),
    };
    for (qsizetype index = 0; index < remarks.size(); ++index) {
        // One minute between bills fixes their order by time, so remark `index` lands in row
        // `index + 1`, below the header.
        BillBean bill = incomeAt(kBegin.addSecs(60 * index));
        bill.remark = remarks[index];
        saveBill(bill);
    }
    const std::optional<QString> path = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    ASSERT_TRUE(path);
    const nlohmann::json read = readXlsx(*path);
    ASSERT_EQ(read["rows"].size(), size_t(remarks.size() + 1));
    for (qsizetype index = 0; index < remarks.size(); ++index) {
        // Column 8 is the remark. The raw JSON is read here because each cell is a pair of type
        // and value, and the type matters too.
        const nlohmann::json &cell = read["rows"][size_t(index + 1)][8];
        // "s" marks a text cell. Without this check "0123" could pass as a number that merely
        // looks the same.
        EXPECT_EQ(cell[0], "s") << index;
        EXPECT_EQ(QString::fromStdString(cell[1].get<std::string>()), remarks[index]) << index;
    }
}

TEST_F(ExportControllerTest, ValuesThatDoNotReadAreWrittenAsThePagesShowThem)
{
    saveBill(incomeAt(kBegin));
    // What a damaged file, a restored backup or an older version may hold:
    // text in number columns, a money value that cannot be counted, a
    // member list that does not decode. Each such cell reads "--"; the
    // bills before and after it are all written.
    struct Case
    {
        // The column to damage, the SQL literal to put there, and the index of the exported cell
        // that must show "--".
        const char *column;
        const char *stored;
        int cell;
    } const cases[] = {
        {"tid", "'ten'", 2},    {"amount", "'NaN'", 4},   {"income", "'out'", 1},
        {"cid", "'wallet'", 6}, {"remark", "X'00FF'", 8}, {"discount", "'lots'", 11},
    };
    qint64 minute = 1;
    for (const Case &c : cases) {
        // Each row starts as a complete bill and is damaged afterwards in one column, so whatever
        // changes in its exported row stems from that column.
        const qint64 rid = sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (bid, tid, income, amount, billTime) VALUES (1, 10, 2, 5.0, ?1)"),
            {kBegin.addSecs(60 * minute++).toMSecsSinceEpoch()});
        // A placeholder cannot stand for a column name, so name and literal are spliced into the
        // text; `?1` remains for the bound rid.
        sql().execute(QStringLiteral("UPDATE bill_record SET %1 = %2 WHERE rid = ?1")
                          .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.stored)),
                      {rid});
    }
    saveBill(incomeAt(kBegin.addSecs(60 * minute)));
    const std::optional<QString> path = ExportController::instance().exportToCSV(kBegin, 1, kEnd);
    ASSERT_TRUE(path);
    const QList<QStringList> rows = rowsOf(*path);
    // Nine rows: the header, the intact bill before, six damaged ones and the intact bill after.
    // Case `index` is therefore found at row `index + 2`.
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)) + 3);
    for (qsizetype index = 0; index < qsizetype(std::size(cases)); ++index) {
        const QStringList &row = rows[index + 2];
        // `value()` gives an empty string past the end of the row, where indexing would be
        // invalid; rows are shorter than the header when their tail is empty.
        EXPECT_EQ(row.value(cases[index].cell), QStringLiteral("--")) << cases[index].column;
        // Exactly one "--" shows that the damage stays in its own cell and the rest of the row is
        // still written.
        EXPECT_EQ(row.count(QStringLiteral("--")), 1) << cases[index].column << ": " << row.join(u'|').toStdString();
    }
    EXPECT_FALSE(loggedText().contains(QStringLiteral("导出失败")));
}

TEST_F(ExportControllerTest, ATextLongerThanACellIsCutAndCounted)
{
    // Exactly at the limit: must come back whole and must not be counted as cut.
    const QString fits = QString(ExportController::kMaxCellLength, u'a');
    // A pair of surrogates across the cut is never split.
    const QString emoji = QStringLiteral("💰");
    // The emoji takes two UTF-16 units, at positions kMaxCellLength - 2 and - 1. A cut keeps
    // kMaxCellLength - 1 units and adds an ellipsis, which would leave half the emoji, so the
    // whole pair goes and the result is one unit shorter.
    const QString across = QString(ExportController::kMaxCellLength - 2, u'b') + emoji + QString(10, u'c');
    const QStringList remarks {fits, QString(40000, u'长'), across};
    for (qsizetype index = 0; index < remarks.size(); ++index) {
        BillBean bill = incomeAt(kBegin.addSecs(60 * index));
        bill.remark = remarks[index];
        saveBill(bill);
    }
    const QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("bills.xlsx"));
    const ExportController::ExportReport report = ExportController::instance().exportBillsTo(target, kBegin, 1, kEnd);
    ASSERT_EQ(report.path, target);
    EXPECT_TRUE(report.failure.isEmpty());
    // The two texts over the limit; the one that just fits is not among them.
    EXPECT_EQ(report.cutTexts, 2);
    const nlohmann::json read = readXlsx(target);
    ASSERT_EQ(read["rows"].size(), 4u);
    const auto remark = [&](size_t row) { return QString::fromStdString(read["rows"][row][8][1].get<std::string>()); };
    EXPECT_EQ(remark(1), fits);
    EXPECT_EQ(remark(2), QString(ExportController::kMaxCellLength - 1, u'长') + QChar(0x2026));
    EXPECT_EQ(remark(3), QString(ExportController::kMaxCellLength - 2, u'b') + QChar(0x2026));
}

TEST_F(ExportControllerTest, TheHistoryRoundTripsAndAnUnreadableValueIsRemoved)
{
    ExportController &controller = ExportController::instance();
    KeyValueStore &store = KeyValueStore::instance();
    const ImportBean entry {QStringLiteral("bills.xlsx"), QDateTime::fromMSecsSinceEpoch(1772438400123), 2,
                            QStringLiteral("4,5")};
    controller.importHistory().set({entry});
    // Setting the history writes it through to the store at once, with no separate save.
    EXPECT_EQ(store.read(QString::fromLatin1(ExportController::kHistoryKey)),
              nlohmann::ordered_json::array({entry.toJson()}));
    // Makes the controller read the store again, so the next check sees what was stored and parsed
    // rather than the list set above.
    controller.reloadHistory();
    EXPECT_EQ(controller.importHistory().get(), QList<ImportBean> {entry});

    // Missing fields read as empty texts and zeros.
    store.write(QString::fromLatin1(ExportController::kHistoryKey), nlohmann::ordered_json::array({{{"name", "a"}}}));
    controller.reloadHistory();
    ASSERT_EQ(controller.importHistory().get().size(), 1);
    EXPECT_EQ(controller.importHistory().get()[0].count, 0);
    EXPECT_EQ(controller.importHistory().get()[0].rids, QString());

    // Three ways to be unreadable: not an array, a field of the wrong type, and an element that is
    // no object. Each one empties the history and removes the stored key.
    for (const nlohmann::ordered_json &bad :
         {nlohmann::ordered_json("text"), nlohmann::ordered_json::array({{{"count", "two"}}}),
          nlohmann::ordered_json::array({1})}) {
        store.write(QString::fromLatin1(ExportController::kHistoryKey), bad);
        controller.reloadHistory();
        EXPECT_TRUE(controller.importHistory().get().isEmpty()) << bad.dump();
        EXPECT_FALSE(store.hasData(QString::fromLatin1(ExportController::kHistoryKey))) << bad.dump();
    }
}

TEST_F(ExportControllerTest, ReplacingTheDatabaseForgetsTheHistory)
{
    ExportController &controller = ExportController::instance();
    // The entry carries the rid of a real bill in the current database; after a replacement such
    // ids would point into a different file.
    controller.importHistory().set({ImportBean {QStringLiteral("a.csv"), QDateTime::currentDateTime(), 1,
                                                QString::number(insertBill(std::nullopt))}});
    // The new file is left as it is; the rebinding of the managers is what has to clear the
    // history.
    replaceFileAndReopen([](SqlConnection &) {}, [] { return rebindManagers(); });
    EXPECT_TRUE(controller.importHistory().get().isEmpty());
    // The store keeps an empty list here, unlike an unreadable value, whose key is removed.
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ExportController::kHistoryKey)),
              nlohmann::ordered_json::array());
}

} // namespace

namespace {

// A long export tells its caller, between batches of rows, how far it is:
// the rows written so far never go back nor past the bills to write, and
// the last call counts every row of the workbook.
TEST_F(ExportControllerTest, TheCallerHearsHowFarTheWritingIsBetweenBatches)
{
    QList<BillBean> bills;
    // 700 bills a minute apart span less than twelve hours, so all of them lie on the first day of
    // the range.
    for (int i = 0; i < 700; ++i)
        bills.append(incomeAt(kBegin.addSecs(60 * i)));
    bills.append(incomeAt(kEnd.addDays(1))); // outside the range: not counted
    BillController::instance().insertBills(bills);

    QList<std::pair<qint64, qint64>> heard;
    const std::optional<QString> path
        = ExportController::instance().exportToCSV(kBegin, 1, kEnd, [&heard](qint64 written, qint64 total) {
              heard.append({written, total});
          });
    ASSERT_TRUE(path);
    // At least two calls prove that the rows are written in more than one batch.
    ASSERT_GE(heard.size(), 2);
    // Starting from 0 with a strict comparison also demands that the first call already reports
    // written rows and that no count is reported twice.
    qint64 before = 0;
    for (const auto &[written, total] : heard) {
        EXPECT_EQ(total, 700);
        EXPECT_GT(written, before);
        EXPECT_LE(written, total);
        before = written;
    }
    EXPECT_EQ(heard.last().first, 700);
    // One more than the reported total, because progress counts bills and leaves out the header
    // row.
    EXPECT_EQ(rowsOf(*path).size(), 701);
}

} // namespace
