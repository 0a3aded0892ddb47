// The shared book's type page on a seeded book: moves, taken names,
// deletions with sub-types or bills (creator and member), the save steps in
// their order with each failing, a stored change meeting unsaved edits, and
// leaving with and without edits.
#include "features/functions/share_book/share_book_type_page.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "common/gzip_text.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "support/bill_fixture.h"
#include "support/signed_in_user.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTest>

#include <nlohmann/json.hpp>

namespace ShareBookTypePageTests {

// Toasts of server answers arrive once the answer was read: wait for it.
bool lastToastBecomes(const RecordingToasts &toasts, const QString &text)
{
    // Compares against the newest message and gives up with false when the wait runs out, so a
    // caller sees a failed check instead of a hang.
    return processEventsUntil([&] { return !toasts.messages.isEmpty() && toasts.messages.last() == text; });
}

// The seeded book has two expense types, Food with the sub-types Lunch and Dinner, and Car, and
// one income type, Salary. Pages work on a list of their own. Saving goes through three callbacks
// that log their names in steps and return the results a case has set, so the order of a save and
// a failure at any stage can be checked without a server.
class ShareBookTypePageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BookManager::instance().init());
        awaitTask(BillTypeManager::instance().init());
        setToastPresenter(&toasts);
        signInForTest(7);
        // The icons differ on purpose: Food's is a web address, Car's a file entry and the rest
        // are plain names. The saving case uses this to show which of them are handed over for
        // deletion.
        food = type(QStringLiteral("Food"), QStringLiteral("F"), std::nullopt, 2, QStringLiteral("https://img/7/f.png"));
        // Food must be stored first, because its sub-types copy both of its ids.
        lunch = type(QStringLiteral("Lunch"), QStringLiteral("L"), food, 2);
        dinner = type(QStringLiteral("Dinner"), QStringLiteral("D"), food, 2);
        car = type(QStringLiteral("Car"), QStringLiteral("C"), std::nullopt, 2, QStringLiteral("file:car.png"));
        salary = type(QStringLiteral("Salary"), QStringLiteral("S"), std::nullopt, 1);
        BillBookBean made;
        made.name = QStringLiteral("Trip");
        made.sBid = QStringLiteral("SB1");
        made.ownerUser = 7;
        // The book lists its types as local row ids joined by commas, and their order here is the
        // order the page shows.
        made.types = QStringList {id(food), id(lunch), id(dinner), id(car), id(salary)}.join(QLatin1Char(','));
        book = BookManager::instance().updateBillBook(made);
        drainEvents();
    }
    void TearDown() override
    {
        window.waitUntilClear();
        signInForTest(0);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }
    // Needs a stored type: without a row id the optional is read empty.
    static QString id(const BillTypeBean &type) { return QString::number(*type.tid); }
    static BillTypeBean type(const QString &name, const QString &sTid, const std::optional<BillTypeBean> &parent,
                             qint64 income, QString icon = QStringLiteral("food"))
    {
        BillTypeBean made;
        made.name = name;
        made.icon = icon;
        made.income = income;
        made.sTid = sTid;
        made.sBid = QStringLiteral("SB1");
        // A sub-type names its parent twice, by local row in fatherTid and by server id in spTid.
        // A first-level type has neither.
        if (parent) {
            made.fatherTid = parent->tid;
            made.spTid = parent->sTid;
        }
        // The callers read tid from the bean returned below, so they depend on updateType filling
        // it in on this very object.
        BillTypeManager::instance().updateType(made);
        return made;
    }
    // Saves a bill in any book given by its row id, so a case can use the same type in this book
    // and in another one.
    qint64 billOf(const BillTypeBean &type, qint64 bid)
    {
        BillBean bill;
        bill.tid = type.tid;
        bill.bid = bid;
        return saveBill(bill);
    }
    ShareBookTypePage *page(std::optional<qint64> income = std::nullopt)
    {
        // The window owns the page and the callback just counts, so a page lives on after it has
        // closed. Without an income kind the page opens on expenses.
        auto *made = new ShareBookTypePage(book, income, true, [this] { ++closes; }, window.get());
        ShareBookTypeSaving saving;
        // The results typesOk and billsOk are read when a save runs, so they may be set after the
        // page was made.
        saving.updateTypes = [this](QString sBid, QList<BillTypeBean> types) -> QCoro::Task<bool> {
            steps.append(QStringLiteral("types"));
            sentBid = sBid;
            sent = types;
            co_return typesOk;
        };
        saving.deleteBills = [this](QList<BillBean> bills) -> QCoro::Task<bool> {
            steps.append(QStringLiteral("bills"));
            // Reads the local row id of each bill, so the page must pass on bills that are stored.
            for (const BillBean &bill : bills)
                deletedRids.append(*bill.rid);
            co_return billsOk;
        };
        saving.deleteImages = [this](QStringList icons) -> QCoro::Task<> {
            steps.append(QStringLiteral("images"));
            deletedIcons = icons;
            co_return;
        };
        made->setSaving(std::move(saving));
        made->resize(420, 700);
        made->show();
        return made;
    }
    static QStringList names(const QList<BillTypeBean> &types)
    {
        QStringList found;
        for (const BillTypeBean &type : types)
            found.append(type.shortname());
        return found;
    }
    // ASSERT_NE leaves the function it stands in, which has to return void. If no alert appears,
    // this helper ends with a failure and the case itself goes on.
    void answerAlert(bool yes)
    {
        auto *alert = window.settledView<AlertDialogView>();
        ASSERT_NE(alert, nullptr);
        clickCentre(yes ? alert->okButton() : alert->cancelButton());
    }

    HttpController &http = HttpController::instance();
    DialogTestWindow window;
    RecordingToasts toasts;
    BillTypeBean food, lunch, dinner, car, salary;
    BillBookBean book;
    int closes = 0;
    bool typesOk = true;
    bool billsOk = true;
    // The callbacks' names in the order they were called; a step that was not reached is absent.
    QStringList steps;
    QString sentBid;
    QList<BillTypeBean> sent;
    QList<qint64> deletedRids;
    QStringList deletedIcons;
};

TEST_F(ShareBookTypePageTest, OpensOnTheGivenKindWithTheBooksTwoLevels)
{
    // The kind is 1 for income and 2 for expense. The page's own value, the sliding control and
    // the stacked widget are checked one by one, as they could drift apart when the page opens on
    // a kind other than the default.
    ShareBookTypePage *incomeFirst = page(1);
    EXPECT_EQ(incomeFirst->kind(), 1);
    EXPECT_EQ(incomeFirst->findChild<ZySlidingControl *>()->value().value<qint64>(), 1);
    EXPECT_EQ(incomeFirst->findChild<QStackedWidget *>()->currentIndex(), 1);
    EXPECT_EQ(names(incomeFirst->firstLevel(1)), QStringList {QStringLiteral("Salary")});

    ShareBookTypePage *types = page();
    EXPECT_EQ(types->kind(), 2);
    EXPECT_EQ(names(types->firstLevel(2)), (QStringList {QStringLiteral("Food"), QStringLiteral("Car")}));
    EXPECT_EQ(names(types->subTypesOf(food)), (QStringList {QStringLiteral("Lunch"), QStringLiteral("Dinner")}));
    EXPECT_FALSE(types->hasChanged());
    // Food is expanded first, since the cells of its sub-types and the add cell are looked for in
    // its opened part.
    types->setExpanded(QStringLiteral("F"), true);
    EXPECT_NE(types->cell(QStringLiteral("L")), nullptr);
    EXPECT_NE(types->addCell(QStringLiteral("F")), nullptr);
}

TEST_F(ShareBookTypePageTest, MovesChangeOnlyTheWorkingList)
{
    ShareBookTypePage *types = page();
    // Positions count the first-level types of the expense kind: Food is 0 and Car is 1. The
    // sub-types and Salary take no place in this count.
    types->reorderFirst(0, 1);
    EXPECT_EQ(names(types->firstLevel(2)), (QStringList {QStringLiteral("Car"), QStringLiteral("Food")}));
    EXPECT_TRUE(types->hasChanged());

    types->reorderSub(food, 0, 9);
    EXPECT_EQ(names(types->subTypesOf(food)), (QStringList {QStringLiteral("Dinner"), QStringLiteral("Lunch")}))
        << "a drop beyond the last sub-type places it last";
    // Two sub-types hold 0 and 1, so 2 is the add chip; it cannot be dragged and the order stays
    // as it was.
    types->reorderSub(food, 2, 0);
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("这是添加按钮~")));
    EXPECT_EQ(names(types->subTypesOf(food)), (QStringList {QStringLiteral("Dinner"), QStringLiteral("Lunch")}));

    // Food goes under Car: its own sub-types become first-level first.
    EXPECT_TRUE(types->moveUnder(*types->typeOfSTid(QStringLiteral("F")), car));
    // Types have two levels, so Food cannot take Dinner and Lunch along. They appear on the first
    // level in the order the earlier move gave them, and their link to Food is cleared.
    EXPECT_EQ(names(types->firstLevel(2)),
              (QStringList {QStringLiteral("Dinner"), QStringLiteral("Lunch"), QStringLiteral("Car")}));
    EXPECT_EQ(names(types->subTypesOf(car)), QStringList {QStringLiteral("Food")});
    EXPECT_EQ(types->typeOfSTid(QStringLiteral("F"))->fatherTid, car.tid);
    EXPECT_FALSE(types->typeOfSTid(QStringLiteral("L"))->fatherTid.has_value());

    // A sub-type moved on keeps its local parent id until the server answers.
    EXPECT_TRUE(types->moveSubTo(*types->typeOfSTid(QStringLiteral("F")), *types->typeOfSTid(QStringLiteral("L"))));
    EXPECT_EQ(names(types->subTypesOf(lunch)), QStringList {QStringLiteral("Food")});
    // After the move Food is listed under Lunch, while fatherTid still names Car. On the page the
    // parent is therefore decided by the server id in spTid, and fatherTid must not be used to
    // find a type's place here.
    EXPECT_EQ(types->typeOfSTid(QStringLiteral("F"))->fatherTid, car.tid);

    // Taken names are said and change nothing.
    BillTypeBean carAsSub;
    // A sub-type called Car may exist next to the first-level Car, because names clash within one
    // level. The clash comes when it is raised to the first level.
    carAsSub.name = QStringLiteral("Car");
    carAsSub.income = 2;
    ASSERT_TRUE(types->addType(carAsSub, *types->typeOfSTid(QStringLiteral("D"))));
    // Copied, because the list goes on changing below and this entry is looked up again by its
    // server id.
    const BillTypeBean subCar = types->types().last();
    EXPECT_FALSE(types->toFirstLevel(subCar));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("已存在一级分类「Car」")));
    // Lunch already has a Food, moved there above. This second one is accepted under Dinner and
    // then refused when it is to move to Lunch.
    BillTypeBean foodAsSub;
    foodAsSub.name = QStringLiteral("Food");
    foodAsSub.income = 2;
    ASSERT_TRUE(types->addType(foodAsSub, *types->typeOfSTid(QStringLiteral("D"))));
    const QList<BillTypeBean> before = types->types();
    EXPECT_FALSE(types->moveSubTo(types->types().last(), *types->typeOfSTid(QStringLiteral("L"))));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("「Lunch」已存在二级分类「Food」")));
    // The refused move must leave the working list in the same order, not merely with the same
    // number of entries.
    EXPECT_EQ(names(types->types()), names(before));
    EXPECT_EQ(types->typeOfSTid(*subCar.sTid)->spTid, QStringLiteral("D"));
    // After all these moves the book's list and the type's row are still as seeded, since no save
    // has run.
    EXPECT_EQ(BookManager::instance().bookOf(*book.bid).types, book.types) << "nothing stored";
    EXPECT_EQ(BillTypeManager::instance().typeOfTid(*food.tid).spTid, std::nullopt);
}

TEST_F(ShareBookTypePageTest, ATakenNameIsRefusedOnlyAtTheSameLevel)
{
    ShareBookTypePage *types = page();
    // A name is taken only among types of the same kind under the same parent. Lunch is refused
    // under Food and accepted under Car, and Salary is free as an expense because the seeded one
    // is an income.
    const struct
    {
        const char *name;
        QString typeName;
        std::optional<BillTypeBean> parent;
        bool added;
    } cases[] = {
        {"a first-level name taken", QStringLiteral("Car"), std::nullopt, false},
        {"a sub-type name under its parent", QStringLiteral("Lunch"), food, false},
        {"a sub-type name under another parent", QStringLiteral("Lunch"), car, true},
        {"a sub-type name as first-level", QStringLiteral("Dinner"), std::nullopt, true},
        {"an income name as an expense", QStringLiteral("Salary"), std::nullopt, true},
    };
    for (const auto &c : cases) {
        const qsizetype count = types->types().size();
        BillTypeBean made;
        made.name = c.typeName;
        made.icon = QStringLiteral("food");
        made.income = 2;
        EXPECT_EQ(types->addType(made, c.parent), c.added) << c.name;
        // A refused type leaves the count as it was; an accepted one adds exactly one entry.
        EXPECT_EQ(types->types().size(), count + (c.added ? 1 : 0)) << c.name;
        if (!c.added) {
            EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("分类名重复"))) << c.name;
            continue;
        }
        const BillTypeBean &added = types->types().last();
        // The page makes up a server id of ten characters, which is how cells and sub-types refer
        // to the new type. The row id stays empty, as nothing has been stored.
        EXPECT_EQ(added.sTid.value_or(QString()).size(), 10) << c.name;
        EXPECT_FALSE(added.tid.has_value()) << c.name;
        EXPECT_EQ(added.spTid, c.parent ? c.parent->sTid : std::nullopt) << c.name;
    }
}

TEST_F(ShareBookTypePageTest, DeletingAsksAboutSubTypesAndBillsOfThisBookOnly)
{
    // Car is used by a bill of another book only: no question.
    billOf(car, 1);
    ShareBookTypePage *types = page();
    // Awaited without answering anything: the bill belongs to book 1, so it must not count as a
    // use of the type in this book.
    awaitTask(types->onDel(car));
    EXPECT_FALSE(types->typeOfSTid(QStringLiteral("C")).has_value());
    // The page keeps removed types in a list of their own, which the save later works from.
    ASSERT_EQ(types->deleted().size(), 1);

    // Food has sub-types: a "no" keeps everything.
    QCoro::Task<> declined = types->onDel(food);
    answerAlert(false);
    awaitTask(std::move(declined));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("操作已取消")));
    EXPECT_EQ(names(types->subTypesOf(food)).size(), 2);
    QCoro::Task<> accepted = types->onDel(food);
    answerAlert(true);
    awaitTask(std::move(accepted));
    // Deleting a parent does not delete its sub-types; Lunch and Dinner move up to the first
    // level.
    EXPECT_EQ(names(types->firstLevel(2)), (QStringList {QStringLiteral("Lunch"), QStringLiteral("Dinner")}));
    // Car and Food. The sub-types that moved up are not counted as deleted.
    EXPECT_EQ(types->deleted().size(), 2);

    // A type added here goes at once and is not sent as deleted.
    BillTypeBean made;
    made.name = QStringLiteral("New");
    made.income = 2;
    ASSERT_TRUE(types->addType(made, std::nullopt));
    // The server has never heard of this type, so there is nothing to report as deleted and the
    // count stays at 2.
    awaitTask(types->onDel(types->types().last()));
    EXPECT_EQ(types->deleted().size(), 2);
}

TEST_F(ShareBookTypePageTest, ATypeInUseIsDeletedByTheCreatorOnly)
{
    // One bill in this very book is enough to count Lunch as used.
    billOf(lunch, *book.bid);
    {
        // User 8 is not the owner given to the book in SetUp, and is signed in before the page is
        // made.
        signInForTest(8);
        ShareBookTypePage *member = page();
        // Refused with a toast and without a question, so the task can be awaited directly.
        awaitTask(member->onDel(lunch));
        EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("只有账本创建者才能删除分类")));
        EXPECT_TRUE(member->typeOfSTid(QStringLiteral("L")).has_value());
        awaitTask(member->onDel(car));
        EXPECT_FALSE(member->typeOfSTid(QStringLiteral("C")).has_value()) << "a member deletes an unused type";
    }
    signInForTest(7);
    // The member's deletion of Car was never saved, so the creator's page starts again from the
    // full stored list.
    ShareBookTypePage *creator = page();
    QCoro::Task<> deleting = creator->onDel(lunch);
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    // The creator must be told that the linked bills go too, before the deletion is confirmed.
    EXPECT_TRUE(labelTexts(alert).join(QString()).contains(QStringLiteral("关联账单也将会被删除")));
    clickCentre(alert->okButton());
    awaitTask(std::move(deleting));
    EXPECT_FALSE(creator->typeOfSTid(QStringLiteral("L")).has_value());
}

TEST_F(ShareBookTypePageTest, SavingSendsTheTypesFirstAndTheirBillsAfterTheServersOk)
{
    // Car is used by one bill of this book and by one of book 1. Just the first may be handed to
    // the bill step.
    const qint64 shared = billOf(car, *book.bid);
    billOf(car, 1);
    // A failing step ends the save: refused types leave bills and images untouched, and refused
    // bills leave the images. Images come last, so no picture is given up while the save can still
    // fail.
    const struct
    {
        const char *name;
        bool typesOk;
        bool billsOk;
        QStringList steps;
        bool saved;
    } cases[] = {
        {"the list refused", false, true, {QStringLiteral("types")}, false},
        {"the bills refused", true, false, {QStringLiteral("types"), QStringLiteral("bills")}, false},
        {"all taken", true, true, {QStringLiteral("types"), QStringLiteral("bills"), QStringLiteral("images")}, true},
    };
    // No round stores anything, as the callbacks merely record, so each new page starts from the
    // five seeded types.
    for (const auto &c : cases) {
        steps.clear();
        deletedRids.clear();
        deletedIcons.clear();
        typesOk = c.typesOk;
        billsOk = c.billsOk;
        ShareBookTypePage *types = page();
        // Both deletions ask: Car because of its bill in this book, Food because of its sub-types.
        QCoro::Task<> deleting = types->onDel(car);
        answerAlert(true);
        awaitTask(std::move(deleting));
        QCoro::Task<> deletingFood = types->onDel(food);
        answerAlert(true);
        awaitTask(std::move(deletingFood));
        EXPECT_EQ(awaitTask(types->onSave()), c.saved) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(sentBid, QStringLiteral("SB1")) << c.name;
        // Lunch and Dinner are sent as first-level types after Food was deleted; Salary is sent
        // too, although its kind was not on show.
        EXPECT_EQ(names(sent), (QStringList {QStringLiteral("Lunch"), QStringLiteral("Dinner"), QStringLiteral("Salary")}))
            << c.name;
        if (c.steps.contains(QStringLiteral("bills")))
            EXPECT_EQ(deletedRids, QList<qint64> {shared}) << c.name << ": this book's bill only";
        // Of the two deleted types just Food has a web address as its icon. Car's file entry must
        // not be passed on. After a failure the deleted types are kept instead, so the save can be
        // tried again.
        if (c.saved)
            EXPECT_EQ(deletedIcons, QStringList {QStringLiteral("https://img/7/f.png")}) << c.name;
        else
            EXPECT_FALSE(types->deleted().isEmpty()) << c.name << ": the edits stay";
        // The bill rows survive even a completed save, because the page leaves their removal to
        // the callback.
        EXPECT_TRUE(BillController::instance().hasBillOfTid({*car.tid})) << c.name << ": the page deletes no row";
        // Each round makes a page of its own, so the old one is removed instead of piling up in
        // the window until the end.
        delete types;
    }
}

TEST_F(ShareBookTypePageTest, AStoredChangeReplacesTheListOnlyWhileNothingWasEdited)
{
    // Two pages on the same book receive the same stored change; one has an unsaved move and the
    // other has none.
    ShareBookTypePage *edited = page();
    ShareBookTypePage *untouched = page();
    edited->reorderFirst(0, 1);
    BillBookBean changed = BookManager::instance().bookOf(*book.bid);
    // The stored list loses Lunch and Dinner and puts Car first, which leaves three types.
    changed.types = QStringList {id(car), id(food), id(salary)}.join(QLatin1Char(','));
    BookManager::instance().updateBillBook(changed);
    // Waiting for the untouched page proves that the change has been delivered. Without it the
    // edited page could pass simply because nothing had arrived yet.
    ASSERT_TRUE(processEventsUntil([&] { return untouched->types().size() == 3; }));
    EXPECT_EQ(names(untouched->firstLevel(2)), (QStringList {QStringLiteral("Car"), QStringLiteral("Food")}));
    EXPECT_EQ(edited->types().size(), 5) << "the unsaved edit is kept";
    EXPECT_EQ(names(edited->firstLevel(2)), (QStringList {QStringLiteral("Car"), QStringLiteral("Food")}));
    EXPECT_EQ(names(edited->subTypesOf(food)).size(), 2);
}

TEST_F(ShareBookTypePageTest, LeavingAsksOnlyWithEditsAndStaysWhenTheSaveFails)
{
    ShareBookTypePage *types = page();
    // Awaited at once: a question here would leave the task without an answer.
    awaitTask(types->leave());
    EXPECT_EQ(closes, 1) << "no edits: no question";

    types = page();
    types->reorderFirst(0, 1);
    typesOk = false;
    QCoro::Task<> failing = types->leave();
    // Yes means save and leave. The save is refused, so the page stays with its edits.
    answerAlert(true);
    awaitTask(std::move(failing));
    EXPECT_EQ(closes, 1) << "a refused save keeps the page";
    QCoro::Task<> declining = types->leave();
    // No means leave without saving, so the page closes although typesOk is still false.
    answerAlert(false);
    awaitTask(std::move(declining));
    EXPECT_EQ(closes, 2);
}

TEST_F(ShareBookTypePageTest, TheKeyboardReachesRowsAndCellsAndMovesThem)
{
    ShareBookTypePage *types = page();
    // This local pointer hides the fixture's type of the same name, which is why this->food is
    // written further down.
    QWidget *food = types->row(QStringLiteral("F"));
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->focusPolicy(), Qt::StrongFocus);
    food->setFocus();
    QTest::keyClick(food, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(types->firstLevel(2)), (QStringList {QStringLiteral("Car"), QStringLiteral("Food")}));
    // The row is looked up again after the move, since reordering may build new row widgets and
    // the earlier pointer may no longer be the one on show.
    ASSERT_NE(types->row(QStringLiteral("F")), nullptr);
    EXPECT_TRUE(types->row(QStringLiteral("F"))->hasFocus()) << "the moved row keeps the focus";

    QTest::keyClick(types->row(QStringLiteral("F")), Qt::Key_Space);
    QWidget *lunch = types->cell(QStringLiteral("L"));
    ASSERT_NE(lunch, nullptr) << "Space opens the sub-types";
    // Control with Right moves a sub-type one place along its row, so Lunch changes places with
    // Dinner, as Control with Down did for the rows.
    QTest::keyClick(lunch, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(names(types->subTypesOf(this->food)), (QStringList {QStringLiteral("Dinner"), QStringLiteral("Lunch")}));
    QTest::keyClick(types->cell(QStringLiteral("L")), Qt::Key_Menu);
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr) << "the menu key opens the sub-type's actions";
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("移至其他一级分类")));
    EXPECT_TRUE(labelTexts(sheet).contains(QStringLiteral("查看账单")));
    // The sheet has no task held here, so it is closed with Escape and waited out before the case
    // ends.
    window.pressEscape();
    window.waitUntilClear();
}

TEST_F(ShareBookTypePageTest, TheManagerSendsTheListAndTheServersAnswerReplacesTheBooksTypes)
{
    // The fixture has no server because the other cases save through callbacks. This one calls the
    // manager directly and points the shared controller at a server of its own.
    FakeServer server;
    http.setBaseUrl(server.baseUrl());
    nlohmann::ordered_json sentTypes;
    // The server keeps Food and Lunch, renames Lunch, and adds Snack under Food.
    server.on(QStringLiteral("POST"), QStringLiteral("/book/book/SB1/update_types/"), [&sentTypes](const FakeRequest &request) {
        // The list is sent as zipped JSON in a string field and has to be unpacked before it can
        // be checked.
        const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
        sentTypes = nlohmann::ordered_json::parse(
            unzipString(QString::fromStdString(body.value("types", std::string()))).toStdString());
        // The answer differs from what was sent, so the checks can tell the server's list from the
        // local one. A sub-type refers to its parent by server id in "f", while the stored type
        // needs the parent's local row.
        const nlohmann::ordered_json kept = nlohmann::ordered_json::array(
            {{{"s", "F"}, {"n", "Food"}, {"p", "food"}, {"i", 2}},
             {{"s", "L"}, {"f", "F"}, {"n", "Brunch"}, {"p", "food"}, {"i", 2}},
             {{"s", "N"}, {"f", "F"}, {"n", "Snack"}, {"p", "food"}, {"i", 2}}});
        nlohmann::ordered_json data {{"id", "SB1"}, {"types", zipString(QString::fromStdString(kept.dump())).toStdString()}};
        FakeResponse response;
        response.body = FakeServer::envelope(QStringLiteral("ok"), data);
        return response;
    });
    QList<BillTypeBean> list = BookManager::instance().bookOf(*book.bid).allTypes();
    // An empty type has no server id. The list now has six entries, of which five may be sent.
    list.append(BillTypeBean());
    EXPECT_TRUE(awaitTask(ShareBookManager::instance().updateTypes(QStringLiteral("SB1"), list)));
    ASSERT_TRUE(sentTypes.is_array());
    EXPECT_EQ(sentTypes.size(), 5u) << "a type without server id is not sent";
    // The second entry is Lunch, whose parent is sent as Food's server id.
    EXPECT_EQ(sentTypes.at(1).value("f", std::string()), "F");
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("分类设置成功")));
    drainEvents();

    const QList<BillTypeBean> now = BookManager::instance().bookOf(*book.bid).allTypes();
    EXPECT_EQ(names(now), (QStringList {QStringLiteral("Food"), QStringLiteral("Brunch"), QStringLiteral("Snack")}));
    // Brunch arrives under the id L and must update the row of Lunch. A new row would leave bills
    // that point to the old tid without their type.
    EXPECT_EQ(now.value(1).tid, lunch.tid) << "a known server id keeps its row";
    // Snack is new here; its "f" of "F" must be turned into the local row id of Food.
    EXPECT_EQ(now.value(2).fatherTid, food.tid);
    EXPECT_FALSE(BillTypeManager::instance().typeOf(*car.tid).has_value()) << "a type the server no longer lists goes";

    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/SB1/update_types/"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("no right"));
    // The refused call sends an empty list, so a manager that applied it before the answer would
    // leave the book without types. The three from the answer above must remain.
    EXPECT_FALSE(awaitTask(ShareBookManager::instance().updateTypes(QStringLiteral("SB1"), {})));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("no right")));
    EXPECT_EQ(BookManager::instance().bookOf(*book.bid).allTypes().size(), 3) << "a refusal changes nothing";
}

} // namespace ShareBookTypePageTests
