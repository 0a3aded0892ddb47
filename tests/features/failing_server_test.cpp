// Every action that needs the server, run against a server that fails each
// way it can (a 500 page, no answer until the client gives up, an answer cut
// off halfway) and against none configured: each ends with its failure told,
// no loading overlay is left over the window, and the window takes the next
// key press.
#include "app/toast_overlay.h"
#include "common/toast.h"
#include "core/beans/e_invoice_ocr_result.h"
#include "core/beans/import_bill_bean.h"
#include "core/beans/others/currency_bean.h"
#include "core/beans/version.h"
#include "core/db/beans/shopping_records.h"
#include "core/http/apis.h"
#include "core/http/apis_book.h"
#include "core/http/apis_util.h"
#include "core/http/cloud_backup_apis.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/http/photo_apis.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/settings/backup_page.h"
#include "features/settings/export_manager_page.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/scoped_static_site.h"
#include "support/scripted_save_dialog.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/bill_form/bill_template_mixin.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;
using Mode = FakeServer::FailureMode;

// What one action came to: whether it reported its failure (a failed answer,
// an empty result, a message shown), and the message when it has one.
struct Outcome
{
    // Starts out false, so an action that reports nothing counts against the test, which expects
    // true here.
    bool failed = false;
    QString message;
};

// The name only labels a failing check. The function starts a new coroutine on each call, so one
// shared list serves every mode, and no request goes out before SetUp has chosen the server.
struct Action
{
    const char *name;
    std::function<QCoro::Task<Outcome>()> run;
};

// Takes the task by value, so that the coroutine's own frame keeps the request alive while it is
// suspended; the callers pass temporaries that a reference would outlive.
QCoro::Task<Outcome> fromEnvelope(QCoro::Task<ResponseBean> request)
{
    const ResponseBean answer = co_await std::move(request);
    co_return Outcome {!answer.isOk(), answer.msg};
}

// Built on the first call and kept for later tests. The lambdas capture nothing, so no window,
// server or setting of an earlier test is held in them.
const QList<Action> &actions()
{
    static const QList<Action> all {
        {"sign-in", [] { return fromEnvelope(Apis::login(QStringLiteral("user"), QStringLiteral("secret"))); }},
        {"sync",
         [] {
             return fromEnvelope(ApisBook::syncAll(Json::array(), {{QStringLiteral("s1"), 0}}, 0));
         }},
        {"cloud backup",
         []() -> QCoro::Task<Outcome> {
             const auto uploaded = co_await Apis::uploadBackup(QByteArray(64, 'b'), QStringLiteral("pimo.velnor"));
             // Only the presence of a value is tested here, so no message is carried along.
             co_return Outcome {!uploaded, {}};
         }},
        {"cloud restore",
         []() -> QCoro::Task<Outcome> {
             const std::optional<BackupBean> backup = co_await Apis::getBackupV1();
             co_return Outcome {!backup, {}};
         }},
        {"upload",
         []() -> QCoro::Task<Outcome> {
             const QString address = co_await Apis::uploadImage(QByteArray(32, 'p'), QStringLiteral("bill"));
             // An empty address is how this call's failure shows.
             co_return Outcome {address.isEmpty(), {}};
         }},
        {"theme save",
         []() -> QCoro::Task<Outcome> {
             // The controller lives in the coroutine's frame and so outlasts the awaited call on
             // it. This entry passes false and no name, the next one true and a name, so both ways
             // through shareAll meet the failing server.
             ThemeShareEditController controller(false);
             const bool saved = co_await controller.shareAll({QByteArray(16, 'j')}, std::nullopt);
             co_return Outcome {!saved, {}};
         }},
        {"theme share",
         []() -> QCoro::Task<Outcome> {
             ThemeShareEditController controller(true);
             const bool shared = co_await controller.shareAll({QByteArray(16, 'j')}, QStringLiteral("夏天"));
             co_return Outcome {!shared, {}};
         }},
        {"import",
         []() -> QCoro::Task<Outcome> {
             // Held by the coroutine's frame, so the folder and the file in it stay on disk while
             // the request is under way and are removed when the coroutine ends.
             QTemporaryDir folder;
             const QString file = folder.filePath(QStringLiteral("bills.csv"));
             QFile csv(file);
             if (csv.open(QIODevice::WriteOnly))
                 csv.write("时间,金额\n2024-01-01,1\n");
             // QFile buffers what is written; closing flushes it, so that the parser, which gets
             // only the path, finds the two lines in the file.
             csv.close();
             // Two ways of failing are accepted: an empty list of rows, or an exception, whose
             // text becomes the message. Uncaught, the exception would be passed on to whoever
             // awaits the task.
             try {
                 const QList<ImportBillBean> rows = co_await Apis::excelParse(file, std::nullopt);
                 co_return Outcome {rows.isEmpty(), {}};
             } catch (const std::exception &error) {
                 co_return Outcome {true, QString::fromUtf8(error.what())};
             }
         }},
        {"recognition",
         []() -> QCoro::Task<Outcome> {
             const auto result
                 = co_await ApisUtil::ocrInvoiceInfo(nullptr, QString(), {QStringLiteral("发票号码 12345678")});
             co_return Outcome {!result, {}};
         }},
        {"exchange rate",
         []() -> QCoro::Task<Outcome> {
             // The bill form's own lookup, behind the overlay.
             const std::optional<double> rate
                 = co_await BillTemplateMixin::fetchRate(QStringLiteral("USD"), QStringLiteral("CNY"), true);
             // Tests whether there is a rate, not its value: a rate of 0.0 would count as an
             // answer, only an empty optional as the failure.
             co_return Outcome {!rate, {}};
         }},
        {"currency list",
         []() -> QCoro::Task<Outcome> {
             const QList<CurrencyBean> listed = co_await CashManager::instance().currencyList(QStringLiteral("CNY"));
             co_return Outcome {listed.isEmpty(), {}};
         }},
        {"gold price", [] { return fromEnvelope(Apis::goldRealtime()); }},
        {"photo search",
         []() -> QCoro::Task<Outcome> {
             const PhotoApis::PhotoPageAnswer answer = co_await PhotoApis::search(QStringLiteral("sea"), 1);
             // The order matters: the page is looked into only after it is known to exist. A
             // failed request, a missing page and a page without results all count as failure.
             co_return Outcome {answer.requestFailed || !answer.page || answer.page->results.isEmpty(), {}};
         }},
        {"update check",
         []() -> QCoro::Task<Outcome> {
             const QList<Version> versions = co_await Apis::appVersions(1);
             co_return Outcome {versions.isEmpty(), {}};
         }},
    };
    return all;
}

// The parameter is the way of failing; an empty optional stands for no server at all. Each test
// below runs once per value, with a new fixture and so a new window and server.
class FailingServerTest : public ManagerDatabaseTest, public ::testing::WithParamInterface<std::optional<Mode>>
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The initialisation is itself a task; it is awaited so that nothing below starts while it
        // is still under way.
        awaitTask(KVManager::instance().init());
        window_.resize(480, 640);
        auto *column = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        column->addWidget(field_);
        window_.show();
        // Makes this window the host of overlays and notices, which is why the checks below look
        // for them among the children of window_.
        setOverlayHost(&window_);
        signInForTest(7);
        // The client gives up on a silent server soon; the waits below are
        // for conditions, not for times.
        HttpController::instance().setTimeout(std::chrono::milliseconds(300));
        // With a mode given, the base address and all the host settings listed here lead to the
        // one fake server, so actions that use a host of their own meet the same failure as the
        // rest.
        if (GetParam()) {
            HttpController::instance().setBaseUrl(server_.baseUrl());
            settings_ = std::make_unique<ScopedAppSettings>(
                std::initializer_list<std::pair<std::string, QString>> {{"server_base_url", server_.baseUrl()},
                                                                        {"util_host", server_.baseUrl()},
                                                                        {"excel_parse_host", server_.baseUrl()},
                                                                        {"photo_api_host", server_.baseUrl()},
                                                                        {"photo_access_key", QString(43, u'k')},
                                                                        {"cos_upload_host", server_.baseUrl()},
                                                                        {"static_site", server_.baseUrl()}});
            server_.failEveryRequest(*GetParam());
        } else {
            // The shipped settings: no server at all.
            HttpController::instance().setBaseUrl(QString());
            settings_ = std::make_unique<ScopedAppSettings>(std::initializer_list<std::pair<std::string, QString>> {});
        }
    }
    // Undoes what SetUp changed outside the fixture, since singletons and global settings live on
    // into the next test.
    void TearDown() override
    {
        // window_ dies with the fixture, soon after this method; the host must not go on pointing
        // at it.
        setOverlayHost(nullptr);
        signInForTest(0);
        // Reset by hand, because the member would otherwise be destroyed only after the base class
        // has torn down its part.
        settings_.reset();
        // The controller is shared by the whole process; left at 300 ms, the limit would also cut
        // off slower requests of later tests.
        HttpController::instance().setTimeout(HttpController::kDefaultTimeout);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // No overlay is left, and the next key press reaches the window's field.
    void expectWindowUsable()
    {
        EXPECT_FALSE(isLoadingShown());
        // The result is null when no overlay was found in this window; the wait below then ends at
        // once. An overlay that still exists but is hidden passes too.
        auto *overlay = window_.findChild<QWidget *>(QStringLiteral("LoadingOverlay"));
        EXPECT_TRUE(processEventsUntil([&] { return !overlay || !overlay->isVisible(); })) << "the overlay stays";
        // The field is used again after every action: without clearing, the second action would
        // leave "aa" and the comparison with "a" would fail.
        field_->clear();
        field_->setFocus();
        // Focus may need some turns of the event loop, hence the wait. A failed ASSERT leaves only
        // this helper; the caller goes on with its next action.
        ASSERT_TRUE(processEventsUntil([&] { return field_->hasFocus(); }));
        QTest::keyClick(field_, Qt::Key_A);
        EXPECT_EQ(field_->text(), QStringLiteral("a"));
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the window
    // and the settings that lead to it.
    FakeServer server_;
    std::unique_ptr<ScopedAppSettings> settings_;
    QWidget window_;
    // Owned by window_ as its child; this is only a way to reach it.
    QLineEdit *field_ = nullptr;
};

// Runs the actions one after another in the same window, so each must also cope with the state its
// predecessor left. The window is checked after each one, which ties a leftover overlay to the
// action named in the trace.
TEST_P(FailingServerTest, EveryActionEndsWithItsFailureAndLeavesTheWindowUsable)
{
    for (const Action &action : actions()) {
        SCOPED_TRACE(action.name);
        const Outcome outcome = awaitTask(action.run());
        // An EXPECT, not an ASSERT, so that one action that hides its failure does not keep the
        // rest from being tried.
        EXPECT_TRUE(outcome.failed) << "a failure reported as a result";
        expectWindowUsable();
    }
}

// The pages' own handlers, as the user starts them: each tells its failure
// on screen (a new notice), leaves no overlay and hands the keyboard back.
TEST_P(FailingServerTest, ThePagesActionsTellTheirFailureOnScreen)
{
    // Answers the page's question for a file name with a path in the temporary folder, so no user
    // is needed and the test knows where a file would appear.
    auto saveDialog = std::make_shared<ScriptedSaveDialog>();
    QTemporaryDir folder;
    saveDialog->saveTo = folder.filePath(QStringLiteral("template.xlsx"));
    PlatformRegistry::instance().registerPlugin(saveDialog);
    const struct
    {
        const char *name;
        std::function<QCoro::Task<>()> run;
        // The notice's text when it is always the same.
        QString says;
    } telling[] = {
        {"exchange rate in the bill form",
         []() -> QCoro::Task<> {
             // EXPECT fits in a coroutine because it only records; ASSERT would expand to a plain
             // return, which a coroutine does not allow.
             EXPECT_FALSE(co_await BillTemplateMixin::fetchRate(QStringLiteral("USD"), QStringLiteral("CNY"), true));
         }},
        {"theme save",
         []() -> QCoro::Task<> {
             ThemeShareEditController controller(false);
             EXPECT_FALSE(co_await controller.shareAll({QByteArray(16, 'j')}, std::nullopt));
         },
         QStringLiteral("上传预览图失败")},
        {"picture upload",
         []() -> QCoro::Task<> {
             EXPECT_TRUE((co_await Apis::uploadImage(QByteArray(32, 'p'), QStringLiteral("bill"))).isEmpty());
         }},
        {"backup to the server from its page",
         [this]() -> QCoro::Task<> {
             BackupPage page;
             // The page is a local object with a parent. It is destroyed at the end of the
             // coroutine, before the window, and takes itself off the parent's list, so it is not
             // deleted twice.
             page.setParent(&window_);
             EXPECT_FALSE(co_await page.onExportToServer());
         }},
        {"import template from its page",
         [&folder]() -> QCoro::Task<> {
             ExportManagerPage page;
             co_await page.onDownloadTemplate();
             // A failed download must leave nothing at the chosen path, not even the first half of
             // an answer that was cut off.
             EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("template.xlsx"))));
         }},
    };
    for (const auto &action : telling) {
        SCOPED_TRACE(action.name);
        // The notices already up are marked, so that a new one is told apart
        // from them (the same text may come twice).
        for (auto *label : window_.findChildren<QLabel *>(QStringLiteral("InfoBarMessage")))
            label->setProperty("seen", true);
        awaitTask(action.run());
        QStringList told;
        // Each poll walks all notices again, but polling stops after the first pass that finds
        // something, so told holds the texts of one pass and none twice over from earlier polls.
        const auto newNotice = [&] {
            for (auto *label : window_.findChildren<QLabel *>(QStringLiteral("InfoBarMessage"))) {
                // A label made since the marking has no such property; the invalid value reads as
                // false, so it counts as new. Labels still without text are passed over.
                if (!label->property("seen").toBool() && !label->text().isEmpty())
                    told.append(label->text());
            }
            return !told.isEmpty();
        };
        EXPECT_TRUE(processEventsUntil(newNotice)) << "the failure is not told";
        // Entries that leave out the last member get an empty string there, and for them any new
        // notice is enough.
        if (!action.says.isEmpty())
            EXPECT_TRUE(told.contains(action.says)) << told.join(u'|').toStdString();
        expectWindowUsable();
    }
}

// Names the cases in the test's output. GoogleTest accepts only letters, digits and underscores
// and wants every name different, hence no spaces.
std::string modeName(const ::testing::TestParamInfo<std::optional<Mode>> &info)
{
    if (!info.param)
        return "NoServerConfigured";
    // There is no default label, so compilers that check switches over enums can warn when a mode
    // is added without a name.
    switch (*info.param) {
    case Mode::serverError:
        return "ServerError500";
    // Here a request ends only through the client's own limit of 300 ms, set in SetUp.
    case Mode::hang:
        return "NoAnswerUntilTimeOut";
    case Mode::cutBody:
        return "BodyCutShort";
    case Mode::none:
        break;
    }
    return "Routed";
}

// The optionals are spelled out because the empty one, for no server, has to stand in the same
// list as the modes. A mode added here also needs its name in modeName.
INSTANTIATE_TEST_SUITE_P(EachWayOfFailing, FailingServerTest,
                         ::testing::Values(std::optional<Mode>(), std::optional<Mode>(Mode::serverError),
                                           std::optional<Mode>(Mode::hang), std::optional<Mode>(Mode::cutBody)),
                         modeName);

} // namespace
