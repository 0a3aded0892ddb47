// The share history against the fake server: the records newest first,
// dates that do not read, refusals, deleting a share (the record goes only
// when the server deleted the file), and names that are not one safe path
// segment.
#include "features/functions/book/share_history_page.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "common/app_settings.h"
#include "common/clock.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/jump_document.h"
#include "widgets/swipe_action_cell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace ShareHistoryPageTests {

using Json = nlohmann::ordered_json;

// Later than any date that can be read in the record lists below, so a record that falls back to
// it sorts ahead of the dated ones. No time zone is given, which makes it local time.
const QDateTime kOpened(QDate(2026, 5, 4), QTime(8, 0));

// The settings the share addresses are made from, for one test.
class ShareSites
{
public:
    // Writes a settings file into a temporary folder, points PIMO_APP_SETTINGS at it and reloads.
    // The order matters: the file has to be closed, so that its content is flushed, and the
    // variable set before reload() looks for them.
    ShareSites()
    {
        QFile file(folder_.filePath(QStringLiteral("app_settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(
                R"({"share_page_site": "https://share.example", "image_storage_site": "https://img.example.com"})");
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
    }
    // Drops the variable before reloading, so the shared settings no longer come from the
    // temporary file. The folder still exists at this point, because members are destroyed only
    // after the destructor body has run.
    ~ShareSites()
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }

private:
    QTemporaryDir folder_;
};

class ShareHistoryPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        signInForTest(42);
        // The handler captures the fixture and reads deleteState on each request, so a test can
        // switch the verdict between two deletions without registering a new reply.
        server.on(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), [this](const FakeRequest &) {
            return FakeResponse {200, FakeServer::envelope(deleteState, nullptr, QStringLiteral("not deleted"))};
        });
        // Collects the addresses instead of showing a web page, so tests can check what would have
        // been opened, or that nothing was.
        documentPageOpeners().webPage
            = [this](QWidget *, const QString &, const QUrl &address) { opened.append(address); };
    }
    void TearDown() override
    {
        // The window has to settle while the toast presenter and the page opener are still in
        // place. Both refer to fixture members, so they are withdrawn before those members are
        // destroyed.
        window.waitUntilClear();
        documentPageOpeners().webPage = {};
        signInForTest(0);
        setToastPresenter(nullptr);
    }

    // Registers the history reply first and only then builds the page, which loads without being
    // told to. The refusal message travels with every state, but a toast is expected only for a
    // refused one. EXPECT is used because ASSERT cannot return from a function that yields a
    // value; a page that never loads is still handed back.
    ShareHistoryPage *page(const Json &data, const QString &state = QStringLiteral("ok"))
    {
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/share_history"), state, data,
                             QStringLiteral("no history for you"));
        auto *made = new ShareHistoryPage({}, window.get());
        made->resize(420, 700);
        made->show();
        EXPECT_TRUE(processEventsUntil([made] { return made->isLoaded(); }));
        return made;
    }

    // Waits for the confirmation to settle and clicks one of its buttons. The deletion must
    // already have been started, or there is no dialog to find. The cast gives both branches of
    // the conditional one pointer type.
    void answer(bool yes)
    {
        AlertDialogView *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        clickCentre(yes ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
    }

    // Reads the addresses back from the requests the server received, in order. A body without a
    // url adds an empty string, so the size still equals the number of deletion requests.
    QList<QString> deletedUrls() const
    {
        QList<QString> urls;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/qcloud_image_delete")))
            urls.append(QString::fromStdString(Json::parse(request.body.toStdString()).value("url", std::string())));
        return urls;
    }

    // Declared first so that the test settings are loaded before the other members are built and
    // undone after those are gone.
    ShareSites sites;
    DialogTestWindow window;
    RecordingToasts toasts;
    FakeServer server;
    HttpController &http = HttpController::instance();
    QString deleteState = QStringLiteral("ok");
    QList<QUrl> opened;
};

// Six of the seven entries survive: the bare string is dropped, while a missing or non-text name
// becomes empty. The three without a readable date share the opening time and keep their input
// order, ahead of April, March and January.
TEST(ShareHistoryRecords, RecordsAreNewestFirstAndUnreadableDatesStandAsTheOpeningTime)
{
    const Json data = Json::parse(R"([
        {"name": "old", "date": "2026-01-02T03:04:05Z"},
        {"name": "new", "date": "2026-04-30T10:00:00.250+02:00"},
        {"name": "bad date", "date": "yesterday"},
        {"date": "2026-03-01T00:00:00Z"},
        {"name": "no date"},
        {"name": 5, "date": 12},
        "not a record"
    ])");
    const QList<ShareHistoryData> records = ShareHistoryPage::recordsOf(data, kOpened);
    QStringList names;
    for (const ShareHistoryData &record : records)
        names.append(record.name);
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("bad date"), QStringLiteral("no date"), QString(), QStringLiteral("new"),
                            QString(), QStringLiteral("old")}));
    EXPECT_EQ(records.at(0).date, kOpened);
    // 10:00:00.250 at +02:00 is 08:00:00.250 UTC; the milliseconds are kept and the result is
    // converted to local time.
    EXPECT_EQ(records.at(3).date, QDateTime(QDate(2026, 4, 30), QTime(8, 0, 0, 250), Qt::UTC).toLocalTime());
    EXPECT_EQ(records.at(3).date.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(ShareHistoryPage::recordsOf(Json::object(), kOpened).isEmpty());
}

// Spaces and non-Latin letters are fine. Empty names, dot segments, either slash, control
// characters and the invisible right-to-left override U+202E are refused.
TEST(ShareHistoryRecords, OnlyOnePlainSegmentMakesAShareAddress)
{
    const struct
    {
        QString name;
        bool safe;
    } cases[] = {
        {QStringLiteral("a1b2c3.html"), true},
        {QStringLiteral("账单 五月"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../7/share/x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a") + QChar(0x202E) + QStringLiteral("b"), false},
    };
    for (const auto &shape : cases)
        EXPECT_EQ(Apis::isSafeShareName(shape.name), shape.safe) << shape.name.toStdString();
}

TEST_F(ShareHistoryPageTest, TheListIsTheServersNewestFirstAndATapOpensItsEncodedLink)
{
    ShareHistoryPage *history = page(Json::parse(R"([
        {"name": "first", "date": "2026-01-02T03:04:05Z"},
        {"name": "a&b=c+d", "date": "2026-02-02T03:04:05Z"}
    ])"));
    ASSERT_EQ(history->cells().size(), 2);
    EXPECT_EQ(history->cells().first()->accessibleName(), QStringLiteral("a&b=c+d"));
    EXPECT_EQ(history->emptyCard(), nullptr);
    const FakeRequest asked = server.requestsTo(QStringLiteral("/users/share_history")).first();
    EXPECT_EQ(asked.method, QStringLiteral("POST"));

    // Space on the focused cell opens it too, so this covers the keyboard route.
    history->cells().first()->setFocus();
    QTest::keyClick(history->cells().first(), Qt::Key_Space);
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened.first());
    EXPECT_EQ(opened.first().host(), QStringLiteral("share.example"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("uid")), QStringLiteral("42"));
    // Taken fully encoded and decoded once here, so the comparison does not depend on which
    // characters QUrlQuery leaves escaped. Unescaped, the name would split into resId=a and a
    // further parameter b=c+d, making three items instead of two.
    EXPECT_EQ(QUrl::fromPercentEncoding(query.queryItemValue(QStringLiteral("resId"), QUrl::FullyEncoded).toUtf8()),
              QStringLiteral("a&b=c+d"))
        << opened.first().toString().toStdString();
    EXPECT_EQ(query.queryItems().size(), 2) << "the name adds no parameter of its own";
}

TEST_F(ShareHistoryPageTest, ARefusedHistoryShowsTheServersMessageAndTheEmptyCard)
{
    ShareHistoryPage *history = page(nullptr, QStringLiteral("fail"));
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("no history for you")}));
    EXPECT_TRUE(history->records().isEmpty());
    EXPECT_NE(history->emptyCard(), nullptr);
}

TEST_F(ShareHistoryPageTest, ARecordGoesOnlyOnceTheServerDeletedItsFile)
{
    // Sorted newest first, the climbing name is at index 0, "gone" at 1 and "keep" at 2.
    ShareHistoryPage *history = page(Json::parse(R"([
        {"name": "keep", "date": "2026-01-02T03:04:05Z"},
        {"name": "gone", "date": "2026-02-02T03:04:05Z"},
        {"name": "../../7/book/cover.webp", "date": "2026-03-02T03:04:05Z"}
    ])"));
    ASSERT_EQ(history->records().size(), 3);

    // Cancelled: nothing is asked of the server.
    QCoro::Task<> cancelled = history->onDelete(history->records().at(1));
    // onDelete runs up to its confirmation and hands back an unfinished task. The dialog is
    // answered before the task is awaited, since awaiting first would wait for a click that never
    // comes.
    answer(false);
    awaitTask(std::move(cancelled));
    EXPECT_TRUE(deletedUrls().isEmpty());

    // Refused: the link still works, so the record stays.
    deleteState = QStringLiteral("fail");
    QCoro::Task<> refused = history->onDelete(history->records().at(1));
    answer(true);
    awaitTask(std::move(refused));
    EXPECT_EQ(history->records().size(), 3);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("删除失败"));

    deleteState = QStringLiteral("ok");
    QCoro::Task<> deleted = history->onDelete(history->records().at(1));
    answer(true);
    awaitTask(std::move(deleted));
    ASSERT_EQ(history->records().size(), 2);
    EXPECT_EQ(history->records().at(1).name, QStringLiteral("keep"));
    // Two equal addresses: one from the refused attempt and one from the successful one. The
    // cancelled attempt sent none.
    EXPECT_EQ(deletedUrls(), (QList<QString>(2, QStringLiteral("https://img.example.com/42/share/gone"))));

    // A name that climbs out of the share folder is never sent.
    QCoro::Task<> climbing = history->onDelete(history->records().at(0));
    answer(true);
    awaitTask(std::move(climbing));
    // Even after a confirmed dialog the count stays at two and the record remains. Opening the
    // same record is refused as well, so no address is collected.
    EXPECT_EQ(deletedUrls().size(), 2);
    EXPECT_EQ(history->records().size(), 2);
    history->onOpen(history->records().at(0));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace ShareHistoryPageTests
