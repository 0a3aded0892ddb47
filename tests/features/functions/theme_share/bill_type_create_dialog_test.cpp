// The create dialog of the category market on a seeded database and the
// fake shared-book service: the start from a hit, the parent and book rows,
// the icon chooser's name rules, duplicates per level and kind, restoring a
// disabled twin with its icon uploaded, the sort position, and a shared
// book's type list sent whole.
#include "features/functions/theme_share/bill_type_create_dialog.h"

#include "common/file_util.h"
#include "common/gzip_text.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "support/await_task.h"
#include "support/share_book_service_test.h"
#include "support/test_environment.h"
#include "widgets/zy_cupertino_switch.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Drives the category create dialog against a local type table and against a shared book held by a
// fake service. The set-up seeds both with overlapping names, so that duplicates can be told apart
// by parent, kind and book. The dialog's choosers, confirmation and upload are replaced by
// coroutines that answer from fixture fields, so a case sets an answer, awaits a step and then
// looks at the toast, the table, the requests and the count of closed dialogs. The database is
// kept for the length of a case, so the rows of a case's table build on one another.
class BillTypeCreateDialogTest : public ShareBookServiceTest
{
protected:
    void SetUp() override
    {
        ShareBookServiceTest::SetUp();
        // In this list "s" is a type's id and "f" the id of its parent, so 早餐 lies under 餐饮 while
        // 餐饮 and 购物 are top types.
        service.addBook(Json::parse(R"({"id":"SB1","name":"合租","start_day":1,"owner_user":7,
            "members":[{"sMid":"m1","sName":"我","userId":7}],
            "types":[{"s":"t1","n":"餐饮","p":"canyin","i":2},{"s":"t2","n":"早餐","p":"zaocan","i":2,"f":"t1"},
                     {"s":"t3","n":"购物","p":"gouwu","i":2}]})"));
        // Brings the shared book and its types into the local database, where the lookup of SB1
        // below finds it.
        awaitTask(ShareBookManager::instance().syncAll());
        // Rows without an sTid are the local types. They are cleared so that names and sort
        // positions depend only on the rows seeded here, while the synced types of SB1 stay.
        sql().execute(QStringLiteral("DELETE FROM bill_type WHERE sTid IS NULL OR sTid = ''"));
        // 早餐 hangs under 餐饮, 交通 is the disabled one, and 工资 is the only local type of the other
        // kind.
        sql().execute(
            QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income, icon, del) VALUES "
                           "(2001, NULL, '餐饮', 2, 'canyin', NULL), (2002, 2001, '早餐', 2, 'zaocan', NULL), "
                           "(2003, NULL, '交通', 2, 'jiaotong', 1), (2004, NULL, '工资', 1, 'gongzi', NULL), "
                           "(2006, NULL, '购物', 2, 'gouwu', NULL)"));
        // Plain SQL goes past the manager, which answers from its own cache, so the cache has to
        // be read again.
        BillTypeManager::instance().reload();
        // The shared book's local id is given out during the sync, so it is looked up by SB1
        // instead of being written down here.
        const std::optional<BillBookBean> shared = BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
        ASSERT_TRUE(shared);
        sharedBid = *shared->bid;
    }

    // A dialog on `bid` from a hit, with the choosers and the confirmation
    // answered by the case.
    std::unique_ptr<BillTypeCreateDialog> dialog(std::optional<qint64> bid, ThemeBillTypeIconBean hit)
    {
        auto made = std::make_unique<BillTypeCreateDialog>(bid, std::move(hit));
        // The answer is read when the chooser is opened, not when the dialog is built, so a case
        // can change it between two calls on one dialog. An unset answer stands for a dismissed
        // chooser.
        made->parentChooser
            = [this](QWidget *, qint64, std::optional<qint64>) -> QCoro::Task<std::optional<BillTypeBean>> {
            co_return parentAnswer;
        };
        made->bookChooser
            = [this](QWidget *, ChooseType, std::optional<BillBookBean>) -> QCoro::Task<std::optional<BillBookBean>> {
            co_return bookAnswer;
        };
        // Notes the question before answering, so a case can check both that it was asked and how
        // it was worded.
        made->confirm = [this](QString, QString message, QString) -> QCoro::Task<std::optional<bool>> {
            asked.append(message);
            co_return confirmAnswer;
        };
        // Records the tag and the size as "tag:size". An empty answer stands for a failed upload.
        made->uploader = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append(tag + QLatin1Char(':') + QString::number(bytes.size()));
            co_return uploadAnswer;
        };
        // Counts over all the dialogs of a case, so a case with several compares against an
        // earlier value or a running total.
        QObject::connect(made.get(), &BillTypeCreateDialog::closed, [this] { ++closings; });
        return made;
    }

    static ThemeBillTypeIconBean hit(const QString &name, std::optional<QString> icon = QStringLiteral("canyin"),
                                     bool useWord = false)
    {
        return ThemeBillTypeIconBean {name, std::nullopt, std::move(icon), useWord};
    }

    // Returns a copy from the manager's cache, not from the table. The tid must be known there,
    // because the optional is dereferenced directly.
    static BillTypeBean local(qint64 tid) { return *BillTypeManager::instance().typeOf(tid); }

    // A picture the icon chooser would have stored: a "file:" reference in
    // the picture store.
    QString storedPicture()
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // The number makes each picture a file of its own, so several can be stored within one
        // case.
        const QString path = scratch.filePath(QStringLiteral("icon%1.png").arg(++pictures));
        image.save(path);
        return FileUtil::moveFileToDocumentDir(path);
    }

    // Asks the table directly and leaves out a shared book's types of the same name. Ordered by
    // tid, so the last entry is the one callers take for the row just added.
    QList<qint64> tidsNamed(const QString &name) const
    {
        return integers(QStringLiteral("SELECT tid FROM bill_type WHERE name = ? AND (sTid IS NULL OR sTid = '') "
                                       "ORDER BY tid"),
                        {name});
    }

    // The newest update carries its type list as packed text in "types", which is unpacked and
    // then parsed. If nothing was sent the result is an empty array.
    Json sentTypes() const
    {
        const QList<Json> bodies = service.bodies(QStringLiteral("book/book/SB1/update_types/"));
        if (bodies.isEmpty())
            return Json::array();
        return Json::parse(
            unzipString(QString::fromStdString(bodies.last()["types"].get<std::string>())).toStdString());
    }

    qint64 sharedBid = 0;
    std::optional<BillTypeBean> parentAnswer;
    std::optional<BillBookBean> bookAnswer;
    std::optional<bool> confirmAnswer;
    QString uploadAnswer = QStringLiteral("https://cdn.example/type.png");
    QStringList asked;
    QStringList uploads;
    int closings = 0;
    int pictures = 0;
    QTemporaryDir scratch;
};

TEST_F(BillTypeCreateDialogTest, TheHitGivesNameIconAndLetterFlagAndAFileIconIsRefused)
{
    // No book id is given, so the dialog falls back to book 1, and a hit that carries no kind
    // starts as an expense.
    auto word = dialog(std::nullopt, hit(QStringLiteral("🍜面条"), std::nullopt, true));
    EXPECT_EQ(word->nameField()->text(), QStringLiteral("🍜面条"));
    EXPECT_TRUE(word->useWordSwitch()->value());
    EXPECT_EQ(word->type().get().income, 2);
    EXPECT_EQ(word->bookId().get(), 1);

    // The icon is dropped when the dialog is built, so saving stops at the missing icon and the
    // dialog stays open.
    auto fileIcon = dialog(std::nullopt, hit(QStringLiteral("账本"), QStringLiteral("file:/etc/passwd")));
    EXPECT_FALSE(fileIcon->type().get().icon) << "a hit's icon is data, never a file";
    awaitTask(fileIcon->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择分类图标"));
    EXPECT_EQ(closings, 0);

    // This hit has a usable icon, which leaves the empty name as the only reason to refuse.
    auto unnamed = dialog(std::nullopt, hit(QString()));
    awaitTask(unnamed->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入分类名称"));
}

TEST_F(BillTypeCreateDialogTest, KindAndBookClearTheParentButADismissedChooserKeepsIt)
{
    auto made = dialog(std::nullopt, hit(QStringLiteral("夜宵")));
    EXPECT_EQ(made->parentText(), QStringLiteral("无"));
    ASSERT_NE(made->bookRow(), nullptr) << "a shared book exists";
    EXPECT_EQ(made->bookText(), QStringLiteral("个人账本"));

    parentAnswer = local(2001);
    awaitTask(made->chooseParent());
    EXPECT_EQ(made->type().get().fatherTid, 2001);
    EXPECT_EQ(made->parentText(), QStringLiteral("餐饮"));
    parentAnswer.reset();
    awaitTask(made->chooseParent());
    EXPECT_EQ(made->type().get().fatherTid, 2001) << "closing the chooser keeps the parent";

    // The chosen parent is an expense type and cannot hold an income type, so changing the kind
    // drops it.
    made->setIncome(1);
    EXPECT_FALSE(made->type().get().fatherTid);
    EXPECT_FALSE(made->showsNoBudgetRow()) << "income types have no budget switch";
    made->setIncome(2);
    EXPECT_TRUE(made->showsNoBudgetRow());

    // The change of kind cleared the parent, so it is chosen again to give the book chooser
    // something to keep or to clear.
    parentAnswer = local(2001);
    awaitTask(made->chooseParent());
    bookAnswer.reset();
    awaitTask(made->chooseBook());
    EXPECT_EQ(made->type().get().fatherTid, 2001) << "dismissing the book chooser changes nothing";
    // Type 2001 is a local type and no parent for a type of the shared book, so it goes. The
    // budget row goes too, although the kind is still expense.
    bookAnswer = BookManager::instance().bookOf(sharedBid);
    awaitTask(made->chooseBook());
    EXPECT_EQ(made->bookId().get(), sharedBid);
    EXPECT_FALSE(made->type().get().fatherTid);
    EXPECT_EQ(made->bookText(), QStringLiteral("合租"));
    EXPECT_FALSE(made->showsNoBudgetRow()) << "a shared book's types have no budget switch";
}

TEST_F(BillTypeCreateDialogTest, TheChosenIconReplacesTheNameOnlyWhileUntypedOrAsALetterIcon)
{
    const auto icon = [](const QString &name, bool useWord) {
        return QVariantMap {{QStringLiteral("icon"), QStringLiteral("mifan")},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("useWord"), useWord}};
    };
    // A null `typed` means the name was never touched, an empty one that the user emptied it. An
    // untouched name gives way to the chosen one unless that is empty, a typed name stays, and a
    // letter icon replaces even a typed name. The last row shows that the hit's name does not come
    // back into a field emptied by hand.
    const struct
    {
        const char *typed;
        const char *chosenName;
        bool useWord;
        const char *expected;
    } cases[] = {
        {nullptr, "米饭", false, "米饭"},
        {"我的", "米饭", false, "我的"},
        {"我的", "🍚", true, "🍚"},
        {nullptr, "", false, "面条"},
        {"", "", false, ""},
    };
    for (const auto &c : cases) {
        auto made = dialog(std::nullopt, hit(QStringLiteral("面条")));
        if (c.typed) {
            made->nameField()->setFocus();
            // With everything selected the first character replaces 面条 instead of being added to
            // it.
            made->nameField()->selectAll();
            // Typed as a person does, Chinese characters included.
            for (const QChar character : QString::fromUtf8(c.typed)) {
                // Key events are used because setText() does not emit Qt's textEdited signal,
                // which is how a line edit tells typing from a change made by code.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
                QApplication::sendEvent(made->nameField(), &press);
            }
            // The loop above sends nothing for an empty string, so Backspace deletes the selected
            // name and still counts as an edit.
            if (!*c.typed)
                QTest::keyClick(made->nameField(), Qt::Key_Backspace);
        }
        made->applyChosenIcon(icon(QString::fromUtf8(c.chosenName), c.useWord));
        EXPECT_EQ(made->nameField()->text(), QString::fromUtf8(c.expected)) << c.typed << " / " << c.chosenName;
        EXPECT_EQ(made->type().get().icon, QStringLiteral("mifan"));
        EXPECT_EQ(made->type().get().useWord(), c.useWord);
    }
    auto untouched = dialog(std::nullopt, hit(QStringLiteral("面条")));
    // No map at all is a dismissed icon chooser, and the hit's own icon stays.
    untouched->applyChosenIcon(std::nullopt);
    EXPECT_EQ(untouched->type().get().icon, QStringLiteral("canyin"));
}

TEST_F(BillTypeCreateDialogTest, ALocalNameIsRefusedPerLevelAndKindAndAcceptedElsewhere)
{
    // The rows run in order on one database, and accepted types stay. 早餐 saved under 购物 in the
    // fourth row is what raises the top-level count from 2 to 3 in the fifth, and 午餐 gets 1
    // because 早餐 already lies under 餐饮.
    const struct
    {
        const char *name;
        qint64 income;
        std::optional<qint64> father;
        bool accepted;
        qint64 count;
    } cases[] = {
        {"餐饮", 2, std::nullopt, false, 0}, // an active top type of that kind
        // The other kind. Its place counts the top types with sub types in
        // the whole cache: local 餐饮 and the shared book's 餐饮.
        {"餐饮", 1, std::nullopt, true, 2},
        {"早餐", 2, 2001, false, 0}, // the same sub type under the same parent
        {"早餐", 2, 2006, true, 0}, // under another parent, the first of its sub types
        {"早餐", 2, std::nullopt, true, 3}, // as a top type, 购物 having a sub type now
        {"午餐", 2, 2001, true, 1}, // the second sub type of 餐饮
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QString::fromUtf8(c.name))
                         .arg(c.income)
                         .arg(c.father.value_or(0))
                         .toStdString());
        const int before = closings;
        const QList<qint64> existing = tidsNamed(QString::fromUtf8(c.name));
        auto made = dialog(std::nullopt, hit(QString::fromUtf8(c.name)));
        // The kind is set before the parent, since a change of kind would clear a parent chosen
        // earlier.
        made->setIncome(c.income);
        if (c.father) {
            parentAnswer = local(*c.father);
            awaitTask(made->chooseParent());
        }
        awaitTask(made->onSaveBtn());
        const QList<qint64> after = tidsNamed(QString::fromUtf8(c.name));
        if (!c.accepted) {
            EXPECT_EQ(toasts.messages.last(), QStringLiteral("该分类已存在"));
            // A refusal must leave no new row and keep the dialog open, so that the name can be
            // changed.
            EXPECT_EQ(after, existing);
            EXPECT_EQ(closings, before);
            continue;
        }
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("添加分类成功"));
        EXPECT_EQ(closings, before + 1);
        ASSERT_EQ(after.size(), existing.size() + 1);
        // Read from the cache with no wait, so the new type has to be known to the manager by the
        // time saving ends.
        const BillTypeBean saved = local(after.last());
        EXPECT_EQ(saved.income, c.income);
        // A top type may have no parent or parent 0; both are read as 0 here.
        EXPECT_EQ(saved.fatherTid.value_or(0), c.father.value_or(0));
        EXPECT_EQ(saved.count, c.count) << "the sort position";
        EXPECT_EQ(saved.icon, QStringLiteral("canyin"));
    }
}

TEST_F(BillTypeCreateDialogTest, ADisabledTwinIsRestoredWithTheNewSettingsAfterAsking)
{
    // Declined: nothing changes.
    confirmAnswer = false;
    // The only 交通 is the disabled row 2003, so saving neither adds a second one nor refuses, but
    // asks first.
    auto declined = dialog(std::nullopt, hit(QStringLiteral("交通"), QStringLiteral("ditie")));
    awaitTask(declined->onSaveBtn());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("发现在您已停用分类中已经存在 「交通」 ，是否恢复并修改为当前设置？"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_TRUE(local(2003).del);

    // A "file:" icon the chooser did not make in this dialog is not read.
    confirmAnswer = true;
    auto foreign = dialog(std::nullopt, hit(QStringLiteral("交通")));
    BillTypeBean withFile = foreign->type().get();
    // The icon is put straight into the type without applyChosenIcon(), the way a picture of the
    // chooser comes in. Saving stops before the upload, so the recorder stays empty.
    withFile.icon = storedPicture();
    foreign->type().replace(withFile);
    awaitTask(foreign->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片处理失败"));
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(local(2003).del) << "a failed restore leaves the twin as it was";

    // A failed upload leaves the twin too.
    uploadAnswer.clear();
    // This picture does come in through applyChosenIcon(), so it gets as far as the upload, whose
    // empty answer ends the restore before the twin is written.
    auto failing = dialog(std::nullopt, hit(QStringLiteral("交通")));
    failing->applyChosenIcon(QVariantMap {{QStringLiteral("icon"), storedPicture()}});
    awaitTask(failing->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片上传失败"));
    EXPECT_TRUE(local(2003).del);
    EXPECT_EQ(closings, 0);

    // The chooser's picture goes up under "type", the twin takes it and the
    // flags, and the local file goes.
    uploadAnswer = QStringLiteral("https://cdn.example/type.png");
    auto restoring = dialog(std::nullopt, hit(QStringLiteral("交通")));
    const QString picture = storedPicture();
    restoring->applyChosenIcon(QVariantMap {{QStringLiteral("icon"), picture}});
    // Taken after the icon was applied, so that replacing the type keeps the picture and only adds
    // the flag.
    BillTypeBean flags = restoring->type().get();
    flags.extend2 = QStringLiteral("1");
    restoring->type().replace(flags);
    awaitTask(restoring->onSaveBtn());
    // The size after the colon depends on the encoded picture, so only the tag before it is
    // compared.
    EXPECT_EQ(uploads.last().section(QLatin1Char(':'), 0, 0), QStringLiteral("type"));
    // The cache follows the table once the write is announced.
    EXPECT_TRUE(processEventsUntil([] { return !local(2003).del; }));
    const BillTypeBean revived = local(2003);
    EXPECT_EQ(revived.icon, QStringLiteral("https://cdn.example/type.png"));
    EXPECT_EQ(revived.extend2, QStringLiteral("1"));
    EXPECT_EQ(tidsNamed(QStringLiteral("交通")), QList<qint64> {2003}) << "no duplicate";
    EXPECT_FALSE(FileUtil::localImageFile(picture)) << "the uploaded file is gone";
    // Only the last of the four dialogs closed: declining and both failures left theirs open.
    EXPECT_EQ(closings, 1);
}

TEST_F(BillTypeCreateDialogTest, ASharedBookGetsItsWholeListWithTheNewTypeUnderItsParent)
{
    // Found by their shared ids, because their local tids are given out by the sync. Both must be
    // there, since an unset father means a top type in the table below.
    const std::optional<BillTypeBean> food = BillTypeManager::instance().typeOfSTid(QStringLiteral("t1"));
    const std::optional<BillTypeBean> shopping = BillTypeManager::instance().typeOfSTid(QStringLiteral("t3"));
    ASSERT_TRUE(food && shopping);
    const struct
    {
        const char *name;
        std::optional<BillTypeBean> father;
        bool accepted;
        const char *spTid;
    } cases[] = {
        {"早餐", food, false, nullptr}, // already under 餐饮
        {"早餐", shopping, true, "t3"}, // the same name under another parent
        {"购物", std::nullopt, false, nullptr}, // a top type of that name and kind
        {"旅行", std::nullopt, true, nullptr},
    };
    // The number of updates expected so far. It grows with accepted rows only, so a refused
    // duplicate that still sent something would show.
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto made = dialog(sharedBid, hit(QString::fromUtf8(c.name)));
        EXPECT_TRUE(made->isSharedBook());
        if (c.father) {
            parentAnswer = c.father;
            awaitTask(made->chooseParent());
        }
        awaitTask(made->onSaveBtn());
        const int now = int(service.bodies(QStringLiteral("book/book/SB1/update_types/")).size());
        if (!c.accepted) {
            EXPECT_EQ(toasts.messages.last(), QStringLiteral("该分类已存在"));
            EXPECT_EQ(now, sent);
            continue;
        }
        ASSERT_EQ(now, ++sent);
        const Json types = sentTypes();
        SCOPED_TRACE(types.dump());
        // The new type goes at the end of the list. Its ten-character id is already in the
        // request, so it is made on this side and not by the service.
        const Json &added = types.back();
        EXPECT_EQ(added.value("n", std::string()), c.name);
        EXPECT_EQ(added.value("s", std::string()).size(), 10u);
        // A type without a parent may be sent with "f" missing, null or empty; all three mean a
        // top type.
        if (c.spTid)
            EXPECT_EQ(added.value("f", std::string()), c.spTid);
        else
            EXPECT_TRUE(!added.contains("f") || added["f"].is_null() || added["f"] == "");
        // The book starts with three types, so a list that also holds the new one has at least
        // four.
        EXPECT_GE(types.size(), 4u) << "the whole list goes";
    }
    EXPECT_EQ(closings, 2);

    // A refused sync leaves book and dialog as they were.
    service.refuse(QStringLiteral("book/book/"), QStringLiteral("fail"), QStringLiteral("忙"));
    auto offline = dialog(sharedBid, hit(QStringLiteral("宠物")));
    awaitTask(offline->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("共享账本同步失败，请重试"));
    EXPECT_EQ(int(service.bodies(QStringLiteral("book/book/SB1/update_types/")).size()), sent);
    EXPECT_EQ(closings, 2);
}

} // namespace
