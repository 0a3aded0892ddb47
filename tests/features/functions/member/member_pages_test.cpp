// The member manager, its archive and the member editor on a seeded
// database: the drop rules around the archive link, the order a member
// comes back in, deleting members in use or not, the index letters, and
// the editor's name and avatar rules.
#include "features/functions/member/member_archive_page.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/member/member_manager_page.h"

#include "common/file_util.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_members.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/member_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/az_index_list.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/swipe_action_cell.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace MemberPagesTests {

class MemberPagesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the managers initialised next work on the database it
        // prepares.
        FreshDatabaseTest::SetUp();
        awaitTask(MemberManager::instance().init());
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
        // A fixed code makes the confirmation answerable. typeCode() types the same four digits,
        // so the two must change together.
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
        MemberImageStore store;
        // Records the tag and whether any bytes arrived: "member:1" is a call tagged member with
        // content, "member:0" one with an empty array. The result is whatever uploadAnswer holds
        // at the time of the call, and an empty string plays a failed upload.
        store.uploadImage = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append(tag + u':' + QString::number(bytes.size() > 0));
            QString answer = uploadAnswer;
            co_return answer;
        };
        store.deleteImage = [this](std::optional<QString> reference) -> QCoro::Task<> {
            deleted.append(reference.value_or(QStringLiteral("<none>")));
            co_return;
        };
        // The picker has two separate outcomes: the reset callback, run first when pickReset is
        // set, and the returned path, where nullopt means that nothing was picked.
        store.pickImage = [this](QWidget *, std::function<void()> reset) -> QCoro::Task<std::optional<QString>> {
            if (pickReset)
                reset();
            std::optional<QString> picked = pickAnswer;
            co_return picked;
        };
        setMemberImageStore(store);
    }
    void TearDown() override
    {
        window.waitUntilClear();
        // The store's lambdas hold this fixture's address and the presenter points at its toasts
        // member. Both must be unhooked before the fixture is destroyed, or a later test would
        // call into a dead object.
        setMemberImageStore({});
        PinCodeConfirmDialog::setCodeSource({});
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Handles pending events first, then returns the manager's current state as a copy. The
    // optional is dereferenced unchecked, so the id must exist; tests that expect a member to be
    // gone ask memberOf() directly.
    static MemberBean member(qint64 mid)
    {
        drainEvents();
        return *MemberManager::instance().memberOf(mid);
    }
    // A bill split between the members, equal shares of 30.
    static qint64 splitBill(const QList<qint64> &mids)
    {
        BillBean bill;
        bill.amount = 30.0;
        // With two ids each member gets 15.
        bill.members = BillMembers::fromMembers(mids, 30.0);
        const qint64 rid = saveBill(bill);
        BillBean stored = bill;
        // The rid exists only once the bill is saved, so the bean must receive it before the
        // bill's member links are rebuilt from it.
        stored.rid = rid;
        MemberManager::instance().recreateBillMemberRel(stored);
        drainEvents();
        return rid;
    }
    // The split stored on a bill: each member's id and amount.
    static QList<std::pair<qint64, double>> splitOf(qint64 rid)
    {
        // Empty text covers a missing bill as well as a NULL column, and returns an empty list
        // before the parser, which would throw on it.
        const QString text = membersText(rid);
        QList<std::pair<qint64, double>> shares;
        if (text.isEmpty())
            return shares;
        // The column has two shapes. A bare integer such as 2 becomes {{2, 30.0}}, where the
        // amount is supplied here and not read from the row, so this helper fits only bills of 30
        // like those from splitBill().
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString());
        // A lone member is stored as its id and takes the whole amount.
        if (json.is_number_integer())
            return {{json.get<qint64>(), 30.0}};
        for (const BillMember &share : BillMembers::fromJson(json).members)
            shares.append({share.mid, share.amount});
        return shares;
    }
    static QString membersText(qint64 rid)
    {
        // Reads the column with plain SQL, so the tests check what is really in the row and not
        // what a manager holds in memory.
        const auto rows = dbInstance().database().rawQuery(
            QStringLiteral("SELECT members FROM bill_record WHERE rid = ?1"), {SqlValue(rid)});
        return rows.isEmpty() ? QString() : rows.first().optText(QStringLiteral("members")).value_or(QString());
    }
    // Must return void because ASSERT_NE does a plain return on failure. That return leaves only
    // this helper; the calling test goes on.
    void typeCode()
    {
        auto *dialog = window.settledView<PinCodeConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        // The keys go to whichever widget has the focus, so typing has to wait until the code
        // field has it.
        processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    }
    // The dialog is a child of the test window, but the tests delete it themselves once they are
    // done, so that one case's editor is gone before the next opens.
    MemberEditDialog *editor(std::optional<MemberBean> edited, bool share)
    {
        auto *made = new MemberEditDialog(std::move(edited), share, window.get());
        made->resize(400, 420);
        // The qualified name calls QWidget's own show, whatever the dialog class declares under
        // that name.
        made->QWidget::show();
        return made;
    }
    // A picture file in the private temporary folder, as the picker makes.
    static QString pickedPicture()
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        // A QImage built from a size starts with uninitialised pixels, so it is filled before
        // being encoded.
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return FileUtil::saveImageWithBytes(bytes, QStringLiteral("png"));
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    QStringList uploads;
    QStringList deleted;
    // Not empty, so uploads succeed unless a test changes it.
    QString uploadAnswer = QStringLiteral("https://img/member.webp");
    std::optional<QString> pickAnswer;
    bool pickReset = false;
};

TEST_F(MemberPagesTest, DropsAroundTheArchiveLinkFollowTheirRules)
{
    // The names are single letters so that a resulting order can be written as one string, such as
    // "bca".
    QList<MemberBean> members;
    for (const char *name : {"a", "b", "c"}) {
        MemberBean made;
        made.name = QString::fromLatin1(name);
        made.mid = members.size() + 1;
        members.append(made);
    }
    // Positions count the members first and then the archive link, so with three members the link
    // is 3 and 4 lies below it. The target is a slot counted before the dragged row is taken out:
    // moving 0 to 3 puts "a" at index 2. An order of nullopt means the drop is refused.
    const struct
    {
        const char *name;
        int from;
        int to;
        std::optional<QString> order;
    } cases[] = {
        {"right after the last member", 0, 3, QStringLiteral("bca")},
        {"below the archive link", 0, 4, std::nullopt},
        {"the archive link itself", 3, 0, std::nullopt},
        {"up to the top", 2, 0, QStringLiteral("cab")},
        {"onto its own place", 1, 1, QStringLiteral("abc")},
    };
    for (const auto &c : cases) {
        const std::optional<QList<MemberBean>> moved = MemberManagerPage::reorderedMembers(members, c.from, c.to);
        // Must be an ASSERT: past it, a moved list guarantees that c.order has a value too, which
        // the last comparison dereferences.
        ASSERT_EQ(moved.has_value(), c.order.has_value()) << c.name;
        if (!moved)
            continue;
        QString order;
        for (int index = 0; index < moved->size(); ++index) {
            order += moved->at(index).name;
            // A move also renumbers every member by position: for "bca", b gets 0, c gets 1 and a
            // gets 2.
            EXPECT_EQ(moved->at(index).sort, index) << c.name;
        }
        EXPECT_EQ(order, *c.order) << c.name;
    }
}

TEST_F(MemberPagesTest, TheAlphabeticalIndexIsTheDefaultAndFilesTheNamesUnderTheirLetters)
{
    // All six share sort 0, so only the letter and the order of storing can decide their places.
    // 张三 is expected under Z, for its pinyin zhang; the digit, the empty name and the emoji fall
    // under "#".
    for (const char *name : {"张三", "alice", "Bob", "1号", "", "😀Smile"})
        storeMember(QString::fromUtf8(name), 0);
    MemberManagerPage page;
    page.resize(420, 700);
    page.QWidget::show();
    // The list fills while events run, so the wait asks for all six entries and not just for the
    // list to exist.
    processEventsUntil([&page] { return page.azList() && page.azList()->items().size() == 6; });
    EXPECT_FALSE(page.isListMode());
    ASSERT_NE(page.azList(), nullptr);
    EXPECT_EQ(page.azList()->letters(), (QStringList {"#", "A", "B", "Z"}));
    QStringList order;
    for (const AzIndexItem &item : page.azList()->items())
        order.append(item.letter);
    EXPECT_EQ(order, (QStringList {"#", "#", "#", "A", "B", "Z"}));
    EXPECT_EQ(page.azList()->items().at(0).title, QStringLiteral("1号")) << "equal letters keep the custom order";
    EXPECT_EQ(page.azList()->items().at(0).actions.size(), 2);

    // Awaited so that the choice is in the key-value store before it is read back.
    awaitTask(page.setListMode(true));
    EXPECT_EQ(KVManager::instance().read<QString>(QString::fromLatin1(MemberManagerPage::kViewModeKey)),
              QStringLiteral("1"));
    // The second page is checked without being shown or given any events, so the saved mode has to
    // be picked up in its constructor.
    MemberManagerPage again;
    EXPECT_TRUE(again.isListMode());
}

TEST_F(MemberPagesTest, ArchivingTheLastMemberShowsTheEmptyStateWithTheArchiveLink)
{
    const qint64 mid = storeMember(QStringLiteral("Solo"), 0);
    MemberManagerPage page;
    page.resize(420, 700);
    page.QWidget::show();
    processEventsUntil([&page] { return page.shownMembers().size() == 1; });
    EXPECT_EQ(page.emptyCard(), nullptr);
    EXPECT_TRUE(awaitTask(page.onArchiveMember(member(mid))));
    // value(0) gives an empty string when no toast came, so a missing toast fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("已归档"));
    processEventsUntil([&page] { return page.emptyCard() && page.archiveLink(); });
    EXPECT_NE(page.emptyCard(), nullptr);
    EXPECT_NE(page.archiveLink(), nullptr);
    // Archiving keeps the member and marks it with del set to 1.
    EXPECT_EQ(member(mid).del, 1);
}

TEST_F(MemberPagesTest, AMemberComesBackAfterEveryActiveLocalMember)
{
    // The arguments after the name are the sort, the del mark (1 for archived) and the shared
    // book's id. The archived member's own sort of 9 must not influence the place it comes back
    // to.
    const qint64 archived = storeMember(QStringLiteral("Back"), 9, 1);
    EXPECT_EQ(ArchiveMembersPage::unarchiveSort(MemberManager::instance().members()), 0) << "no active member";
    storeMember(QStringLiteral("zero"), 0);
    storeMember(QStringLiteral("two"), 2);
    const qint64 unsorted = storeMember(QStringLiteral("empty"), 0);
    // Written by SQL to get a NULL sort into the row. The manager doesn't take part in this
    // update, hence the reload() further down.
    dbInstance().database().execute(QStringLiteral("UPDATE member SET sort = NULL WHERE mid = ?1"),
                                    {SqlValue(unsorted)});
    // A sort of 40 would push the result to 41 if shared members were counted.
    storeMember(QStringLiteral("shared"), 40, std::nullopt, QStringLiteral("sb-1"));
    const qint64 sharedArchived = storeMember(QStringLiteral("shared old"), 1, 1, QStringLiteral("sb-1"));
    MemberManager::instance().reload();
    drainEvents();

    ArchiveMembersPage page(true, {});
    processEventsUntil([&page] { return !page.shownMembers().isEmpty(); });
    ASSERT_EQ(page.shownMembers().size(), 1) << "a shared book's member is its server's to change";
    EXPECT_EQ(page.shownMembers().first().mid, archived);
    awaitTask(page.unarchive(member(archived)));
    // The active local members have sorts 0, 2 and NULL, so the first place after them is 3. The
    // archived 9 and the shared 40 leave no trace in it.
    EXPECT_EQ(member(archived).sort, 3);
    // Coming back clears del to null; it isn't set to 0.
    EXPECT_FALSE(member(archived).del.has_value());
    processEventsUntil([&page] { return page.emptyCard() != nullptr; });
    EXPECT_TRUE(page.shownMembers().isEmpty());
    EXPECT_FALSE(awaitTask(page.deleteArchived(member(sharedArchived))));
    EXPECT_TRUE(MemberManager::instance().memberOf(sharedArchived).has_value());
}

TEST_F(MemberPagesTest, DeletingAMemberInUseTakesTheTypedCodeAndKeepsTheOtherMembers)
{
    const qint64 used = storeMember(QStringLiteral("Used"), 0);
    const qint64 other = storeMember(QStringLiteral("Other"), 1);
    const qint64 idle = storeMember(QStringLiteral("Idle"), 2);
    const qint64 rid = splitBill({used, other});
    MemberManagerPage page(false, window.get());
    page.resize(420, 700);
    page.QWidget::show();

    // Nobody uses it: gone at once, no question.
    EXPECT_TRUE(awaitTask(page.onDeleteMember(member(idle))));
    drainEvents();
    EXPECT_FALSE(MemberManager::instance().memberOf(idle).has_value());
    EXPECT_EQ(window.top(), nullptr);

    // In use: the code dialog; closing it keeps everything.
    QCoro::Task<bool> cancelled = page.onDeleteMember(member(used));
    ASSERT_NE(window.settledView<PinCodeConfirmDialog>(), nullptr);
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(cancelled)));
    EXPECT_TRUE(MemberManager::instance().memberOf(used).has_value());

    // The second attempt uses the same member, so it also relies on the cancelled one having
    // changed nothing.
    QCoro::Task<bool> deleting = page.onDeleteMember(member(used));
    typeCode();
    EXPECT_TRUE(awaitTask(std::move(deleting)));
    drainEvents();
    EXPECT_FALSE(MemberManager::instance().memberOf(used).has_value());
    // The bill started as 15 and 15. If only the remaining id is stored, the 30 comes from
    // splitOf().
    const QList<std::pair<qint64, double>> expected {{other, 30.0}};
    EXPECT_EQ(splitOf(rid), expected) << "the remaining member takes the whole amount";
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已删除")));
}

TEST_F(MemberPagesTest, AnArchivedMemberInUseIsDeletedOnlyWithTheTypedCode)
{
    const qint64 used = storeMember(QStringLiteral("Old"), 0, 1);
    const qint64 other = storeMember(QStringLiteral("Other"), 1);
    // An archived member can still be part of a bill, which is what makes this deletion ask for
    // the code.
    const qint64 rid = splitBill({used, other});
    ArchiveMembersPage page(true, {}, window.get());
    page.QWidget::show();
    QCoro::Task<bool> deleting = page.deleteArchived(member(used));
    typeCode();
    EXPECT_TRUE(awaitTask(std::move(deleting)));
    drainEvents();
    EXPECT_FALSE(MemberManager::instance().memberOf(used).has_value());
    const QList<std::pair<qint64, double>> expected {{other, 30.0}};
    EXPECT_EQ(splitOf(rid), expected);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("删除成功")));
}

TEST_F(MemberPagesTest, TheSearchCoversTheActiveLocalMembersOrEveryBill)
{
    // Checked before any member is stored: an empty id list is the form that covers every bill.
    EXPECT_TRUE(MemberManagerPage::memberSearchFilter().memberIds.isEmpty());
    const qint64 active = storeMember(QStringLiteral("A"), 0);
    // B is archived and C belongs to a shared book, so neither id may appear in the filter.
    storeMember(QStringLiteral("B"), 1, 1);
    storeMember(QStringLiteral("C"), 2, std::nullopt, QStringLiteral("sb"));
    drainEvents();
    EXPECT_EQ(MemberManagerPage::memberSearchFilter().memberIds, QList<qint64> {active});
    const BillQueryFilter analyse = MemberManagerPage::memberAnalyseFilter(member(active));
    EXPECT_EQ(analyse.memberIds, QList<qint64> {active});
    EXPECT_EQ(analyse.income, 2);
}

TEST_F(MemberPagesTest, TheEditorTrimsAndRefusesATakenNameOnlyForANewLocalMember)
{
    storeMember(QStringLiteral("Taken"), 0, 1);
    const qint64 existing = storeMember(QStringLiteral("Mine"), 1);
    // A toast means the save is refused and returns nothing; without one it returns the member.
    // The stored flag tells whether the manager must hold the result as well, which for a shared
    // book it must not.
    const struct
    {
        const char *name;
        std::optional<qint64> edited;
        bool share;
        QString typed;
        std::optional<QString> toast;
        bool stored;
    } cases[] = {
        {"blanks only", std::nullopt, false, QStringLiteral("   "), QStringLiteral("请输入成员名字"), false},
        {"taken by an archived member", std::nullopt, false, QStringLiteral(" Taken "), QStringLiteral("成员名已存在"),
         false},
        {"renaming to a taken name", existing, false, QStringLiteral("Taken"), std::nullopt, true},
        {"shared book: taken is fine, nothing stored", std::nullopt, true, QStringLiteral("Taken"), std::nullopt,
         false},
        {"trimmed", std::nullopt, false, QStringLiteral("  New one "), std::nullopt, true},
    };
    for (const auto &c : cases) {
        toasts.messages.clear();
        drainEvents();
        // Taken anew for each case, as the cases share one database. Only a new local member
        // raises the count: renaming keeps it, and so do the refused and shared cases.
        const qsizetype before = MemberManager::instance().members().size();
        MemberEditDialog *dialog
            = editor(c.edited ? std::optional<MemberBean>(member(*c.edited)) : std::nullopt, c.share);
        // A new member opens with a random avatar already set. The second half of the condition
        // exempts edited members, which keep the image they have.
        EXPECT_TRUE(dialog->member().image.value_or(QString()).startsWith(QStringLiteral("random://")) || c.edited)
            << c.name;
        dialog->nameField()->setText(c.typed);
        const std::optional<MemberBean> result = awaitTask(dialog->onSave());
        drainEvents();
        EXPECT_EQ(toasts.messages.value(0), c.toast.value_or(QString())) << c.name;
        EXPECT_EQ(result.has_value(), !c.toast.has_value()) << c.name;
        if (result)
            EXPECT_EQ(result->name, c.typed.trimmed()) << c.name;
        // The stored flag also guards the dereference of mid, since a result that wasn't stored
        // needn't have an id.
        if (c.stored && result)
            EXPECT_EQ(member(*result->mid).name, c.typed.trimmed()) << c.name;
        EXPECT_EQ(MemberManager::instance().members().size(), before + (c.stored && !c.edited ? 1 : 0)) << c.name;
        EXPECT_TRUE(uploads.isEmpty()) << c.name << ": a random avatar is not uploaded";
        delete dialog;
    }
}

TEST_F(MemberPagesTest, APictureIsReadUploadedAndDeletedOnlyWhenPickedHere)
{
    MemberBean stored;
    stored.name = QStringLiteral("Pic");
    stored.image = QStringLiteral("https://img/old.webp");
    // The bean has no mid, so it goes in as a new member, and the id is read from the bean that
    // comes back.
    const qint64 mid = *MemberManager::instance().updateMember(stored).mid;
    // An empty answer is a failed upload. removeFile deletes the picture between picking and
    // saving, so the save finds nothing to read.
    const struct
    {
        const char *name;
        bool pick;
        bool removeFile;
        QString answer;
        std::optional<QString> toast;
        std::optional<QString> image;
    } cases[] = {
        {"uploaded", true, false, QStringLiteral("https://img/new.webp"), std::nullopt,
         QStringLiteral("https://img/new.webp")},
        {"upload fails", true, false, QString(), QStringLiteral("图片上传失败"), std::nullopt},
        {"the file went away: nothing to compress", true, true, QStringLiteral("https://x"),
         QStringLiteral("图片处理失败"), std::nullopt},
    };
    for (const auto &c : cases) {
        toasts.messages.clear();
        uploads.clear();
        deleted.clear();
        uploadAnswer = c.answer;
        const QString file = pickedPicture();
        pickAnswer = file;
        MemberEditDialog *dialog = editor(member(mid), false);
        awaitTask(dialog->onImageTap());
        // Picking only puts the local path into the edited member; the upload waits for onSave().
        EXPECT_EQ(dialog->member().image, file) << c.name;
        if (c.removeFile)
            QFile::remove(file);
        const std::optional<MemberBean> result = awaitTask(dialog->onSave());
        drainEvents();
        EXPECT_EQ(toasts.messages.value(0), c.toast.value_or(QString())) << c.name;
        // A failed upload was still attempted with real bytes, so it is recorded like a successful
        // one. With the file gone, the store must not be called at all.
        EXPECT_EQ(uploads, c.removeFile ? QStringList {} : QStringList {QStringLiteral("member:1")}) << c.name;
        if (c.image) {
            ASSERT_TRUE(result.has_value()) << c.name;
            EXPECT_EQ(member(mid).image, *c.image) << c.name;
            EXPECT_EQ(deleted, QStringList {QStringLiteral("https://img/old.webp")})
                << c.name << ": the old avatar goes after the member was stored";
            EXPECT_FALSE(QFile::exists(file)) << c.name << ": the picked copy is removed once uploaded";
        } else {
            // On failure the save returns nothing and the old avatar must stay, as the stored
            // member still refers to it.
            EXPECT_FALSE(result.has_value()) << c.name;
            EXPECT_TRUE(deleted.isEmpty()) << c.name;
        }
        // Cleans up after the failing cases. After a successful upload the file is already gone
        // and the call merely returns false.
        QFile::remove(file);
        delete dialog;
        // Back to the old picture for the next case.
        MemberBean reset = member(mid);
        reset.image = QStringLiteral("https://img/old.webp");
        MemberManager::instance().updateMember(reset);
    }

    // A path that came with the member is data: never read, uploaded or deleted.
    MemberBean foreign = member(mid);
    // A local path that this dialog's picker didn't supply. Only the name is changed below, so the
    // path has to come through the save untouched.
    foreign.image = QStringLiteral("/etc/hostname");
    MemberManager::instance().updateMember(foreign);
    uploads.clear();
    deleted.clear();
    MemberEditDialog *dialog = editor(member(mid), false);
    dialog->nameField()->setText(QStringLiteral("Renamed"));
    EXPECT_TRUE(awaitTask(dialog->onSave()).has_value());
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(member(mid).image, QStringLiteral("/etc/hostname"));
    delete dialog;

    // The picker's reset leaves no picture; a random one replaces an upload.
    pickAnswer.reset();
    pickReset = true;
    // The member is stored locally, but the editor is opened in shared mode, so the save must hand
    // back the edit without touching the stored row.
    dialog = editor(member(mid), true);
    awaitTask(dialog->onImageTap());
    // An empty optional wouldn't equal QString(), so this requires an image that is present but
    // empty.
    EXPECT_EQ(dialog->member().image, QString());
    dialog->randomAvatar();
    EXPECT_TRUE(dialog->member().image->startsWith(QStringLiteral("random://")));
    EXPECT_EQ(dialog->member().image->size(), 17);
    deleted.clear();
    EXPECT_TRUE(awaitTask(dialog->onSave()).has_value());
    EXPECT_TRUE(deleted.isEmpty()) << "a shared-book edit leaves the pictures to its book";
    EXPECT_EQ(member(mid).image, QStringLiteral("/etc/hostname")) << "and stores nothing";
    delete dialog;
}

} // namespace MemberPagesTests
