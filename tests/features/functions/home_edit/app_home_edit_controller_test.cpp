// The layout editor's controller on a real database: what counts as a
// change, where new cards go, the close question, the stores of a book, of
// all books and of a shared book, a failed store, and the backgrounds that a
// save uploads (on the fake server) and deletes afterwards.
#include "features/functions/home_edit/app_home_edit_controller.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_page.h"
#include "widgets/drag_anim.h"
#include "widgets/zy_gesture_detector.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/dictionary_builders.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Passing no background leaves params as the bean creates them, rather than adding an entry with
// an empty value.
HomeCardBean editBackgroundCard(CardShape shape, const std::optional<QString> &background)
{
    HomeCardBean card;
    card.type = CardType::background;
    card.shape = shape;
    if (background)
        card.params = HomeCardBean::Params {{ParamKeys::background, *background}};
    return card;
}

// The list shape matters to the insertion tests: a new card that is not a list card lands in front
// of the first card of this kind. The date parameter is given in its stored text form.
HomeCardBean editListCard()
{
    HomeCardBean card;
    card.type = CardType::bills;
    card.shape = CardShape::list;
    card.params = HomeCardBean::Params {{ParamKeys::date, QStringLiteral("TimeEnum.nearly7")}};
    return card;
}

// The result follows the display order and keeps duplicates, so a caller can count how often a
// type occurs.
QList<CardType> editTypesOf(const AppHomeEditController &controller)
{
    QList<CardType> types;
    for (const auto &card : controller.cards.get())
        types.append(card->type);
    return types;
}

// The managers used here are singletons that outlive a single test, so what SetUp installs in them
// has to be taken out again in TearDown. Requests end at the fake server, which also records them
// for the upload and deletion checks.
class AppHomeEditControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        BudgetManager::clearCreatingStatesForTest();
        DataCenter &center = DataCenter::instance();
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        // With a deleter that does nothing, pictures BookManager hands over for deletion cause no
        // request. The addresses found by deletedAddresses() therefore come from another route,
        // the editor's own cleanup after a save.
        books.setRemoteImageDeleter([](const QStringList &) {});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        drainEvents();
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        // The user id recurs in the upload paths below and in the "/42/layout/" addresses of the
        // tests.
        signInForTest(42);
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_batch_delete"),
                             QStringLiteral("ok"));
        // The counter is raised before use, so the first ticket for tag "layout" and extension
        // "jpg" is /42/layout/1.jpg, the next /42/layout/2.jpg. Tests rely on this numbering to
        // predict the stored addresses.
        serveUploadTickets(server, [this](QString tag, QString extension) { return QStringLiteral("/42/%1/%2.%3").arg(tag).arg(++uploads).arg(extension); });
        // Replies exist for uploads 1 to 6 under either extension. A test that sends more pictures
        // than that has to raise the limit, because the ticket counter runs on across saves within
        // one test.
        for (int index = 1; index <= 6; ++index) {
            for (const char *extension : {"jpg", "png"})
                server.reply(QStringLiteral("PUT"), QStringLiteral("/42/layout/%1.%2").arg(index).arg(extension),
                             FakeResponse {200, {}, "text/plain"});
        }
    }
    // The toast presenter and the config override can refer to members of this fixture or to
    // locals of a test body, so both are cleared before those objects go away. The signed-in user
    // returns to 0 and the book bindings are emptied for the next test.
    void TearDown() override
    {
        HomeCardConfig::override() = {};
        signInForTest(0);
        setToastPresenter(nullptr);
        books.setAppBindings({});
        HomeRegistryInit::initialize();
        ManagerDatabaseTest::TearDown();
    }

    // A book row holding `layout`; its bid.
    qint64 addBook(const QList<HomeCardBean> &layout, std::optional<QString> sBid = std::nullopt)
    {
        // No bid is given here; the one returned by updateBillBook is used instead. An sBid makes
        // the book a shared one, which sends its save through the server.
        BillBookBean book = makeBook(std::nullopt, sBid);
        book.name = QStringLiteral("Book");
        if (!layout.isEmpty())
            book.setCards(layout);
        // The bid is dereferenced without a check, so this helper requires that the store
        // succeeds. Failure triggers must therefore be created after the books are added.
        const qint64 bid = *books.updateBillBook(book).bid;
        books.reload();
        return bid;
    }

    // The controller of `bid` whose question answers `answer`.
    std::unique_ptr<AppHomeEditController> editorOf(qint64 bid, bool answer = true)
    {
        // The question is replaced before the bid is set, so no real dialog can open at any point
        // of the editor's use. Messages are gathered in the fixture's list, hence the controller
        // must not outlive the fixture.
        auto controller = std::make_unique<AppHomeEditController>();
        controller->question = [this, answer](QString message) -> QCoro::Task<bool> {
            questions.append(message);
            co_return answer;
        };
        // Setting the bid loads the layout to edit. A bid of 0 stands for the layout of all books,
        // any other value here for one row of bill_book.
        controller->onBidChanged(bid);
        return controller;
    }

    // A picture of the store, `width` × `height`, as its "file:" reference.
    QString storePicture(int width, int height)
    {
        // The running number gives each picture its own file name, so several pictures in one test
        // do not replace one another.
        const QString path = pictures.filePath(QStringLiteral("pick%1.png").arg(++picked));
        QImage image(width, height, QImage::Format_RGB32);
        // A QImage built from a size has uninitialised pixels; filling it makes the saved content
        // the same on each run.
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return FileUtil::moveFileToDocumentDir(path);
    }

    static QString bookRows()
    {
        // One string for the whole table, so a single comparison shows a change in any of these
        // columns. In SQLite a NULL operand makes the whole || result NULL and group_concat skips
        // NULLs; without IFNULL a row with an unset extend1, sort or del would vanish from the
        // result.
        return text(QStringLiteral("SELECT group_concat(bid || '|' || name || '|' || IFNULL(extend1, '-') || '|' || "
                                   "IFNULL(sort, '-') || '|' || IFNULL(del, '-'), ';') FROM bill_book"))
            .value_or(QString());
    }
    // The extend1 column holds a book's layout as JSON text, the same text that layoutJson()
    // yields after a save.
    static std::optional<QString> extend1Of(qint64 bid)
    {
        return text(QStringLiteral("SELECT extend1 FROM bill_book WHERE bid = ?"), {bid});
    }
    // The layout of all books lives in the key-value table instead of a book row, which is why
    // saving it can leave bill_book untouched.
    static std::optional<QString> allBooksLayout()
    {
        return text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'kv_all_book_layout'"));
    }
    // Flattens the "urls" arrays of the recorded delete requests. Nothing is deduplicated, so a
    // picture deleted twice would appear twice and fail an exact comparison.
    QStringList deletedAddresses() const
    {
        QStringList addresses;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/qcloud_batch_delete"))) {
            const nlohmann::json body = nlohmann::json::parse(request.body.toStdString());
            for (const auto &url : body["urls"])
                addresses.append(QString::fromStdString(url.get<std::string>()));
        }
        return addresses;
    }
    // Sizes are read from the bytes that were really sent, after any scaling and re-encoding. A
    // body that is not an image would show up as a size of 0 × 0 rather than be skipped.
    QList<QSize> uploadedSizes() const
    {
        QList<QSize> sizes;
        for (const FakeRequest &request : server.requests()) {
            if (request.method == QStringLiteral("PUT"))
                sizes.append(QImage::fromData(request.body).size());
        }
        return sizes;
    }

    // The clock is pinned for the life of the fixture, so relative ranges such as the list card's
    // last days do not depend on the day of the run.
    const ScopedFixedClock clock {QDateTime(QDate(2024, 3, 20), QTime(10, 0))};
    BookManager &books = BookManager::instance();
    HttpController &http = HttpController::instance();
    FakeServer server;
    RecordingToasts toasts;
    // Several pictures go up in the upload overlay, a dialog of this window.
    DialogTestWindow window;
    QStringList questions;
    QTemporaryDir pictures;
    int picked = 0;
    // Counts the tickets handed out; the number becomes part of the upload path.
    int uploads = 0;
};

} // namespace

TEST_F(AppHomeEditControllerTest, OnlyAChangeOfTheStoredFormCounts)
{
    // The first two cards differ in their background on purpose: swapping two equal cards would
    // leave the stored form the same, and the "moved" case could not show a change.
    const qint64 bid = addBook({editBackgroundCard(CardShape::square2, QStringLiteral("https://a.example.com/1.jpg")),
                                editBackgroundCard(CardShape::square2, std::nullopt), editListCard()});
    struct Case
    {
        const char *name;
        std::function<void(AppHomeEditController &)> edit;
        bool changed;
    };
    const QList<Case> cases {
        {"nothing", [](AppHomeEditController &) {}, false},
        {"moved and moved back",
         [](AppHomeEditController &c) {
             // The second argument is a step, not an index. Cards A, B, L become B, A, L after +1;
             // A is then at index 1 and -1 restores A, B, L, which must count as unchanged.
             c.moveCard(c.cards.get().first(), 1);
             c.moveCard(c.cards.get().at(1), -1);
         },
         false},
        {"moved", [](AppHomeEditController &c) { c.moveCard(c.cards.get().first(), 1); }, true},
        {"value changed and reverted",
         [](AppHomeEditController &c) {
             auto card = c.cards.get().first();
             const auto before = card->params;
             card->params = HomeCardBean::Params {{ParamKeys::background, QStringLiteral("https://b.example.com")}};
             card->params = before;
         },
         false},
        {"value changed",
         [](AppHomeEditController &c) { c.cards.get().first()->params = HomeCardBean::Params {}; }, true},
        {"shape changed", [](AppHomeEditController &c) { c.cards.get().first()->shape = CardShape::square4; }, true},
        {"sizes measured", [](AppHomeEditController &c) { c.enterSortMode([](const auto &) { return QSizeF(9, 9); }); },
         false},
        {"deleted", [](AppHomeEditController &c) { c.removeCard(c.cards.get().first()); }, true},
    };
    // Each case gets a fresh controller on the same stored row. No case saves, so the edits of one
    // cannot reach the next.
    for (const Case &c : cases) {
        auto controller = editorOf(bid);
        c.edit(*controller);
        EXPECT_EQ(controller->hasChanged(), c.changed) << c.name;
    }
}

// Starts from a square2 card followed by two list cards. The type sheet is replaced by a coroutine
// that answers at once, so adding and exchanging run without a dialog.
TEST_F(AppHomeEditControllerTest, NewCardsGoBeforeTheFirstListCard)
{
    const qint64 bid = addBook({editBackgroundCard(CardShape::square2, std::nullopt), editListCard(), editListCard()});
    auto controller = editorOf(bid);
    controller->typeSheet = [](QWidget *, qint64, bool, std::optional<CardShape> shape,
                               std::optional<HomeCardBean::Params>) -> QCoro::Task<std::optional<HomeCardBean>> {
        EXPECT_FALSE(shape) << "adding offers every shape";
        co_return editBackgroundCard(CardShape::square4, std::nullopt);
    };
    awaitTask(controller->addCard(nullptr));
    // The order is now square2, square4, list, list: the new card took index 1, the place of the
    // first list card.
    ASSERT_EQ(controller->cards.get().size(), 4);
    EXPECT_EQ(controller->cards.get().at(1)->shape, CardShape::square4);

    // A list card is itself appended at the end instead of going before the other list cards.
    controller->insertCard(editListCard());
    EXPECT_EQ(controller->cards.get().last()->type, CardType::bills);
    EXPECT_EQ(controller->cards.get().size(), 5);

    // A replacement keeps the card's place, shape and identity.
    const auto replaced = controller->cards.get().first();
    controller->typeSheet = [](QWidget *, qint64, bool, std::optional<CardShape> shape,
                               std::optional<HomeCardBean::Params>) -> QCoro::Task<std::optional<HomeCardBean>> {
        // Unlike adding, an exchange passes the present card's shape on to the sheet, so what is
        // offered can be limited to cards that fit the same place.
        EXPECT_EQ(shape, CardShape::square2);
        HomeCardBean card;
        card.type = CardType::cash;
        card.shape = CardShape::square2;
        co_return card;
    };
    awaitTask(controller->onCardExchange(nullptr, replaced));
    // This compares pointers, not contents: the exchange rewrites the existing bean in place, so
    // holders of the card keep a valid reference while its type turns to cash.
    EXPECT_EQ(controller->cards.get().first(), replaced);
    EXPECT_EQ(replaced->type, CardType::cash);
    EXPECT_EQ(editTypesOf(*controller).count(CardType::bills), 3);
}

TEST_F(AppHomeEditControllerTest, ClosingAsksOnlyAfterAChange)
{
    // The flag closes is the expected result of saveLayout, and stored tells whether the book's
    // extend1 differs afterwards. The two are separate because declining closes the page without
    // storing anything.
    struct Case
    {
        const char *name;
        bool change;
        bool answer;
        bool failUpload;
        bool closes;
        bool stored;
        int questions;
    };
    const QList<Case> cases {
        {"unchanged", false, true, false, true, false, 0},
        {"declined", true, false, false, true, false, 1},
        {"confirmed", true, true, false, true, true, 1},
        {"confirmed, upload failed", true, true, true, false, false, 1},
    };
    for (const Case &c : cases) {
        // Every case adds a book of its own, so the layout stored by the confirmed case is not the
        // starting point of the one after it.
        const qint64 bid = addBook({editBackgroundCard(CardShape::square2, std::nullopt)});
        const std::optional<QString> before = extend1Of(bid);
        questions.clear();
        toasts.messages.clear();
        auto controller = editorOf(bid, c.answer);
        // An uploader that returns no list reports failure. The save must then stop before the row
        // is written and return false, so that the page stays open with its edits.
        if (c.failUpload)
            controller->uploader = [](QList<MultiUploadInfo>) -> QCoro::Task<std::optional<QStringList>> {
                co_return std::nullopt;
            };
        if (c.change) {
            // The new background is a local picture of the store, so a confirmed save has to pass
            // through the uploader; a web address would never reach the failing one.
            controller->cards.get().first()->params = HomeCardBean::Params {
                {ParamKeys::background, storePicture(40, 40)}};
        }
        // The argument true is the closing route, which may ask; the other tests pass false for an
        // explicit save.
        EXPECT_EQ(awaitTask(controller->saveLayout(true)), c.closes) << c.name;
        EXPECT_EQ(questions.size(), c.questions) << c.name;
        EXPECT_EQ(extend1Of(bid) != before, c.stored) << c.name;
        if (c.failUpload) {
            EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("上传图片失败，操作取消")))) << c.name;
        }
    }
}

TEST_F(AppHomeEditControllerTest, SavingABookWritesItsLayoutOnly)
{
    const qint64 bid = addBook({editListCard()});
    const qint64 other = addBook({editListCard()});
    const QString otherRow = text(QStringLiteral("SELECT name || IFNULL(extend1, '-') FROM bill_book WHERE bid = ?"),
                                  {other})
                                 .value_or(QString());
    const std::optional<QString> allBooks = allBooksLayout();
    auto controller = editorOf(bid);
    // The web address needs no upload, so this test covers the row write alone.
    controller->insertCard(editBackgroundCard(CardShape::square3, QStringLiteral("https://a.example.com/x.jpg")));
    EXPECT_TRUE(awaitTask(controller->saveLayout(false)));
    EXPECT_TRUE(questions.isEmpty()) << "Save never asks";
    EXPECT_EQ(extend1Of(bid), controller->layoutJson());
    // A successful save makes the stored layout the new basis of comparison, so closing right
    // afterwards would not ask.
    EXPECT_FALSE(controller->hasChanged());
    EXPECT_EQ(text(QStringLiteral("SELECT name || IFNULL(extend1, '-') FROM bill_book WHERE bid = ?"), {other}),
              otherRow);
    EXPECT_EQ(allBooksLayout(), allBooks);
    EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("已保存"))));
}

TEST_F(AppHomeEditControllerTest, SavingAllBooksTouchesNoBookRow)
{
    addBook({editListCard()});
    const QString rows = bookRows();
    auto controller = editorOf(0);
    controller->insertCard(editBackgroundCard(CardShape::square4, std::nullopt));
    EXPECT_TRUE(awaitTask(controller->saveLayout(false)));
    drainEvents();
    ASSERT_TRUE(allBooksLayout());
    // Both sides are parsed before comparing, so spacing and the order of object keys do not
    // count, only the content.
    EXPECT_EQ(nlohmann::json::parse(allBooksLayout()->toStdString()),
              nlohmann::json::parse(controller->layoutJson().toStdString()));
    EXPECT_EQ(bookRows(), rows);
}

// The fixture prepares no reply of its own for a shared book's update. A false result must leave
// the local row as it was, so that it does not run ahead of the server.
TEST_F(AppHomeEditControllerTest, ASharedBookThatTheServerRefusesStaysOpen)
{
    const qint64 bid = addBook({editListCard()}, QStringLiteral("share-9"));
    const std::optional<QString> before = extend1Of(bid);
    auto controller = editorOf(bid);
    EXPECT_TRUE(controller->isShare());
    controller->insertCard(editBackgroundCard(CardShape::square4, storePicture(30, 30)));
    controller->uploader = [](QList<MultiUploadInfo>) -> QCoro::Task<std::optional<QStringList>> {
        ADD_FAILURE() << "a shared book's pictures go with its server update";
        co_return std::nullopt;
    };
    EXPECT_FALSE(awaitTask(controller->saveLayout(false)));
    EXPECT_EQ(extend1Of(bid), before);
    EXPECT_TRUE(controller->hasChanged()) << "the edits stay for another try";
    EXPECT_FALSE(toasts.messages.isEmpty());
}

TEST_F(AppHomeEditControllerTest, AFailedStoreSaysWhyAndKeepsEveryPicture)
{
    const QString shared = QStringLiteral("https://bucket.example.com/42/layout/old.jpg");
    const qint64 bid = addBook({editBackgroundCard(CardShape::square2, shared)});
    // Both storage routes are tried in turn: the UPDATE of a book row, and the key-value write for
    // all books, for which the bid is 0.
    for (const qint64 target : {bid, qint64(0)}) {
        toasts.messages.clear();
        auto controller = editorOf(target);
        controller->cards.get().first()->params = HomeCardBean::Params {};
        bool deleted = false;
        controller->imageDeleter = [&deleted](QStringList) -> QCoro::Task<> {
            deleted = true;
            co_return;
        };
        // RAISE(ABORT) makes the statement fail with this very text, which the toast is later
        // searched for. The triggers are created once the editor is open, so they hit the save and
        // not the preparation.
        sql().execute(QStringLiteral("CREATE TRIGGER refuse_book BEFORE UPDATE ON bill_book "
                                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        // An INSERT trigger is enough for a key that already exists too, since SQLite fires BEFORE
        // INSERT for replacing inserts and upserts as well.
        sql().execute(QStringLiteral("CREATE TRIGGER refuse_kv BEFORE INSERT ON app_kv "
                                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        EXPECT_FALSE(awaitTask(controller->saveLayout(false))) << target;
        // Deletion must wait for a successful store: the old row still names the picture, and
        // removing it now would leave that layout with a dead address.
        EXPECT_FALSE(deleted) << target;
        ASSERT_FALSE(toasts.messages.isEmpty()) << target;
        // The reason is checked for a book only; for all books it is enough that some message
        // appears.
        if (target != 0) {
            EXPECT_TRUE(toasts.messages.last().contains(QStringLiteral("disk is full")))
                << toasts.messages.last().toStdString();
        }
        EXPECT_TRUE(controller->hasChanged());
        // The triggers are dropped in each round, because creating one under an existing name
        // would fail in the next.
        sql().execute(QStringLiteral("DROP TRIGGER refuse_book"));
        sql().execute(QStringLiteral("DROP TRIGGER refuse_kv"));
    }
    EXPECT_TRUE(extend1Of(bid)->contains(shared));
    EXPECT_TRUE(deletedAddresses().isEmpty());
}

TEST_F(AppHomeEditControllerTest, BackgroundsGoUpAtTheSizeOfTheirShape)
{
    const qint64 bid = addBook({editListCard()});
    auto controller = editorOf(bid);
    // The order matters twice: each card is inserted just before the list card, so the cards keep
    // this order, and the upload numbers follow it.
    const QList<CardShape> shapes {CardShape::rectangle, CardShape::square2, CardShape::square3, CardShape::square4};
    for (const CardShape shape : shapes)
        controller->insertCard(editBackgroundCard(shape, storePicture(2000, 1600)));
    ASSERT_TRUE(awaitTask(controller->saveLayout(false)));
    // The widths are 1080 divided by 1, 2, 3 and 4, and the height keeps the 2000 × 1600 ratio:
    // 1080 × 1600 / 2000 = 864, then 432, 288 and 216.
    EXPECT_EQ(uploadedSizes(), (QList<QSize> {QSize(1080, 864), QSize(540, 432), QSize(360, 288), QSize(270, 216)}));
    const QList<HomeCardBean> saved = *HomeCardBean::layoutFromText(extend1Of(bid));
    for (int index = 0; index < shapes.size(); ++index)
        EXPECT_EQ(saved.at(index).param(ParamKeys::background),
                  server.baseUrl() + QStringLiteral("/42/layout/%1.jpg").arg(index + 1));
    // Saved again, nothing is uploaded twice.
    controller->moveCard(controller->cards.get().first(), 1);
    // After the first save the cards hold server addresses instead of store references, so a
    // second save caused by a mere move leaves the count at 4.
    ASSERT_TRUE(awaitTask(controller->saveLayout(false)));
    EXPECT_EQ(uploadedSizes().size(), 4);
}

TEST_F(AppHomeEditControllerTest, AReplacedBackgroundIsDeletedUnlessAnotherLayoutUsesIt)
{
    const QString mine = QStringLiteral("https://bucket.example.com/42/layout/mine.jpg");
    const QString kept = QStringLiteral("https://bucket.example.com/42/layout/kept.jpg");
    const QString theme = QStringLiteral("https://theme.example.com/t/7.jpg");
    const qint64 bid = addBook({editBackgroundCard(CardShape::square2, mine),
                                editBackgroundCard(CardShape::square2, kept),
                                editBackgroundCard(CardShape::square2, theme)});
    // A second book still shows the kept picture, so replacing it in the first book must not
    // delete it from the server.
    addBook({editBackgroundCard(CardShape::square4, kept)});
    auto controller = editorOf(bid);
    // The elements are shared pointers, so this edits the controller's own cards. All three
    // backgrounds are replaced, which makes each old address a candidate for deletion.
    for (const auto &card : controller->cards.get())
        card->params = HomeCardBean::Params {{ParamKeys::background, storePicture(20, 20)}};
    ASSERT_TRUE(awaitTask(controller->saveLayout(false)));
    EXPECT_EQ(uploadedSizes().size(), 3);
    EXPECT_EQ(deletedAddresses(), QStringList {mine}) << "the theme's picture is not ours to delete";
}

TEST_F(AppHomeEditControllerTest, OnlyPicturesOfTheStoreAreUploaded)
{
    const QString outside = pictures.filePath(QStringLiteral("outside.png"));
    QImage(10, 10, QImage::Format_RGB32).save(outside);
    // In turn: a relative path that climbs out of the store, a bare absolute path, an absolute
    // path behind the prefix, a store name without a file, and a web address.
    const QList<QString> references {QStringLiteral("file:../outside.png"), outside,
                                     QStringLiteral("file:") + outside, QStringLiteral("file:missing.png"),
                                     QStringLiteral("https://theme.example.com/t/1.jpg")};
    const qint64 bid = addBook({editListCard()});
    auto controller = editorOf(bid);
    for (const QString &reference : references)
        controller->insertCard(editBackgroundCard(CardShape::square4, reference));
    controller->uploader = [](QList<MultiUploadInfo> entries) -> QCoro::Task<std::optional<QStringList>> {
        ADD_FAILURE() << entries.size() << " pictures from outside the store";
        co_return std::nullopt;
    };
    // References that cannot be uploaded do not fail the save; they are stored exactly as they
    // were, in the order of insertion.
    ASSERT_TRUE(awaitTask(controller->saveLayout(false)));
    const QList<HomeCardBean> saved = *HomeCardBean::layoutFromText(extend1Of(bid));
    for (int index = 0; index < references.size(); ++index)
        EXPECT_EQ(saved.at(index).param(ParamKeys::background), references.at(index));
    EXPECT_TRUE(deletedAddresses().isEmpty());
}

TEST_F(AppHomeEditControllerTest, ConfiguringAppliesOnlyCheckedParameters)
{
    HomeCardBean budget;
    budget.type = CardType::budget;
    budget.shape = CardShape::rectangle;
    HomeCardBean retired;
    retired.type = CardType::book;
    const qint64 bid = addBook({budget, retired});
    // Applying the parameters through the card's instance writes a real budget row of 3000, which
    // the dialog is later expected to offer although the card's own params do not hold it.
    awaitTask(instanceOf(CardType::budget, bid, std::nullopt)
                  ->setParams({{ParamKeys::date, std::make_shared<const TimeParam>(TimeEnum::all)},
                               {ParamKeys::amount, std::make_shared<const AmountParam>(3000)}}));
    const auto budgetAmounts = [bid] {
        return integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM budget WHERE bid = ?"), {bid});
    };
    ASSERT_EQ(budgetAmounts(), QList<qint64> {3000});

    auto controller = editorOf(bid);
    const auto card = controller->cards.get().first();
    const auto before = card->params;
    double offered = -1;
    double answer = -5;
    // Stands in for the parameter dialog. It captures by reference, so changing answer further
    // down alters what the next call returns, and TearDown has to remove it because those locals
    // are gone by then.
    HomeCardConfig::override() = [&](QWidget *, const BaseCard &, CardShape,
                                      ParamList params) -> QCoro::Task<std::optional<ParamList>> {
        // The cast gives null when the amount is missing or of another kind, and offered then
        // becomes -1.
        auto amount = std::dynamic_pointer_cast<const AmountParam>(paramOf(params, ParamKeys::amount));
        offered = amount ? amount->value() : -1;
        HomeCardConfig::putParam(params, ParamKeys::amount, std::make_shared<const AmountParam>(answer));
        co_return params;
    };
    // The answer is -5 here. The check refuses it before anything is applied, so neither the card
    // nor the budget row moves from its earlier state.
    awaitTask(controller->onCardConfig(nullptr, card));
    EXPECT_EQ(offered, 3000) << "the amount row starts at the current budget";
    EXPECT_EQ(card->params, before) << "a refused check leaves the card as it was";
    EXPECT_EQ(budgetAmounts(), QList<qint64> {3000});
    EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("预算金额不正确"))));

    answer = 800;
    awaitTask(controller->onCardConfig(nullptr, card));
    // The accepted amount ends up in two places: as text in the card's parameters and as the
    // book's budget in the database.
    EXPECT_EQ(card->param(ParamKeys::amount), QStringLiteral("800"));
    EXPECT_EQ(budgetAmounts(), QList<qint64> {800});

    // The retired book card is not configured at all.
    offered = -1;
    awaitTask(controller->onCardConfig(nullptr, controller->cards.get().at(1)));
    EXPECT_EQ(offered, -1);
    EXPECT_TRUE(toasts.messages.contains(translate(QStringLiteral("该组件已弃用，可重新添加新的账本封面组件"))));
}

TEST_F(AppHomeEditControllerTest, ThePageSortsFromTheKeyboardAndDeletesByTheBadge)
{
    registerCardViews();
    const qint64 bid = addBook({editBackgroundCard(CardShape::square4, std::nullopt),
                                editBackgroundCard(CardShape::square2, std::nullopt), editListCard()});
    HomeEditPage page(bid, false);
    page.resize(700, 600);
    static_cast<QWidget &>(page).show();
    AppHomeEditController &controller = page.controller();
    const auto first = controller.cards.get().first();
    // Waits for a tile with a real width, because sort mode measures the cards and an unfinished
    // layout would give it empty sizes.
    ASSERT_TRUE(processEventsUntil([&] { return page.tileOf(first) && page.tileOf(first)->width() > 0; }));

    page.onSortTap();
    EXPECT_TRUE(controller.sortMode.get());
    EXPECT_GT(first->size.height(), 0) << "a laid-out card keeps its measured size for sorting";
    // The lookup goes through the non-template base, as Qt's meta-object system does not support
    // class templates. The downcast holds only while the object of this name is a DragAnim of
    // these cards; a failed lookup stays null and is caught below.
    auto *grid = static_cast<DragAnim<AppHomeEditController::Card> *>(
        page.findChild<DragAnimState *>(QStringLiteral("homeEditDragAnim")));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->itemSlots().size(), 3);
    ASSERT_TRUE(grid->slotOf(first));
    // The sorting list moves pictures of the cards, not their views, each
    // as the card's view draws it at the size the list gives it.
    EXPECT_FALSE(grid->findChild<HomeCardSlot *>());
    drainEvents();
    QWidget *firstPicture = grid->slotOf(first)->content();
    ASSERT_EQ(firstPicture->height(), int(first->size.height()));
    // The expected picture comes from a separate card view of the same width and height, without a
    // parent, so it does not count as a view inside the sorting list.
    HomeCardSlot drawn(*first, bid, firstPicture->width(), nullptr, true);
    drawn.resize(firstPicture->size());
    const QImage expected = drawn.grab().toImage();
    // QImage's comparison also looks at the pixel format, so one side is converted first;
    // otherwise equal pictures could differ by format alone.
    EXPECT_EQ(firstPicture->grab().toImage().convertToFormat(expected.format()), expected);
    QWidget *focused = grid->slotOf(first)->frame();
    ASSERT_TRUE(focused);
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Right, Qt::ControlModifier);
    // Ctrl+Right moves the focused card one place on, from index 0 to 1. The list is polled
    // because the move need not be finished when the key event returns.
    ASSERT_TRUE(processEventsUntil([&] { return controller.cards.get().indexOf(first) == 1; }));
    EXPECT_TRUE(controller.hasChanged());

    controller.leaveEditMode();
    controller.deleteMode.set(true);
    drainEvents();
    QList<ZyGestureDetector *> badges;
    // Other parts of the page use the same detector class, so the badges are picked out by object
    // name; one is expected for each of the three cards.
    for (ZyGestureDetector *tap : page.findChildren<ZyGestureDetector *>()) {
        if (tap->objectName() == QStringLiteral("homeEditDeleteBadge"))
            badges.append(tap);
    }
    ASSERT_EQ(badges.size(), 3);
    // After the keyboard move this is the former second card. It is remembered before the click,
    // so the checks below can tell that this very card went and that the moved one stayed.
    const auto leading = controller.cards.get().first();
    QTest::mouseClick(badges.first(), Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_TRUE(processEventsUntil([&] { return controller.cards.get().size() == 2; }));
    EXPECT_FALSE(controller.cards.get().contains(leading));
    EXPECT_TRUE(controller.cards.get().contains(first));
}
