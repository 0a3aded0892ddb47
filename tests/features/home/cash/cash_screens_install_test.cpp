// Account and group pictures on their way to the image storage, against the
// in-process fake server: what is sent, what the saved record names, and
// what is left behind when the upload does not go through.
#include "features/home/cash/cash_screens_install.h"

#include "common/app_folders.h"
#include "common/confirm_dialog.h"
#include "common/own_image_files.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/cash_screens.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_edit_page.h"
#include "support/cash_fixture.h"
#include "support/signed_in_user.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// The bytes begin with the PNG signature but hold no real image. The upload's body is later
// compared with them whole, so a save that re-encoded the picture would be noticed.
const QByteArray kPng("\x89PNG\r\n\x1A\n-icon", 14);

class CashScreensInstallTest : public CashPassTest
{
protected:
    // The routes must be installed before they are copied, since only editGroup is replaced in the
    // copy. The user id 42 given at sign-in is also the first part of the paths the upload tickets
    // hand out.
    void SetUp() override
    {
        CashPassTest::SetUp();
        // The routes' own calls (the test main installs them) come back after each case.
        installedShareBookCalls = shareBookCashCalls();
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        http.setTimeout(HttpController::kDefaultTimeout);
        signInForTest(42);
        serveUploadTickets(server, [](QString tag, QString extension) { return QStringLiteral("/42/%1/icon.%2").arg(tag, extension); });
        installCashScreens();
        // The group form answers in the user's place; the rest stays as
        // installed.
        CashScreens screens = cashScreens();
        // Reads enteredGroup when it is called, so a case can set it after SetUp. It captures the
        // fixture and therefore must not outlive it, which is why TearDown resets the screens.
        screens.editGroup = [this](QObject *, std::optional<CashGroupBean>,
                                   std::optional<BillBookBean>) -> QCoro::Task<std::optional<CashGroupBean>> {
            std::optional<CashGroupBean> entered = enteredGroup;
            co_return entered;
        };
        setCashScreens(screens);
    }
    // The window is cleared first, while the server, the toasts and the installed calls its pages
    // may still use are in place. After that the process-wide hooks are put back one by one.
    void TearDown() override
    {
        window.waitUntilClear();
        setShareBookCashCalls(installedShareBookCalls);
        setCashImageStore({});
        setCashScreens({});
        signInForTest(0);
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // A picture this run made, as the icon chooser leaves it.
    static QString ownPicture(const QString &name)
    {
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPng);
        file.close();
        OwnImageFiles::remember(path);
        return path;
    }
    // The address a saved record must name: the fake server's base followed by the path its ticket
    // gave for this tag.
    QString stored(const QString &tag) const { return server.baseUrl() + QStringLiteral("/42/%1/icon.png").arg(tag); }
    void answerUploads(const QString &tag, int status)
    {
        server.reply(QStringLiteral("PUT"), QStringLiteral("/42/%1/icon.png").arg(tag),
                     FakeResponse {status, {}, "text/plain"});
    }
    // The uploads of pictures of `tag` the server received.
    QList<FakeRequest> puts(const QString &tag) const
    {
        // Requests pile up over a whole test and are matched by path, so other methods are
        // filtered out here and callers compare counts before and after.
        QList<FakeRequest> sent = server.requestsTo(QStringLiteral("/42/%1/icon.png").arg(tag));
        sent.removeIf([](const FakeRequest &request) { return request.method != QLatin1String("PUT"); });
        return sent;
    }
    CashEditPage *editor(std::optional<CashBean> cash)
    {
        // Owned by the window through Qt's parent link; callers do not delete it.
        auto *made = new CashEditPage(std::move(cash), 0, window.get());
        made->resize(420, 760);
        made->QWidget::show();
        return made;
    }
    // The name goes in through its field, the icon by replacing the edited bean. The bean is
    // fetched after the name was typed, and the rest of it is written back unchanged.
    static CashEditPage *withIcon(CashEditPage *page, const QString &name, const QString &path)
    {
        page->nameField()->setText(name);
        CashBean cash = page->cash().get();
        cash.customIcon = QStringLiteral("file:") + path;
        page->cash().replace(cash);
        return page;
    }

    // Declared first and so destroyed last, after the window and the pages it owns.
    FakeServer server;
    HttpController &http = HttpController::instance();
    RecordingToasts toasts;
    ShareBookCashCalls installedShareBookCalls;
    DialogTestWindow window;
    std::optional<CashGroupBean> enteredGroup;
};

TEST_F(CashScreensInstallTest, AnAccountIconReachesTheServerOrTheSaveStops)
{
    startManager();
    // The three ways a save can go: stored, refused by the server, and stopped before sending
    // because the file is missing. The last one keeps status 200, so its failure can come only
    // from the file.
    const struct
    {
        const char *name;
        int status;
        bool fileThere;
        QString toast;
        bool saved;
    } cases[] = {
        {"answered", 200, true, QString(), true},
        {"refused with an empty answer", 500, true, QStringLiteral("图片上传失败"), false},
        {"the picture is gone", 200, false, QStringLiteral("图片处理失败"), false},
    };
    // Numbers both the file and the account, so the query below cannot find a row an earlier case
    // saved.
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.messages.clear();
        answerUploads(QStringLiteral("cash"), c.status);
        const qsizetype sentBefore = puts(QStringLiteral("cash")).size();
        const QString path = ownPicture(QStringLiteral("account%1.png").arg(++index));
        if (!c.fileThere)
            QFile::remove(path);
        const QString name = QStringLiteral("图%1").arg(index);
        CashEditPage *page = withIcon(editor(std::nullopt), name, path);
        EXPECT_EQ(awaitTask(page->onSaveBtn()), c.saved);
        const QList<FakeRequest> sent = puts(QStringLiteral("cash"));
        ASSERT_EQ(sent.size() > sentBefore, c.fileThere) << "a missing picture sends nothing";
        if (c.fileThere) {
            EXPECT_EQ(sent.last().body, kPng);
            EXPECT_EQ(sent.last().headers.value("content-type"), QByteArray("image/png"));
        }
        // An empty toast stands for none expected; the list holds no empty message, so contains
        // gives false for it as required.
        EXPECT_EQ(toasts.messages.contains(c.toast), !c.toast.isEmpty()) << toasts.messages.join(u'|').toStdString();
        // A stopped save leaves no account behind at all, not one without its icon.
        EXPECT_EQ(text(QStringLiteral("SELECT customIcon FROM cash WHERE name = ?"), {name}),
                  c.saved ? std::optional<QString>(stored(QStringLiteral("cash"))) : std::nullopt);
        // After a refused upload the file stays, so the same form can be saved again.
        EXPECT_EQ(QFile::exists(path), c.fileThere && !c.saved) << "our copy goes once it is stored";
    }
}

TEST_F(CashScreensInstallTest, ASharedAccountSendsTheStoredAddressToItsBook)
{
    // Book 3 carries the share id the account below refers to, and the list is in place before the
    // manager starts.
    BookManager::instance().setBookListForTest(
        {DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(3, QStringLiteral("S3"))});
    startManager();
    QList<CashBean> sentCashes;
    ShareBookCashCalls calls;
    // Stands in for the shared book's server call: it keeps what it was given and reports success.
    // The references it captures outlive the awaited save.
    calls.setCashs = [&](QList<CashBean> cashes, QStringList) -> QCoro::Task<bool> {
        sentCashes = cashes;
        co_return true;
    };
    calls.throttleSyncBill = [] {};
    setShareBookCashCalls(calls);
    answerUploads(QStringLiteral("cash"), 200);

    // The name is left empty and typed into the form later, so the name that arrives proves the
    // edited record is sent and not the one the page was opened with.
    CashBean shared;
    shared.name = QString();
    shared.bid = 3;
    shared.sBid = QStringLiteral("S3");
    shared.reckon = true;
    shared.amount = 0;
    const QString path = ownPicture(QStringLiteral("shared.png"));
    CashEditPage *page = withIcon(editor(shared), QStringLiteral("共享卡"), path);
    ASSERT_TRUE(page->isShare());
    EXPECT_TRUE(awaitTask(page->onSaveBtn()));
    ASSERT_EQ(sentCashes.size(), 1);
    EXPECT_EQ(sentCashes.first().name, QStringLiteral("共享卡"));
    EXPECT_EQ(sentCashes.first().customIcon, stored(QStringLiteral("cash"))) << "never the local file";
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CashScreensInstallTest, AGroupIconIsStoredUnderItsOwnTag)
{
    startManager();
    const struct
    {
        const char *name;
        int status;
        bool added;
    } cases[] = {{"answered", 200, true}, {"refused", 500, false}};
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.messages.clear();
        answerUploads(QStringLiteral("cashgroup"), c.status);
        const QString path = ownPicture(QStringLiteral("group%1.png").arg(++index));
        // What the replaced editGroup answers when addGroup asks for a group; it has to be set
        // before the call.
        enteredGroup = CashGroupBean {};
        enteredGroup->name = QStringLiteral("分组%1").arg(index);
        enteredGroup->icon = QStringLiteral("file:") + path;
        // The temporary controller lives until the end of the full expression, so it is still
        // there while awaitTask runs the task to its end.
        const std::optional<CashGroupBean> added = awaitTask(CashController(1).addGroup(nullptr));
        EXPECT_EQ(added.has_value(), c.added);
        EXPECT_EQ(text(QStringLiteral("SELECT icon FROM cash_group WHERE name = ?"), {enteredGroup->name}),
                  c.added ? std::optional<QString>(stored(QStringLiteral("cashgroup"))) : std::nullopt);
        EXPECT_EQ(toasts.messages.contains(QStringLiteral("图片上传失败")), !c.added);
        // As with accounts, the local copy goes once the picture is stored and stays when the
        // group was not added.
        EXPECT_EQ(QFile::exists(path), !c.added);
    }
    // Uploads went out under the group tag, so the failed case was not just a save that skipped
    // the picture.
    EXPECT_FALSE(puts(QStringLiteral("cashgroup")).isEmpty());
}

} // namespace
