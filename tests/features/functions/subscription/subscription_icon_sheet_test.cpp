// The subscription icon library against the fake server: the country sent,
// the tabs in the server's order, the bounded reader of the list, the search
// whose cancelled forerunner ends silently, a failed download, and the one
// answer the opener gets.
#include "features/functions/subscription/subscription_icon_sheet.h"

#include "common/errors.h"
#include "common/image_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/http_controller.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_icon.h"
#include "support/dialog_test_window.h"
#include "support/fake_responsive_dialogs.h"
#include "support/fake_server.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/search_bar_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// One constant serves both the canned replies and the request counts, so the two cannot drift to
// different paths.
const QString kIconsPath = QStringLiteral("/common/subscription_icons");

// Builds one element as the server would send it. The default picture is an https address with a
// host, which the reader keeps, so tests that care about names or tabs need not pass one.
Json iconEntry(const char *name, const char *category, const char *icon = "https://static.example/i.png")
{
    return Json {{"name", name}, {"icon", icon}, {"category", category}};
}

// Reduces icons to their names, so a check on membership and order is a single comparison of two
// string lists.
QStringList iconNames(const QList<SubscriptionIcon> &icons)
{
    QStringList names;
    for (const SubscriptionIcon &icon : icons)
        names.append(icon.name);
    return names;
}

TEST(SubscriptionIconCountryTest, TheRegionOfTheDeviceElseTheLanguage)
{
    // The region of the device locale wins: "de_AT.UTF-8" loses its encoding and gives "at", and
    // "zh_Hans_CN" skips the script part and gives "cn". Without a region the language decides,
    // and its own region does not count: "zh_TW" still gives "cn", "en" gives "us", and a language
    // that is neither, such as "ja" or an empty one, gives "cn". A numeric region passes
    // unchanged, as "es_419" shows.
    const struct
    {
        const char *device;
        const char *language;
        const char *country;
    } cases[] = {
        {"de_AT.UTF-8", "zh_CN", "at"}, {"en_GB", "en_US", "gb"}, {"zh_Hans_CN", "en", "cn"}, {"ja", "ja", "cn"},
        {"ja", "en_US", "us"},          {"C", "en", "us"},        {"", "zh_TW", "cn"},        {"POSIX", "", "cn"},
        {"es_419.UTF-8", "es", "419"},
    };
    for (const auto &k : cases) {
        // Names the device locale in a failure message, since the expectation is shared by the
        // whole table.
        SCOPED_TRACE(k.device);
        EXPECT_EQ(
            SubscriptionIconController::countryFor(QString::fromLatin1(k.device), QString::fromLatin1(k.language)),
            QString::fromLatin1(k.country));
    }
}

TEST(SubscriptionIconReaderTest, TheListIsReadWholeOrRefused)
{
    // One character over the limit, the shortest text that has to be refused.
    const std::string longText(SubscriptionIcon::kMaxText + 1, 'x');
    Json tooMany = Json::array();
    // The loop includes kMaxEntries itself, so the array holds one entry more than the limit.
    for (int i = 0; i <= SubscriptionIcons::kMaxEntries; ++i)
        tooMany.push_back(iconEntry("a", "b"));
    // A null name is read as a missing one and accepted, while a number in its place is refused.
    // One bad element refuses the list as a whole; there is no partial result.
    const struct
    {
        const char *name;
        Json data;
        bool reads;
    } cases[] = {
        {"plain", Json::array({iconEntry("Video", "影音"), Json {{"name", nullptr}}}), true},
        {"not a list", Json {{"name", "x"}}, false},
        {"too many", tooMany, false},
        {"a long name", Json::array({Json {{"name", longText}}}), false},
        {"a number as name", Json::array({Json {{"name", 7}}}), false},
        {"a string element", Json::array({"Video"}), false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.reads)
            EXPECT_NO_THROW(SubscriptionIcons::readList(k.data));
        else
            EXPECT_THROW(SubscriptionIcons::readList(k.data), FormatError);
    }
    // A picture address that cannot be used is milder than a wrong type: the entry stays and just
    // its icon becomes empty. The five cover a good address, two foreign schemes, an https address
    // without a host and a bare local path.
    const QList<SubscriptionIcon> icons = SubscriptionIcons::readList(Json::array(
        {iconEntry("web", "c"), iconEntry("file", "c", "file:/etc/passwd"), iconEntry("script", "c", "javascript:x"),
         iconEntry("hostless", "c", "https:///x.png"), iconEntry("path", "c", "/home/u/x.png")}));
    // Guards the indexed reads below and shows that no entry was dropped for its address.
    ASSERT_EQ(icons.size(), 5);
    EXPECT_EQ(icons.at(0).icon, QStringLiteral("https://static.example/i.png"));
    // Starts at 1 because entry 0 is the good address checked just above.
    for (qsizetype i = 1; i < icons.size(); ++i)
        EXPECT_TRUE(icons.at(i).icon.isEmpty()) << icons.at(i).name.toStdString();
    // The rest of an entry survives when its address is blanked.
    EXPECT_TRUE(icons.at(1).category == QStringLiteral("c"));
}

// Fixture that runs the real sheet and controller against a local server. The sheet is opened by a
// coroutine whose task is kept in a member, and a test closes the sheet and awaits that task
// before it ends.
class SubscriptionIconSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, so the fresh database is there before the sign-in and the
        // sheet use it.
        FreshDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        setToastPresenter(&toasts);
        // Fixes the device locale, which makes "at" the country expected in the request whatever
        // the machine is set to.
        qputenv("LC_ALL", "de_AT.UTF-8");
    }
    void TearDown() override
    {
        // Removes the variable rather than restoring an earlier value.
        qunsetenv("LC_ALL");
        signInForTest(0);
        // The window has to be free of dialogs before the presenter and the network are taken
        // away, as an open sheet may still use both.
        window.waitUntilClear();
        // The presenter is a member of this fixture, so the global pointer to it must be cleared
        // before the member is destroyed.
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
        FreshDatabaseTest::TearDown();
    }
    // Opens the sheet and waits for the library's answer.
    SubscriptionIconChooseSheet *open(std::function<void(std::optional<SubscriptionIcon>)> onChoose, int requests = 1)
    {
        // The task is stored instead of awaited, because it finishes when the sheet closes and the
        // test has to act on the open sheet first.
        opening = std::make_unique<QCoro::Task<>>(SubscriptionIconChooseSheet::show(window.get(), std::move(onChoose)));
        auto *sheet = window.settledView<SubscriptionIconChooseSheet>();
        // Some tests look at the request itself, so its arrival is awaited apart from the answer.
        processEventsUntil([&] { return server.requestsTo(kIconsPath).size() >= requests; });
        // Waits for a library with entries. A reply that fails or is empty would not meet this
        // condition, which is why the test of a failed download opens the sheet by itself.
        processEventsUntil([&] { return sheet && !sheet->controller().library.get().isEmpty(); });
        return sheet;
    }

    // Members are destroyed in reverse order: the task goes first, then the window, then the
    // toasts and last the server they all depend on.
    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
    std::unique_ptr<QCoro::Task<>> opening;
};

TEST_F(SubscriptionIconSheetTest, TabsKeepTheServersOrderAndAChoiceAnswersOnce)
{
    // The two entries of one category are split by another one, so that server order and grouping
    // by tab give different results.
    server.replyEnvelope(
        QStringLiteral("GET"), kIconsPath, QStringLiteral("ok"),
        Json::array({iconEntry("Video", "影音"), iconEntry("Docs", "工具"), iconEntry("Music", "影音")}));
    // A list rather than a single value, so that a second answer would show up as a second
    // element.
    QList<std::optional<SubscriptionIcon>> heard;
    SubscriptionIconChooseSheet *sheet = open([&](std::optional<SubscriptionIcon> icon) { heard.append(icon); });
    ASSERT_TRUE(sheet);
    // Calling first() on an empty list is undefined, so the test stops here if no request came.
    ASSERT_FALSE(server.requestsTo(kIconsPath).isEmpty());
    const FakeRequest request = server.requestsTo(kIconsPath).first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("country")), QStringLiteral("at"));
    // The first load asks for the whole library. An absent keyword and an empty one look the same
    // to this check.
    EXPECT_TRUE(request.query.queryItemValue(QStringLiteral("keyword")).isEmpty());
    SubscriptionIconController &c = sheet->controller();
    // The tab for everything leads, and the others follow by first appearance, so the second "影音"
    // entry adds no tab.
    EXPECT_EQ(c.allCategories(),
              (QStringList {translate(QStringLiteral("全部")), QStringLiteral("影音"), QStringLiteral("工具")}));
    EXPECT_EQ(iconNames(c.getIconsByCategory(QStringLiteral("影音"))),
              (QStringList {QStringLiteral("Video"), QStringLiteral("Music")}));
    // The tab for everything lists category by category: the server sent Video, Docs, Music, and
    // Music moves up beside Video.
    EXPECT_EQ(iconNames(sheet->shownIcons()),
              (QStringList {QStringLiteral("Video"), QStringLiteral("Music"), QStringLiteral("Docs")}));
    EXPECT_TRUE(c.getIconsByCategory(QStringLiteral("none")).isEmpty());
    sheet->chooseCategory(QStringLiteral("工具"));
    EXPECT_EQ(iconNames(sheet->shownIcons()), QStringList {QStringLiteral("Docs")});

    sheet->choose(c.getIconsByCategory(QStringLiteral("工具")).first());
    // Choosing closes the sheet, which lets the task end; after that no further answer can be
    // pending.
    awaitTask(std::move(*opening));
    ASSERT_EQ(heard.size(), 1);
    // Tells a choice from a plain close, and guards the dereference that follows.
    ASSERT_TRUE(heard.first());
    EXPECT_EQ(heard.first()->name, QStringLiteral("Docs"));
}

TEST_F(SubscriptionIconSheetTest, ANewerSearchSilencesTheCancelledOneAndClearingShowsTheTabs)
{
    server.replyEnvelope(QStringLiteral("GET"), kIconsPath, QStringLiteral("ok"),
                         Json::array({iconEntry("Video", "影音")}));
    // An empty callback is allowed: nobody is told of the choice.
    SubscriptionIconChooseSheet *sheet = open({});
    ASSERT_TRUE(sheet);
    SubscriptionIconController &c = sheet->controller();
    // Set after the sheet has opened, so the first download is answered at once and just the
    // searches are held. The answer depends on the keyword: "no" finds nothing, anything else
    // finds one icon.
    server.holdAnswers(QStringLiteral("GET"), kIconsPath, [](const FakeRequest &request) {
        const QString keyword = request.query.queryItemValue(QStringLiteral("keyword"));
        FakeResponse response;
        response.body = FakeServer::envelope(QStringLiteral("ok"),
                                             keyword == QLatin1String("no") ? Json::array()
                                                                            : Json::array({iconEntry("Vid", "影音")}));
        return response;
    });
    // Starts from an empty record, so that a toast seen later belongs to the searches.
    toasts.messages.clear();
    sheet->submit(QStringLiteral("vi"));
    // The first search must have reached the server before the second is sent, otherwise there
    // would be no running request to cancel.
    processEventsUntil([&] { return server.heldCount() == 1; });
    EXPECT_TRUE(c.searching.get());
    EXPECT_EQ(sheet->body()->currentWidget(), sheet->progressView());
    sheet->submit(QStringLiteral("vid"));
    // Both requests are now held, so neither can have ended by an answer.
    processEventsUntil([&] { return server.heldCount() == 2; });
    // The first one is cancelled: no toast, and the newer one still runs.
    // Give the cancelled reply its chance to end (it must end silently).
    processEventsUntil([&] { return !toasts.messages.isEmpty() || !c.searching.get(); },
                       std::chrono::milliseconds(300));
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
    // The cancelled search must not reset the flag that now belongs to the newer one.
    EXPECT_TRUE(c.searching.get());
    // Lets go of both answers together, the one for the cancelled search included.
    server.releaseHeld();
    processEventsUntil([&] { return !c.searching.get(); });
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.searchMode.get());
    EXPECT_EQ(iconNames(sheet->shownIcons()), QStringList {QStringLiteral("Vid")});
    const QList<FakeRequest> sent = server.requestsTo(kIconsPath);
    EXPECT_EQ(sent.last().query.queryItemValue(QStringLiteral("keyword")), QStringLiteral("vid"));

    // Nothing found: the empty view with its links.
    sheet->submit(QStringLiteral("no"));
    // The count starts from zero again after the release, so 1 means that the new search has
    // arrived.
    processEventsUntil([&] { return server.heldCount() == 1; });
    server.releaseHeld();
    processEventsUntil([&] { return !c.searching.get(); });
    EXPECT_EQ(sheet->body()->currentWidget(), sheet->emptyView());

    // Clearing the field brings the tabs back without a new download.
    const qsizetype before = server.requestsTo(kIconsPath).size();
    QLineEdit *field = sheet->searchBar()->editor();
    QTest::keyClicks(field, QStringLiteral("no"));
    // Selecting the text lets one Backspace take the field from "no" to empty in a single change,
    // the event that ends the search mode.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(c.searchMode.get());
    EXPECT_EQ(sheet->body()->currentWidget(), sheet->tabsView());
    EXPECT_EQ(server.requestsTo(kIconsPath).size(), before);
    server.stopHolding(QStringLiteral("GET"), kIconsPath);
    // An empty submit does nothing.
    sheet->submit(QString());
    EXPECT_EQ(server.requestsTo(kIconsPath).size(), before);
    // Nothing was chosen, so the sheet has to be closed from outside before its task can be
    // awaited to the end.
    window.clickBarrier();
    awaitTask(std::move(*opening));
}

TEST_F(SubscriptionIconSheetTest, AFailedDownloadToastsAndShowsTheEmptyViewAndAClosingAnswersNone)
{
    // A failing envelope without data but with a message, which is the text the toast must show.
    server.replyEnvelope(QStringLiteral("GET"), kIconsPath, QStringLiteral("fail"), nullptr,
                         QStringLiteral("服务繁忙"));
    QList<std::optional<SubscriptionIcon>> heard;
    // Opened here and not through the fixture's helper, which waits for a library that has
    // entries.
    opening = std::make_unique<QCoro::Task<>>(SubscriptionIconChooseSheet::show(
        window.get(), [&](std::optional<SubscriptionIcon> icon) { heard.append(icon); }));
    auto *sheet = window.settledView<SubscriptionIconChooseSheet>();
    ASSERT_TRUE(sheet);
    processEventsUntil([&] { return !toasts.messages.isEmpty(); });
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("服务繁忙")});
    EXPECT_EQ(sheet->body()->currentWidget(), sheet->emptyView());
    // An unreadable element fails the download whole too.
    server.replyEnvelope(QStringLiteral("GET"), kIconsPath, QStringLiteral("ok"),
                         Json::array({iconEntry("Video", "影音"), Json {{"name", 5}}}));
    // Runs the download again on the open sheet, awaited to its end so that the checks need no
    // polling.
    awaitTask(sheet->controller().reload());
    // The readable "Video" beside the broken element is not kept either.
    EXPECT_TRUE(sheet->controller().library.get().isEmpty());
    EXPECT_EQ(sheet->body()->currentWidget(), sheet->emptyView());
    window.clickBarrier();
    awaitTask(std::move(*opening));
    ASSERT_EQ(heard.size(), 1);
    // Closing by the barrier still answers, once, with an empty optional.
    EXPECT_FALSE(heard.first());
}

TEST_F(SubscriptionIconSheetTest, ARowPaintsAServedPictureAndNotAMissingOne)
{
    // A solid colour that can be recognised by one pixel at any scale.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    // The picture is encoded into memory, so the server can hand out a real PNG without a file.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    FakeResponse picture;
    picture.body = png;
    picture.contentType = "image/png";
    server.reply(QStringLiteral("GET"), QStringLiteral("/pic/ok.png"), picture);
    FakeResponse gone;
    gone.status = 404;
    gone.body = "gone";
    gone.contentType = "text/plain";
    server.reply(QStringLiteral("GET"), QStringLiteral("/pic/gone.png"), gone);
    // The addresses are put together here because the server's base address is known only while it
    // runs.
    const QString ok = server.baseUrl() + QStringLiteral("/pic/ok.png");
    const QString missing = server.baseUrl() + QStringLiteral("/pic/gone.png");
    server.replyEnvelope(QStringLiteral("GET"), kIconsPath, QStringLiteral("ok"),
                         Json::array({Json {{"name", "Shown"}, {"icon", ok.toStdString()}, {"category", "c"}},
                                      Json {{"name", "Missing"}, {"icon", missing.toStdString()}, {"category", "c"}}}));
    SubscriptionIconChooseSheet *sheet = open({});
    ASSERT_TRUE(sheet);
    auto *list = sheet->findChild<QWidget *>(QStringLiteral("SubscriptionIconTabList"));
    ASSERT_TRUE(list);
    // Painting is what makes the rows ask for their pictures, so one paint is forced before the
    // wait.
    list->grab();
    const QString fallback = QStringLiteral("assets/images/def_subscription_icon.svg");
    ImageLoader &loader = ImageLoader::instance();
    // Each round paints again, which lets the list pick up a picture that has just arrived. The
    // two conditions differ because the missing picture is merely required to have stopped
    // loading.
    ASSERT_TRUE(processEventsUntil([&] {
        list->grab();
        // A missing picture ends as the broken-picture mark, listed as not found.
        return loader.state(getImageProvider(ok, fallback)) == ImageLoadState::loaded
            && loader.state(getImageProvider(missing, fallback)) != ImageLoadState::loading;
    }));
    const QImage shown = list->grab().toImage();
    // The grabbed image counts device pixels while the points are logical ones. At a ratio of 2
    // the point (36, 33) is read at (72, 66).
    const qreal ratio = shown.devicePixelRatio();
    // Both points share a column and lie 66 apart, one row further down: 33 is the middle of the
    // first 66 and 99 the middle of the second.
    const QColor first = shown.pixelColor(QPoint(36, 33) * ratio);
    const QColor second = shown.pixelColor(QPoint(36, 99) * ratio);
    EXPECT_EQ(first, QColor(255, 0, 0));
    EXPECT_NE(second, QColor(255, 0, 0));
    // Shows that the second picture was really asked for, so its absence comes from the 404 and
    // not from a row that was never painted.
    EXPECT_GE(server.requestsTo(QStringLiteral("/pic/gone.png")).size(), 1);
    window.clickBarrier();
    awaitTask(std::move(*opening));
}

TEST_F(SubscriptionIconSheetTest, TheEditorOpensOnTheChosenIconOrBlankWithoutOne)
{
    server.replyEnvelope(QStringLiteral("GET"), kIconsPath, QStringLiteral("ok"),
                         Json::array({iconEntry("Video", "其他")}));
    // Collects the editor pages in place of real dialogs, so they can be inspected and dismissed.
    FakeResponsiveDialogs pages;
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen" : "closed");
        // The new page is recognised by the count growing by one, which holds in both rounds
        // whatever the first one left in the list.
        const qsizetype before = pages.dialogs.size();
        QCoro::Task<> showing = SubscriptionEditPage::show(window.get());
        auto *sheet = window.settledView<SubscriptionIconChooseSheet>();
        ASSERT_TRUE(sheet);
        processEventsUntil([&] { return !sheet->controller().library.get().isEmpty(); });
        if (choose)
            sheet->choose(sheet->controller().allIcons().first());
        else
            window.clickBarrier();
        // Ends once the sheet is closed, by a choice or by the barrier.
        awaitTask(std::move(showing));
        // The editor opens after the library's frame.
        ASSERT_TRUE(processEventsUntil([&] { return pages.dialogs.size() == before + 1; }));
        auto *editor = qobject_cast<SubscriptionEditPage *>(pages.last()->content.data());
        ASSERT_TRUE(editor);
        const AssetBean &record = editor->controller()->subscription.get();
        EXPECT_EQ(record.name, choose ? QStringLiteral("Video") : QString());
        // The category goes through the translation, so the expected value does too; a closed
        // sheet leaves no category at all, not an empty one.
        EXPECT_EQ(editor->controller()->extra.get().category(),
                  choose ? std::optional<QString>(translate(QStringLiteral("其他"))) : std::nullopt);
        EXPECT_EQ(editor->nameField()->text(), record.name);
        // A chosen icon only fills in a new subscription; it does not turn the editor into one for
        // an existing record.
        EXPECT_FALSE(editor->controller()->isModify());
        // The page and the window are cleared so that the next round finds its own sheet and not a
        // leftover.
        pages.dismiss(pages.last());
        window.waitUntilClear();
    }
}

} // namespace
