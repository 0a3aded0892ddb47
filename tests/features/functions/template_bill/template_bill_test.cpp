// Bill templates on a real database: the save checks, the writes of the
// editor and the manager, the chooser and the card, and the "记账模板" switch.
#include "features/functions/template_bill/template_bill_store.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/template_bill/template_bill_card.h"
#include "features/functions/template_bill/template_bill_choose_sheet.h"
#include "features/functions/template_bill/template_bill_edit_page.h"
#include "features/functions/template_bill/template_bill_manager_page.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/empty_view.h"

#include <gtest/gtest.h>

namespace TemplateBillTests {

using namespace DictionaryBuilders;
using Json = nlohmann::ordered_json;

// Runs bill templates through the store, the editor, the chooser, the card and the manager page,
// with a fresh database for each case. The set-up gives the book, type and account managers small
// fixed lists that the cases refer to by id, and the tear-down empties them again because those
// managers are singletons that outlive a case. Cases that write do so through the store or the
// editor and mostly read the table back through one helper, so a write is judged by what was
// stored and not by the bean in memory. Messages to the user end up in a recorder, where the cases
// compare the last one.
class TemplateBillTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first and tears down last, so the lists below are filled and
        // emptied while its database still stands.
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        BillBookBean daily = makeBook(1);
        daily.name = QStringLiteral("日常");
        BookManager::instance().setBookListForTest({daily, makeBook(5, QStringLiteral("S5"))});
        // Type 20 lends its name to templates without an alias. Type 497 is the one a transfer
        // must end up with, whatever type it came with.
        BillTypeBean food = makeType(20, 2);
        food.name = QStringLiteral("餐饮");
        BillTypeManager::instance().setTypesForTest({food, makeType(497, 3)});
        CashBean wallet = makeCash(7);
        CashBean card = makeCash(8);
        // Account 9 belongs to the shared book S5 while 7 and 8 are given no shared book here, so
        // a transfer from 7 to 9 crosses books.
        CashBean sharedCash = makeCash(9);
        sharedCash.sBid = QStringLiteral("S5");
        CashManager::instance().setCashes({wallet, card, sharedCash});
        // The editor case relies on this: a new template's form starts on book 1.
        DataCenter::instance().currentBookId().set(1);
    }

    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the presenter must not keep
        // pointing to it.
        setToastPresenter(nullptr);
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }

    // Reads the whole table through the live query. The answer comes by callback, so the event
    // loop has to run until the first one; `heard` tells an empty table from an answer that has
    // not come yet.
    static QList<TemplateBillBean> stored()
    {
        auto query = dbInstance().dao<TemplateBillDao>().all();
        QList<TemplateBillBean> found;
        bool heard = false;
        // Declared after the locals that the callback writes to, so the listener's context is
        // destroyed before them.
        QObject context;
        query->listen(&context, [&](const QList<TemplateBillBean> &templates) {
            found = templates;
            heard = true;
        });
        processEventsUntil([&] { return heard; });
        return found;
    }

    // Builds a template that passes every save check: an expense of 12 in book 1 with type 20. The
    // sort is 0 for each one, so the order among new templates is left to their tbid.
    static TemplateBillBean expense(const QString &name, double amount = 12)
    {
        TemplateBillBean bean;
        bean.name = name;
        bean.bill.income = BillKind::expense;
        bean.bill.bid = 1;
        bean.bill.tid = 20;
        bean.bill.amount = amount;
        bean.sort = 0;
        return bean;
    }

    RecordingToasts toasts;
};

TEST_F(TemplateBillTest, SaveChecksInOrder)
{
    // The arguments go by position: bill(3, 1, 20, 3, 7, 8) is a transfer in book 1, type 20,
    // amount 3, from account 7 to account 8.
    const auto bill = [](int income, std::optional<qint64> bid, std::optional<qint64> tid, double amount,
                         std::optional<qint64> cid = std::nullopt, std::optional<qint64> toCid = std::nullopt) {
        BillBean made;
        made.income = income;
        made.bid = bid;
        made.tid = tid;
        made.amount = amount;
        made.cid = cid;
        made.toCid = toCid;
        return made;
    };
    // The two accounts differ and the amount is positive, so only the rule about shared books is
    // left to refuse this bill.
    BillBean sharedTransfer = bill(3, 5, std::nullopt, 1, 7, 9);
    sharedTransfer.sBid = QStringLiteral("S5");
    // Each refused row breaks one rule and shows its message. The refused transfers carry no type
    // either, yet they are told about their accounts, so a missing type does not stop a transfer.
    const struct
    {
        const char *name;
        BillBean bill;
        std::optional<QString> refusal;
    } cases[] = {
        {"no book", bill(2, std::nullopt, 20, 1), QStringLiteral("请选择账本")},
        {"book 0", bill(2, 0, 20, 1), QStringLiteral("请选择账本")},
        {"negative", bill(2, 1, 20, -1), QStringLiteral("账单金额不能为负数")},
        {"zero is fine", bill(2, 1, 20, 0), std::nullopt},
        {"no type", bill(2, 1, std::nullopt, 3), QStringLiteral("请选择账单分类")},
        {"transfer without target", bill(3, 1, std::nullopt, 3, 7), QStringLiteral("请选择转入转出账户")},
        {"same account", bill(3, 1, std::nullopt, 3, 7, 7), QStringLiteral("转入转出不能为同一个账户")},
        {"transfer", bill(3, 1, 20, 3, 7, 8), std::nullopt},
        {"shared across books", sharedTransfer, QStringLiteral("共享账本不支持跨账本转账")},
    };
    for (const auto &entry : cases) {
        // The check rewrites the bill it is given, as the second half of this case shows, and the
        // rows are const, so a copy goes in.
        BillBean checked = entry.bill;
        EXPECT_EQ(TemplateBillStore::prepareForSave(checked), entry.refusal) << entry.name;
    }

    BillBean transfer = bill(3, 1, 20, 3, 7, 8);
    ASSERT_EQ(TemplateBillStore::prepareForSave(transfer), std::nullopt);
    EXPECT_EQ(transfer.tid, std::optional<qint64>(497)) << "a transfer never keeps another type";
    BillBean expenseBill = bill(2, 1, 20, 3, 7, 8);
    ASSERT_EQ(TemplateBillStore::prepareForSave(expenseBill), std::nullopt);
    EXPECT_EQ(expenseBill.toCid, std::nullopt) << "an expense loses its target account";
    // In a shared book the three flags and the exchange rate must come back unset, not merely
    // false or 0, so all four are given a value first.
    BillBean shared = bill(2, 5, 20, 3);
    shared.sBid = QStringLiteral("S5");
    shared.noStatistics = true;
    shared.canReimbursement = true;
    shared.excludeBudget = true;
    shared.exchangerate = 7;
    ASSERT_EQ(TemplateBillStore::prepareForSave(shared), std::nullopt);
    EXPECT_EQ(shared.noStatistics, std::nullopt);
    EXPECT_EQ(shared.canReimbursement, std::nullopt);
    EXPECT_EQ(shared.excludeBudget, std::nullopt);
    EXPECT_EQ(shared.exchangerate, std::nullopt);
}

TEST_F(TemplateBillTest, InsertEditDeleteAndReorderOnTheDatabase)
{
    TemplateBillBean a = expense(QStringLiteral("A"));
    TemplateBillBean b = expense(QStringLiteral("B"));
    TemplateBillBean c = expense(QStringLiteral("C"));
    for (TemplateBillBean *bean : {&a, &b, &c})
        TemplateBillStore::save(*bean);
    QList<TemplateBillBean> list = stored();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(TemplateBillStore::displayName(list[0]), QStringLiteral("A")) << "equal sorts by tbid";
    EXPECT_EQ(TemplateBillStore::displayName(list[2]), QStringLiteral("C"));

    // The first to the end: 0, 1, 2 in the new order.
    list = TemplateBillStore::reorder(list, 0, 3);
    // Moving from 0 to 3 in a list of three turns A, B, C into B, C, A. The list returned by
    // reorder() is dropped for a fresh read, so the sorts checked are the ones in the table.
    list = stored();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, std::optional<QString>(QStringLiteral("B")));
    EXPECT_EQ(list[2].name, std::optional<QString>(QStringLiteral("A")));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(list[index].sort, std::optional<qint64>(index));

    // A template made afterwards shares sort 0 with the first row, after it.
    TemplateBillBean d = expense(QStringLiteral("D"));
    TemplateBillStore::save(d);
    // The table now reads B 0, D 0, C 1, A 2, which makes index 1 the new template D in the steps
    // that follow.
    list = stored();
    EXPECT_EQ(list[0].name, std::optional<QString>(QStringLiteral("B")));
    EXPECT_EQ(list[1].name, std::optional<QString>(QStringLiteral("D")));

    // Saving the same bean again has to update its row. A second insert would leave four rows
    // after the removal below instead of three.
    d.name.reset();
    TemplateBillStore::save(d);
    list = stored();
    EXPECT_EQ(TemplateBillStore::displayName(list[1]), QStringLiteral("餐饮")) << "no alias: the type's name";
    TemplateBillStore::remove(list[1]);
    EXPECT_EQ(stored().size(), 3);
}

// A write the database refuses is said, and the editor stays open with what
// was entered; once it can be written the editor saves and closes.
TEST_F(TemplateBillTest, AFailedWriteKeepsTheEditorOpen)
{
    DialogTestWindow window;
    // The task ends when the editor closes, so it is kept and not awaited yet; the case works on
    // the open page in the meantime.
    QCoro::Task<> shown = TemplateBillEditPage::show(window.get());
    auto *page = window.settledView<TemplateBillEditPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("添加记账模板"));
    EXPECT_EQ(page->form().formBill.get().bid, std::optional<qint64>(1));
    // The form has a book but no type, and its amount is no obstacle, so the type check is the
    // first to refuse.
    EXPECT_EQ(page->onSaveBtn(), false);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择账单分类"));

    // The bill is copied out, changed and put back as a whole. The remark and the alias are not
    // part of this step: they come from the text controller and from setName().
    BillBean bill = page->form().formBill.get();
    bill.tid = 20;
    bill.amount = 8;
    page->form().formBill.replace(bill);
    page->form().remarkTextController.setText(QStringLiteral("早餐"));
    page->setName(QStringLiteral("早饭"));
    // The trigger makes SQLite itself refuse the insert, so the failure comes up through the real
    // write path. Reads still work, which lets the case look at the table afterwards.
    DB::instance().sql().execute(QStringLiteral("CREATE TRIGGER refuse_templates BEFORE INSERT ON template_bill "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(page->onSaveBtn());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存失败"));
    // Lets a close that was already queued take effect, so that finding the page afterwards really
    // means it stayed open.
    QApplication::processEvents();
    EXPECT_EQ(window.settledView<TemplateBillEditPage>(), page) << "still open";
    EXPECT_EQ(page->form().remarkTextController.text(), QStringLiteral("早餐"));
    EXPECT_TRUE(stored().isEmpty());

    DB::instance().sql().execute(QStringLiteral("DROP TRIGGER refuse_templates"));
    // Nothing is entered again: the second try must succeed with what the form kept.
    EXPECT_TRUE(page->onSaveBtn());
    awaitTask(std::move(shown));
    const QList<TemplateBillBean> list = stored();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, std::optional<QString>(QStringLiteral("早饭")));
    EXPECT_EQ(list[0].bill.remark, std::optional<QString>(QStringLiteral("早餐")));
    EXPECT_EQ(list[0].sort, std::optional<qint64>(0));
    EXPECT_FALSE(list[0].immediately);

    // Editing it in place, then deleting it.
    QCoro::Task<> edit = TemplateBillEditPage::show(window.get(), list[0]);
    // Looked up again because the earlier pointer belonged to an editor that has closed since.
    page = window.settledView<TemplateBillEditPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("编辑记账模板"));
    page->setImmediately(true);
    page->setName(QString());
    EXPECT_TRUE(page->onSaveBtn());
    awaitTask(std::move(edit));
    EXPECT_TRUE(stored().first().immediately);
    EXPECT_EQ(stored().first().name, std::nullopt) << "an empty alias clears it";
    QCoro::Task<> remove = TemplateBillEditPage::show(window.get(), stored().first());
    page = window.settledView<TemplateBillEditPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->deleteTemplate());
    awaitTask(std::move(remove));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(TemplateBillTest, CardAmountsAndNames)
{
    const auto billOf = [](int income, double amount, bool noStatistics = false) {
        BillBean bill;
        bill.income = income;
        bill.amount = amount;
        bill.noStatistics = noStatistics;
        return bill;
    };
    // An expense shows a minus and a negative one turns to plus, so -5 reads "+5"; the number
    // itself is shown without its own sign, and zero gets none. Income shows a plus. A bill left
    // out of the statistics keeps its sign but loses its colour, and a transfer has neither.
    const struct
    {
        BillBean bill;
        const char *sign;
        double shown;
        bool coloured;
    } cases[] = {
        {billOf(2, 0), "", 0, true},    {billOf(2, 5), "-", 5, true},          {billOf(2, -5), "+", 5, true},
        {billOf(1, 12), "+", 12, true}, {billOf(1, 12, true), "+", 12, false}, {billOf(3, 12), "", 12, false},
    };
    for (const auto &entry : cases) {
        const QString expected
            = QString::fromLatin1(entry.sign) + NumExtension::numCurrencyWithCode(entry.shown, QStringLiteral("CNY"));
        EXPECT_EQ(TemplateBillCard::amountText(entry.bill), expected);
        EXPECT_EQ(TemplateBillCard::amountColor(entry.bill).has_value(), entry.coloured) << expected.toStdString();
    }
    // Type 999 is not among the fixture's types and there is no alias, so both sources of a name
    // fail.
    TemplateBillBean gone;
    gone.bill.tid = 999;
    EXPECT_EQ(TemplateBillStore::displayName(gone), QStringLiteral("未知"));

    BillBean detailed;
    detailed.bid = 1;
    detailed.noStatistics = true;
    EXPECT_EQ(TemplateBillCard::chipTexts(detailed),
              (QStringList {QStringLiteral("日常"), QStringLiteral("不计入收支")}));
    // A photo counts as detail but makes no chip, so whether a card has details cannot be told
    // from its chips alone.
    BillBean photoOnly;
    photoOnly.photos = QStringLiteral("file:a.png");
    EXPECT_TRUE(TemplateBillCard::hasDetailContent(photoOnly));
    EXPECT_TRUE(TemplateBillCard::chipTexts(photoOnly).isEmpty());
    EXPECT_FALSE(TemplateBillCard::hasDetailContent(BillBean()));
}

TEST_F(TemplateBillTest, ChooserListsTheTemplatesAndHandsOverTheTappedOne)
{
    int beforeCreate = 0;
    std::optional<TemplateBillBean> picked;
    {
        TemplateBillChooseSheet empty([&](const TemplateBillBean &bean) { picked = bean; }, [&] { ++beforeCreate; });
        // The sheet learns that there are no templates only when its query answers, hence the wait
        // before the check.
        processEventsUntil([&] { return !empty.emptyView()->isHidden(); });
        EXPECT_FALSE(empty.emptyView()->isHidden());
    }
    TemplateBillBean a = expense(QStringLiteral("A"));
    TemplateBillBean b = expense(QStringLiteral("B"));
    b.immediately = true;
    TemplateBillStore::save(a);
    TemplateBillStore::save(b);
    TemplateBillChooseSheet sheet([&](const TemplateBillBean &bean) { picked = bean; }, [&] { ++beforeCreate; });
    sheet.resize(400, 300);
    sheet.show();
    // Waits for the data and for the tiles, since having the templates does not by itself mean the
    // tiles are built.
    processEventsUntil([&] { return sheet.templates().size() == 2 && sheet.tiles().size() == 2; });
    ASSERT_EQ(sheet.tiles().size(), 2);
    EXPECT_TRUE(sheet.emptyView()->isHidden());
    // Both templates have sort 0, so tbid puts B at index 1. Return on the focused tile has to
    // pick it just as a tap does.
    sheet.tiles()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet.tiles()[1], Qt::Key_Return);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, std::optional<QString>(QStringLiteral("B")));
    EXPECT_TRUE(picked->immediately);

    // A new template shows at once.
    TemplateBillBean c = expense(QStringLiteral("C"));
    // The sheet is already open and nobody tells it to reload, so the new template can reach it
    // only through its live query.
    TemplateBillStore::save(c);
    EXPECT_TRUE(processEventsUntil([&] { return sheet.templates().size() == 3; }));
}

// The switch puts the editor's "模板" entry at the end of its menu or takes
// it out, and sends the bill settings to the server.
TEST_F(TemplateBillTest, FavSwitchEditsTheMenuAndSyncsTheProfile)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("ok"));
    // The sync object is handed a function to send with and gets back a success flag and a
    // message. The body is taken by value, so it lives in the coroutine across the await.
    DataCenter::instance().profileSync().setProfileSender([](Json body) -> QCoro::Task<std::pair<bool, QString>> {
        const ResponseBean answer = co_await Apis::setProfile(std::move(body));
        co_return std::pair<bool, QString> {answer.isOk(), answer.msg};
    });
    signInForTest(7);

    TemplateBillManagerPage page(true);
    // Whether the entry is on at the start depends on the default menu, so it is noted here for
    // the request count below.
    const bool startedOn = TemplateBillManagerPage::favEnabled();
    // Switching off first makes sure that the next step really adds the entry, wherever it stood
    // before.
    awaitTask(page.setFavEnabled(false));
    EXPECT_FALSE(TemplateBillManagerPage::favEnabled());
    awaitTask(page.setFavEnabled(true));
    const QList<BillEditMenu> menu = DataCenter::instance().profile().get().bill_setting.editMenu;
    EXPECT_EQ(menu.last(), BillEditMenu::fav) << "switched on again it goes to the end";
    EXPECT_EQ(menu.count(BillEditMenu::fav), 1);
    const QList<FakeRequest> sent = server.requestsTo(QStringLiteral("/users/profile"));
    // Switching off what is already off changes nothing and sends nothing, so the count is 2 when
    // the entry started on and 1 when it did not.
    EXPECT_EQ(sent.size(), startedOn ? 2 : 1) << "each change sent";
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(Json::parse(sent.last().body.toStdString()).contains("bill_setting"));

    // The signed-in user and the sender live in singletons and would reach the next case. The fake
    // server is a local, so the network is released before it goes out of scope.
    signInForTest(0);
    DataCenter::instance().profileSync().setProfileSender({});
    EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
}

} // namespace TemplateBillTests
