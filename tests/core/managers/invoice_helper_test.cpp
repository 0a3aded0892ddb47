/*
 * Drives the invoice helper from a local PDF or picture, through text extraction and the
 * recognition request, to a stored invoice with uploaded attachments, and then through sharing and
 * zipping. The fixture points the HTTP layer at a fake server, records toasts and registers a
 * scripted text recognizer. A test first sets the replies and recognized lines, then awaits the
 * helper's task, and finally checks the result, the requests received and the toasts. The HTTP
 * controller, toast presenter and signed-in user are shared by the whole process, so each test
 * sets them up and the tear-down resets the presenter and the user.
 */
#include "core/managers/invoice_helper.h"

#include "common/http_fetch.h"
#include "common/toast.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/managers/common_group_manager.h"
#include "platform/platform_registry.h"
#include "platform/text_recognizer.h"
#include "support/await_task.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/xlsx_reader.h"
#include "common/app_folders.h"
#include "common/errors.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Answers every path with the scripted lines and does not open the file, so a test may pass the
// path of a picture that does not exist.
class ScriptedInvoiceRecognizer : public TextRecognizer
{
public:
    bool isAvailable() const override { return true; }
    QCoro::Task<QStringList> recognizeText(QString path) override
    {
        // The path is noted even when no lines are returned. An empty list therefore proves the
        // recognizer was not consulted.
        asked.append(path);
        co_return lines;
    }
    // Read at the time of each call, so a test can change the answer between two calls.
    QStringList lines;
    QStringList asked;
};

// The fixture's members are built before SetUp runs, so the server's address is already known when
// the HTTP controller is pointed at it.
class InvoiceHelperTest : public ManagerDatabaseTest
{
protected:
    // The base set-up comes first and its tear-down last, so everything installed here lives
    // inside it.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(util.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(9);
        // The registry and the fixture share one object, which is how a test can script the
        // recognizer after it has been registered.
        PlatformRegistry::instance().registerPlugin(recognizer);
        awaitTask(CommonGroupManager::instance().init());
    }
    void TearDown() override
    {
        // The presenter was given the address of a fixture member. It must be cleared before the
        // fixture is destroyed, or a later toast would go through a dangling pointer.
        setToastPresenter(nullptr);
        signInForTest(0);
        // The network is released before the base tear-down, and a failure to do so counts against
        // the test.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // A PDF with the given lines as its text layer, or with only a picture.
    QString writePdf(const QString &name, const QStringList &lines)
    {
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        // With no lines the page gets an image alone, so the PDF has no text layer and behaves
        // like a scan.
        if (lines.isEmpty()) {
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            painter.drawImage(QRect(0, 0, 2000, 1000), picture);
        } else {
            painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
            // At QPdfWriter's default of 1200 units per inch, 12 points are 200 units. A step of
            // 400 leaves a clear gap, so the text is extracted as separate lines.
            int y = 300;
            for (const QString &line : lines) {
                painter.drawText(200, y, line);
                y += 400;
            }
        }
        painter.end();
        return path;
    }

    // Returns the first recognition request, or null when none was sent. After several calls in
    // one test this is still the earliest one.
    const FakeRequest *ocrRequest() const
    {
        for (const FakeRequest &request : util.requests()) {
            if (request.path == QStringLiteral("/ai/ocr_invoice/"))
                return &request;
        }
        return nullptr;
    }

    // Declared before utilHost, whose initializer asks it for the address. Members are built in
    // declaration order, so swapping the two would use an unbuilt server.
    FakeServer util;
    ScopedAppSetting utilHost {"util_host", util.baseUrl() + QLatin1Char('/')};
    QTemporaryDir folder;
    RecordingToasts toasts;
    std::shared_ptr<ScriptedInvoiceRecognizer> recognizer = std::make_shared<ScriptedInvoiceRecognizer>();
    // A fixed time to pass in as the one to use when neither the file nor the server names an
    // invoice time.
    const QDateTime fallback {QDate(2024, 6, 1), QTime(10, 0)};
};

TEST_F(InvoiceHelperTest, TextPdfSendsOnlyItsLinesAndTheServerWins)
{
    // The reply gives a seller but a blank invoice number. The blank must not replace the number
    // read from the file.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       Json {{"seller_name", "上海某某有限公司"}, {"invoice_no", ""}});
    const QString pdf = writePdf(QStringLiteral("invoice.pdf"),
                                 {QStringLiteral("发票号码：24312000000012345678"),
                                  QStringLiteral("纳税人识别号：913100001234567890"),
                                  QStringLiteral("价税合计 (小写) ¥1,234.50")});
    const QStringList lines = awaitTask(InvoiceHelper::textLinesForAiParse(pdf));
    // Checked first because an empty extraction would send the file itself, and the later checks
    // would then fail for a less obvious reason.
    ASSERT_FALSE(lines.isEmpty());

    const std::optional<InvoiceOcrParsed> parsed =
        awaitTask(InvoiceHelper::parseLocalFile(pdf, std::make_shared<HttpCancelToken>(), fallback));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->merchantName, QStringLiteral("上海某某有限公司"));
    // The amount comes from the file's "1,234.50" with the comma dropped, since the server sent
    // none.
    EXPECT_EQ(parsed->amount, 1234.5);
    EXPECT_EQ(parsed->number, QStringLiteral("24312000000012345678"));
    EXPECT_EQ(parsed->taxNumber, QStringLiteral("913100001234567890"));
    EXPECT_EQ(parsed->invoiceTime, fallback);
    const FakeRequest *sent = ocrRequest();
    ASSERT_TRUE(sent);
    const Json body = Json::parse(sent->body.toStdString());
    // A PDF with text goes out as JSON holding its lines. There is no file part, and the
    // recognizer is left alone because the text layer already supplied the words.
    EXPECT_EQ(body["ocr_type"], "pdf");
    EXPECT_FALSE(body.contains("file_path"));
    EXPECT_EQ(body["ocr_texts"].size(), std::size_t(lines.size()));
    EXPECT_TRUE(recognizer->asked.isEmpty());
}

// A failed request still yields the locally read values, flagged through readLocallyOnly. The null
// cancel token shows that a run without one is allowed.
TEST_F(InvoiceHelperTest, ATextPdfRecognisedOfflineKeepsWhatTheFileSaysMarkedForChecking)
{
    const QString pdf
        = writePdf(QStringLiteral("offline.pdf"),
                   {QStringLiteral("发票号码：24312000000087654321"), QStringLiteral("价税合计 (小写) ¥128.50")});
    // Covers two ways to fail: an error status, and a response whose body breaks off.
    for (const auto mode : {FakeServer::FailureMode::serverError, FakeServer::FailureMode::cutBody}) {
        util.failEveryRequest(mode);
        // Cleared on each pass, so the last toast checked below cannot be left over from the first
        // failure mode.
        toasts.messages.clear();
        const std::optional<InvoiceOcrParsed> parsed = awaitTask(InvoiceHelper::parseLocalFile(pdf, nullptr, fallback));
        ASSERT_TRUE(parsed) << "the file and what it says are not dropped";
        EXPECT_EQ(parsed->amount, 128.5);
        EXPECT_EQ(parsed->number, QStringLiteral("24312000000087654321"));
        EXPECT_TRUE(parsed->readLocallyOnly);
        ASSERT_FALSE(toasts.messages.isEmpty());
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("识别服务不可用，已填入从文件读取的内容，请核对"));
    }
}

TEST_F(InvoiceHelperTest, PictureOnlyPdfSendsTheFileUnderItsBaseName)
{
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       Json {{"buyer_name", "Me"}, {"amount_total", 5}});
    const QString pdf = writePdf(QStringLiteral("scan.pdf"), {});
    // No lines come back, and this is what makes parseLocalFile send the file instead of text.
    EXPECT_TRUE(awaitTask(InvoiceHelper::textLinesForAiParse(pdf)).isEmpty());
    const std::optional<InvoiceOcrParsed> parsed = awaitTask(InvoiceHelper::parseLocalFile(pdf, nullptr, fallback));
    ASSERT_TRUE(parsed);
    // The reply names just a buyer, so the merchant is taken from the buyer's side.
    EXPECT_EQ(parsed->party, InvoicePartyType::buyer);
    EXPECT_EQ(parsed->merchantName, QStringLiteral("Me"));
    const FakeRequest *sent = ocrRequest();
    ASSERT_TRUE(sent);
    const auto parts = formParts(*sent);
    ASSERT_TRUE(parts);
    QMap<QString, QByteArray> fields;
    for (const FakeFormPart &part : *parts)
        fields.insert(part.name, part.body);
    EXPECT_EQ(fields.value(QStringLiteral("ocr_type")), "pdf");
    // The field carries the base name alone; the folder it lies in on this device is not sent.
    EXPECT_EQ(fields.value(QStringLiteral("file_path")), "scan.pdf");
    EXPECT_TRUE(fields.value(QStringLiteral("file")).startsWith("%PDF"));

    // No server answer for a PDF: a toast and nothing.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"), Json::object());
    EXPECT_FALSE(awaitTask(InvoiceHelper::parseLocalFile(pdf, nullptr, fallback)));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("识别发票信息失败")));
    // Bytes that are no PDF give no lines, never an error.
    QFile broken(folder.filePath(QStringLiteral("broken.pdf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The header looks right but no document follows, so the failure comes from parsing and not
    // from the first bytes.
    broken.write("%PDF-1.7 not really");
    broken.close();
    EXPECT_TRUE(awaitTask(InvoiceHelper::textLinesForAiParse(broken.fileName())).isEmpty());
}

TEST_F(InvoiceHelperTest, PicturesGoThroughTheRecognizer)
{
    // The picture is never created; the path alone is handed to the scripted recognizer.
    const QString picture = folder.filePath(QStringLiteral("photo.png"));
    // The blank line is dropped before sending, so ocr_texts below holds one entry and not two.
    recognizer->lines = {QStringLiteral("  "), QStringLiteral("金额 ¥12.30")};
    // The server knows nothing: the local values alone.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"), Json::object());
    std::optional<InvoiceOcrParsed> parsed = awaitTask(InvoiceHelper::parseLocalFile(picture, nullptr, fallback));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->amount, 12.3);
    // Merging an empty server result through parsedFromServer would give buyer. Seller here shows
    // that the values are the local ones alone.
    EXPECT_EQ(parsed->party, InvoicePartyType::seller);
    EXPECT_FALSE(parsed->merchantName);
    EXPECT_EQ(recognizer->asked, QStringList {picture});
    const Json body = Json::parse(ocrRequest()->body.toStdString());
    EXPECT_EQ(body["ocr_type"], "image");
    EXPECT_EQ(body["ocr_texts"], Json::array({"金额 ¥12.30"}));

    // A picture without text never reaches the server.
    recognizer->lines = {};
    // The request count is remembered so that both this run and the cancelled one can be shown to
    // send nothing.
    const qsizetype sent = util.requests().size();
    EXPECT_FALSE(awaitTask(InvoiceHelper::parseLocalFile(picture, nullptr, fallback)));
    EXPECT_EQ(util.requests().size(), sent);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("未识别到内容"));

    // A cancelled run gives nothing and shows nothing.
    recognizer->lines = {QStringLiteral("金额 ¥12.30")};
    const auto token = std::make_shared<HttpCancelToken>();
    // Cancelled before the run starts, with text available, so that cancellation is the sole
    // reason for the empty result.
    token->cancel();
    const qsizetype shown = toasts.messages.size();
    EXPECT_FALSE(awaitTask(InvoiceHelper::parseLocalFile(picture, token, fallback)));
    EXPECT_EQ(toasts.messages.size(), shown);
    EXPECT_EQ(util.requests().size(), sent);
}

// A number is taken when a live invoice uses it. Invoices with del set to 1 do not hold on to
// theirs, and a missing or blank number is not compared at all.
TEST_F(InvoiceHelperTest, NumbersStayUniqueAmongLiveInvoices)
{
    InvoiceDao &dao = dbInstance().dao<InvoiceDao>();
    InvoiceBean live;
    live.number = QStringLiteral("123");
    const qint64 liveId = dao.insertInvoice(live);
    InvoiceBean archived;
    archived.number = QStringLiteral("456");
    archived.del = 1;
    dao.insertInvoice(archived);
    EXPECT_TRUE(InvoiceHelper::ensureInvoiceNumberAvailable(std::nullopt));
    EXPECT_TRUE(InvoiceHelper::ensureInvoiceNumberAvailable(QStringLiteral("  ")));
    // Surrounding spaces are ignored, so " 123 " clashes with the stored "123".
    EXPECT_FALSE(InvoiceHelper::ensureInvoiceNumberAvailable(QStringLiteral(" 123 ")));
    // The second argument names the invoice being edited. It may keep its own number, but any
    // other id still clashes.
    EXPECT_TRUE(InvoiceHelper::ensureInvoiceNumberAvailable(QStringLiteral("123"), liveId));
    EXPECT_FALSE(InvoiceHelper::ensureInvoiceNumberAvailable(QStringLiteral("123"), liveId + 1));
    EXPECT_TRUE(InvoiceHelper::ensureInvoiceNumberAvailable(QStringLiteral("456")));
}

// Creation checks the merchant, then the number, then makes the merchant, and looks for the file
// after that. Each call below gets one step further than the one before.
TEST_F(InvoiceHelperTest, IssuedInvoicesFromFilesCheckInOrder)
{
    // The 9 matches the user signed in by the fixture.
    FakeImageStore store {util, 9};
    // This file is never written, so the call that passes the first two checks must stop at the
    // attachment.
    const QString pdf = folder.filePath(QStringLiteral("gone.pdf"));
    // A blank merchant stops first, a used number before any merchant is made.
    EXPECT_FALSE(awaitTask(InvoiceHelper::createIssuedInvoiceFromLocalFile(1.0, pdf, std::nullopt, QStringLiteral(" "),
                                                                          std::nullopt, std::nullopt, std::nullopt)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("未识别到商家，无法创建发票"));
    InvoiceBean used;
    used.number = QStringLiteral("88");
    dbInstance().dao<InvoiceDao>().insertInvoice(used);
    EXPECT_FALSE(awaitTask(InvoiceHelper::createIssuedInvoiceFromLocalFile(
        1.0, pdf, std::nullopt, QStringLiteral("Shop"), QStringLiteral(" 88 "), std::nullopt, std::nullopt)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("该发票号已存在"));
    // A refused number leaves no merchant row behind, which fails if the merchant is made before
    // the number check.
    EXPECT_TRUE(integers(QStringLiteral("SELECT cmgid FROM common_group WHERE name = 'Shop'")).isEmpty());
    EXPECT_FALSE(awaitTask(InvoiceHelper::createIssuedInvoiceFromLocalFile(
        1.0, pdf, std::nullopt, QStringLiteral("Shop"), std::nullopt, std::nullopt, std::nullopt)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("附件文件不存在"));
    EXPECT_EQ(store.puts(), 0);
    drainEvents();
    // The merchant made before the failing step stays.
    EXPECT_EQ(integers(QStringLiteral("SELECT cmgid FROM common_group WHERE name = 'Shop'")).size(), 1);

    // Twice as wide as high and larger than the upload size. It is scaled by 1080 / 2400 = 0.45,
    // so 1200 becomes 540 and the proportions hold.
    QImage picture(2400, 1200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = folder.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(picture.save(png));
    InvoiceOcrSheetResult result;
    // Path, merchant and tax number carry spaces that must be trimmed. An untrimmed path would not
    // be found on disk.
    result.filePath = QStringLiteral(" ") + png + QStringLiteral(" ");
    result.parsed.merchantName = QStringLiteral(" Shop ");
    result.parsed.amount = 9.5;
    result.parsed.number = QStringLiteral("  ");
    result.parsed.taxNumber = QStringLiteral(" T1 ");
    const std::optional<InvoiceBean> created = awaitTask(InvoiceHelper::createIssuedInvoiceFromOcrResult(result));
    ASSERT_TRUE(created);
    // Read back by id, so the checks cover what was stored and not just the returned bean.
    const std::optional<InvoiceBean> stored = dbInstance().dao<InvoiceDao>().findWithId(*created->invId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 1);
    EXPECT_EQ(stored->amount, 9.5);
    // A blank number is stored as null, not as an empty string.
    EXPECT_FALSE(stored->number);
    EXPECT_EQ(stored->taxNumber, QStringLiteral("T1"));
    // The trimmed name finds the merchant left by the failed call above, so the invoice points to
    // that row. With no match, value(0) gives 0 and the comparison fails.
    EXPECT_EQ(stored->merchantId,
              integers(QStringLiteral("SELECT cmgid FROM common_group WHERE name = 'Shop' AND type = 4")).value(0));
    ASSERT_EQ(stored->fileUrls().size(), 1);
    EXPECT_TRUE(stored->fileUrls().first().endsWith(QStringLiteral(".jpeg")));
    ASSERT_EQ(store.objects().size(), 1);
    const QImage uploaded = QImage::fromData(store.objects().first().bytes, "JPEG");
    EXPECT_EQ(uploaded.size(), QSize(1080, 540));
}

// Creates the parent folders first, so nested paths such as "x/..." work. The file is closed when
// the function returns, so the bytes are on disk before the caller uses the path.
QString writeInvoiceFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The list passed beside the invoice says which local entries may be uploaded. Their paths are
// replaced by addresses in place, and all other entries keep both text and position.
TEST_F(InvoiceHelperTest, UploadsReplaceOnlyPickedLocalEntries)
{
    FakeImageStore store {util, 9};
    // The upper-case extension must still be recognized as a PDF and ends up as ".pdf" in the
    // uploaded address.
    const QString pdf = writeInvoiceFile(folder.filePath(QStringLiteral("SCAN.PDF")), "%PDF-1.4 bytes");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(png));
    // A local path a restored row carries: never opened nor sent.
    const QString stale = writeInvoiceFile(folder.filePath(QStringLiteral("restored.png")), "secret");

    InvoiceBean invoice;
    // Four entries in one comma-separated text: a remote address with spaces, a picked PDF, an
    // unpicked local file and a picked picture.
    invoice.files = QStringList {QStringLiteral(" https://x.com/9/invoice/a.pdf "), pdf, stale, png}.join(',');
    ASSERT_TRUE(awaitTask(InvoiceHelper::uploadPendingLocalAttachments(invoice, {pdf, png})));
    const QStringList files = invoice.fileUrls();
    ASSERT_EQ(files.size(), 4);
    // The remote entry is kept exactly, spaces included.
    EXPECT_EQ(files[0], QStringLiteral(" https://x.com/9/invoice/a.pdf "));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(files[2], stale);
    EXPECT_TRUE(files[3].endsWith(QStringLiteral(".webp")));
    ASSERT_EQ(store.objects().size(), 2);
    QList<QByteArray> types;
    for (const FakeImageStore::StoredObject &object : store.objects())
        types.append(object.contentType);
    // Looked up by content, so the test does not depend on the order in which the uploads arrive.
    EXPECT_TRUE(types.contains("application/pdf"));
    EXPECT_TRUE(types.contains("image/webp"));
    for (const FakeImageStore::StoredObject &object : store.objects())
        EXPECT_NE(object.bytes, QByteArray("secret"));

    // The second of three fails: false, and the entries stay as they were.
    store.putStatus = [](int index) { return index == 3 ? 500 : 200; };
    InvoiceBean three;
    three.files = QStringList {pdf, png, pdf}.join(',');
    // Kept to show that the entries are swapped only after all uploads succeed. A partial
    // replacement would leave some local paths changed when the call returns false.
    const QString before = *three.files;
    EXPECT_FALSE(awaitTask(InvoiceHelper::uploadPendingLocalAttachments(three, {pdf, png})));
    EXPECT_EQ(three.files, before);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("附件上传失败")));

    EXPECT_FALSE(awaitTask(InvoiceHelper::uploadInvoiceFile(folder.filePath(QStringLiteral("gone.pdf")))));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("附件文件不存在"));
    // An invoice without files has nothing to upload, and that counts as success.
    InvoiceBean empty;
    EXPECT_TRUE(awaitTask(InvoiceHelper::uploadPendingLocalAttachments(empty, {})));
}

// Addresses are collected over all invoices, trimmed, and fetched once. Downloads that fail are
// listed and do not stop the others.
TEST_F(InvoiceHelperTest, SharingDownloadsEachAddressOnceAndZipsEveryFile)
{
    util.reply(QStringLiteral("GET"), QStringLiteral("/files/a.pdf"), FakeResponse {200, "pdf-a", "application/pdf"});
    util.reply(QStringLiteral("GET"), QStringLiteral("/files/gone.png"), FakeResponse {404, "", "text/plain"});
    const QString a = util.baseUrl() + QStringLiteral("/files/a.pdf");
    const QString gone = util.baseUrl() + QStringLiteral("/files/gone.png");
    InvoiceBean first;
    first.files = QStringLiteral(" ") + a + QStringLiteral(",") + gone;
    InvoiceBean second;
    // The second invoice repeats the first address without its leading space and adds a local
    // path. That path appears neither among the shared files nor among the failures.
    second.files = a + QStringLiteral(",") + writeInvoiceFile(folder.filePath(QStringLiteral("local.pdf")), "local");
    const PrepareShareFilesResult shared = awaitTask(InvoiceHelper::prepareShareFiles({first, second}));
    ASSERT_EQ(shared.localPaths.size(), 1);
    EXPECT_EQ(shared.failedUrls, QStringList {gone});
    EXPECT_TRUE(shared.localPaths.first().startsWith(appTemporaryPath()));
    EXPECT_TRUE(shared.localPaths.first().endsWith(QStringLiteral(".pdf")));
    int downloads = 0;
    for (const FakeRequest &request : util.requests())
        downloads += request.path == QStringLiteral("/files/a.pdf") ? 1 : 0;
    EXPECT_EQ(downloads, 1);
    // An address with the file scheme yields nothing, so a stored entry cannot bring a file of
    // this device into the share.
    EXPECT_FALSE(awaitTask(InvoiceHelper::downloadToTemp(QStringLiteral("file:///etc/passwd"))));

    // Two files of one base name are both kept.
    const QString one = writeInvoiceFile(folder.filePath(QStringLiteral("x/发票.pdf")), "first");
    const QString two = writeInvoiceFile(folder.filePath(QStringLiteral("y/发票.pdf")), "second");
    // The missing file in the middle is skipped, and the two around it are still packed.
    const QString zip = InvoiceHelper::zipFilesForShare({one, folder.filePath(QStringLiteral("missing.pdf")), two},
                                                        QStringLiteral("invoices_share"),
                                                        QStringLiteral("invoices_20240101_000000.zip"));
    EXPECT_EQ(zip, appTemporaryPath() + QStringLiteral("/invoices_20240101_000000.zip"));
    const nlohmann::json entries = readZip(zip);
    ASSERT_TRUE(entries.is_array());
    // A map makes the comparison independent of the order of the entries in the archive.
    std::map<std::string, std::string> read;
    for (const nlohmann::json &entry : entries) {
        // The UTF-8 flag tells other programs how to read the Chinese file names.
        EXPECT_TRUE(entry["utf8"].get<bool>());
        read[entry["name"].get<std::string>()] = entry["bytes_hex"].get<std::string>();
    }
    // The second file gets its number before the extension, so it still opens as a PDF.
    EXPECT_EQ(read, (std::map<std::string, std::string> {{"attachments/发票.pdf", QByteArray("first").toHex().toStdString()},
                                                          {"attachments/发票 (2).pdf",
                                                           QByteArray("second").toHex().toStdString()}}));
    // When no listed file exists the call throws instead of producing an empty archive.
    EXPECT_THROW(InvoiceHelper::zipFilesForShare({folder.filePath(QStringLiteral("missing.pdf"))},
                                                 QStringLiteral("invoices_share"), QStringLiteral("none.zip")),
                 AppException);
    // Checked after a successful and a failed run, so the working folder must also go when an
    // exception is thrown.
    EXPECT_TRUE(QDir(appTemporaryPath()).entryList({QStringLiteral("invoices_share_*")}, QDir::Dirs).isEmpty())
        << "working folders are removed";
    // The folder is dropped and each pair of dots becomes one, so "..b..pdf" turns into ".b.pdf".
    // With no names taken yet, no number is added.
    EXPECT_EQ(InvoiceHelper::uniqueEntryName(QStringLiteral("/a/..b..pdf"), {}), QStringLiteral(".b.pdf"));
}

} // namespace
