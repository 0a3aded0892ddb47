/*
 * Runs the font manager against a local fake server, a fake file chooser and a temporary picked
 * folder, and judges it by its lists, the files it leaves on disk, its toasts and its log. A
 * typical test serves a JSON list, loads it, downloads or imports a font, then compares folder
 * contents and observable values. Fonts go by two names here: the manager's own family, which is
 * also the file name, and the family Qt reads from inside the file. The manager is one shared
 * instance, so the fixture empties its fonts folder before and after a test. Coroutines are driven
 * to their end through awaitTask.
 */
#include "core/managers/font_manager.h"

#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/process_state_reset.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/test_environment.h"

#include "common/app_folders.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/file_picker.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Answers every pick with the same files (none: the user cancelled).
class FakeFilePicker : public FilePicker
{
public:
    // An empty optional plays a cancelled dialog; a list, even one holding an empty path, plays a
    // confirmed one.
    explicit FakeFilePicker(std::optional<QStringList> answer)
        : answer_(std::move(answer))
    {
    }
    QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions options) override
    {
        // Noted before the answer is given, so a cancelled pick still shows which extensions were
        // requested.
        asked.append(options.allowedExtensions);
        co_return answer_;
    }
    QList<QStringList> asked;

private:
    std::optional<QStringList> answer_;
};

// The number font shipped in the resources: a real font file.
QByteArray realFontBytes()
{
    QFile file(QStringLiteral(":/assets/fonts/num-regular.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives bytes that repeat with a period of 251: index 1 holds 7, index 35 holds 245, index 36
// wraps to 252 % 251 = 1. As 251 shares no factor with 1024, a lost or swapped 1 KiB block changes
// the content and a comparison notices it.
QByteArray patternBytes(qsizetype size)
{
    // The buffer starts with undefined content, so the loop below has to write the full length.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

// A file that is missing and one that is empty give the same result, so a test that cares about
// the difference has to check existence as well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders first, which lets a test plant a font before the fonts folder
// exists. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below `folder`, relative to it, hidden ones included.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are part of the listing so that a leftover partial download under a dotted name
    // would be seen too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, and callers compare the result with fixed lists.
    files.sort();
    return files;
}

QString loggedText()
{
    // The text is read back from the file on disk, so pending messages have to be written out
    // first.
    FileLogger::instance().flushLogs();
    return QString::fromUtf8(fileBytes(FileLogger::instance().getLogFilePath()));
}

class FontManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters when the folder is a link, as one test makes it: remove() deletes the
        // link itself, and the recursive removal then finds nothing. The other way round, the
        // recursion would go through the link and empty its target. On a real folder remove()
        // fails without effect.
        QFile::remove(FontManager::fontsFolder());
        QDir(FontManager::fontsFolder()).removeRecursively();
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        // The presenter points at a fixture member, and a tip dialog presenter may hold references
        // to a test's locals, so both are detached before anything can call them after their
        // targets are gone.
        setToastPresenter(nullptr);
        setTipDialogPresenter({});
        QFile::remove(FontManager::fontsFolder());
        QDir(FontManager::fontsFolder()).removeRecursively();
    }

    static FontManager &fonts() { return FontManager::instance(); }
    // Builds a throwaway bean just to ask for its path: "alpha" gives fonts/alpha.ttf below the
    // documents folder.
    static QString fontFile(const QString &family) { return FontBean(QString(), family, QString()).localPath(); }

    void serveList(const QString &path, int status, const QByteArray &body)
    {
        server.reply(QStringLiteral("GET"), path, FakeResponse {status, body, "application/json"});
    }
    QString fontUrl(const QString &name) const { return server.baseUrl() + QStringLiteral("/files/") + name; }
    // One list entry as the server sends it, with t for the title, n for the family and u for the
    // address. The address ends in the family, so serveFile() with the same family answers its
    // download.
    Json entry(const QString &title, const QString &family) const
    {
        return Json {{"t", title.toStdString()}, {"n", family.toStdString()}, {"u", fontUrl(family).toStdString()}};
    }
    void serveFile(const QString &family, FakeResponse response)
    {
        server.reply(QStringLiteral("GET"), QStringLiteral("/files/") + family, std::move(response));
    }
    // Lists one font for download, the way the personalisation page does.
    void listOne(const QString &family)
    {
        serveList(QStringLiteral("/fonts/fonts.json"), 200,
                  QByteArray::fromStdString(Json::array({entry(family, family)}).dump()));
        awaitTask(fonts().loadFonts());
        // ASSERT_EQ needs a function returning void, and a failure here ends this helper, not the
        // test that called it.
        ASSERT_EQ(fonts().onlineFonts().get().size(), 1);
    }
    std::optional<FontBean> importFile(const QString &path)
    {
        // A fresh chooser is registered for the import, so the path given here is the one
        // customFont() receives.
        PlatformRegistry::instance().registerPlugin(std::make_shared<FakeFilePicker>(QStringList {path}));
        return awaitTask(fonts().customFont());
    }
    // A real font picked from a folder outside the application's.
    std::optional<FontBean> importRealFont(const QString &name = QStringLiteral("picked.ttf"))
    {
        const QString path = picked.filePath(name);
        // EXPECT rather than ASSERT, because this function returns a value and a fatal assertion
        // would not compile.
        EXPECT_TRUE(writeFile(path, realFontBytes()));
        return importFile(path);
    }

    RecordingToasts toasts;
    // Declared before the site: members are built in declaration order, and the site's initialiser
    // already reads the server's address.
    FakeServer server;
    ScopedStaticSite site {server.baseUrl()};
    QTemporaryDir picked;
};

} // namespace

// Checks the bean alone, without network or files: JSON in both directions, the local path, and
// how the title is chosen.
TEST_F(FontManagerTest, FontBeanFormsAndNamedConstructors)
{
    const FontBean online = FontBean::fromJson(Json {{"t", "站酷"}, {"n", "zcool"}, {"u", "https://x/zcool.ttf"}});
    EXPECT_EQ(online.title, QStringLiteral("站酷"));
    EXPECT_EQ(online.family, QStringLiteral("zcool"));
    EXPECT_EQ(online.url, QStringLiteral("https://x/zcool.ttf"));
    EXPECT_EQ(online.progress, 0);
    EXPECT_FALSE(online.downloading);
    EXPECT_FALSE(online.isCustom());
    EXPECT_EQ(FontBean::fromJson(online.toJson()), online);
    // The file is named after the family, not after the title or the last part of the address.
    EXPECT_EQ(online.localPath(), QDir(appDocumentsPath()).filePath(QStringLiteral("fonts/zcool.ttf")));

    const FontBean custom = FontBean::custom(QStringLiteral("abc"));
    EXPECT_EQ(custom.title, QStringLiteral("自定义"));
    EXPECT_EQ(custom.family, QStringLiteral("custom_abc"));
    EXPECT_TRUE(custom.url.isEmpty());
    EXPECT_TRUE(custom.isCustom());
    const FontBean system = FontBean::def();
    EXPECT_EQ(system.title, QStringLiteral("默认"));
    EXPECT_TRUE(system.family.isEmpty());
    EXPECT_FALSE(system.isCustom());

    // With English installed, an empty title is filled in for a family with the custom_ prefix. A
    // given title wins over that, and an empty title on another family stays empty.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    EXPECT_EQ(FontBean(QString(), QStringLiteral("custom_x"), QString()).title, QStringLiteral("Custom"));
    EXPECT_EQ(FontBean(QStringLiteral("Mine"), QStringLiteral("custom_x"), QString()).title, QStringLiteral("Mine"));
    EXPECT_TRUE(FontBean(QString(), QStringLiteral("zcool"), QString()).title.isEmpty());

    // Wrong types throw, while missing fields fall back to defaults: {"n": 3} is an error, but {}
    // equals a default bean.
    EXPECT_THROW(FontBean::fromJson(Json::array()), TypeError);
    EXPECT_THROW(FontBean::fromJson(Json {{"n", 3}}), TypeError);
    EXPECT_EQ(FontBean::fromJson(Json::object()), FontBean());
}

TEST_F(FontManagerTest, OnlineListsMarkTheFontsAlreadyDownloaded)
{
    // Four bytes that are no font at all: the list marks a font as downloaded because its file is
    // there, without reading it.
    ASSERT_TRUE(writeFile(fontFile(QStringLiteral("alpha")), "font"));
    serveList(QStringLiteral("/fonts/fonts.json"), 200,
              QByteArray::fromStdString(Json::array({entry("A", "alpha"), entry("B", "beta")}).dump()));
    serveList(QStringLiteral("/fonts/num-fonts.json"), 200,
              QByteArray::fromStdString(Json::array({entry("D", "digits")}).dump()));

    // This first load fills the list, so that the next one has something to empty. On an empty
    // list the first of the two counted changes might not show.
    awaitTask(fonts().loadFonts());
    QSignalSpy notified(&fonts().onlineFonts(), &ObservableBase::changed);
    awaitTask(fonts().loadFonts());
    EXPECT_EQ(notified.count(), 2) << "emptied at once, then filled in one step";
    const QList<FontBean> &listed = fonts().onlineFonts().get();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].family, QStringLiteral("alpha"));
    EXPECT_EQ(listed[0].progress, 1);
    EXPECT_EQ(listed[1].family, QStringLiteral("beta"));
    EXPECT_EQ(listed[1].progress, 0);
    // The two lists load separately: loadFonts() leaves the number list untouched, and further
    // down loadNumFonts() leaves the two interface fonts in place.
    EXPECT_TRUE(fonts().onlineNumFonts().get().isEmpty());

    awaitTask(fonts().loadNumFonts());
    ASSERT_EQ(fonts().onlineNumFonts().get().size(), 1);
    EXPECT_EQ(fonts().onlineNumFonts().get()[0].family, QStringLiteral("digits"));
    EXPECT_EQ(fonts().onlineFonts().get().size(), 2);

    // Present fonts are not fetched again.
    awaitTask(fonts().downloadFont(listed[0]));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/files/alpha")).isEmpty());
}

// A failed fetch has to clear what was listed before, not keep it. One malformed entry discards
// the whole list, whereas an entry with an unusable name drops out alone.
TEST_F(FontManagerTest, AFailedListFetchLeavesTheListEmpty)
{
    const QByteArray good = QByteArray::fromStdString(Json::array({entry("A", "alpha")}).dump());
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        qsizetype listed;
    };
    const Case cases[] = {
        {"status other than 200", 500, good, 0},
        {"not found", 404, good, 0},
        {"not JSON", 200, "<html>", 0},
        {"not an array", 200, R"({"t":"A","n":"alpha"})", 0},
        {"an entry that is no object", 200, R"([{"n":"alpha"}, 3])", 0},
        {"no body counts as an empty list", 200, QByteArray(), 0},
        {"names that cannot be file names are left out", 200,
         R"([{"t":"A","n":"../up"},{"t":"B","n":"a/b"},{"t":"C","n":""},{"t":"D","n":"fine"}])", 1},
    };
    for (const Case &c : cases) {
        // A good list goes in before the bad answer, so a result of 0 proves that the old entry
        // was removed and not that nothing was ever loaded.
        serveList(QStringLiteral("/fonts/fonts.json"), 200, good);
        awaitTask(fonts().loadFonts());
        ASSERT_EQ(fonts().onlineFonts().get().size(), 1) << c.name;

        serveList(QStringLiteral("/fonts/fonts.json"), c.status, c.body);
        awaitTask(fonts().loadFonts());
        EXPECT_EQ(fonts().onlineFonts().get().size(), c.listed) << c.name;
    }
    // Relies on the case with the unusable names being the last in the table, since the list still
    // holds its result. value(0) gives a default bean if the list is empty, so a failure is
    // reported rather than crashing.
    EXPECT_EQ(fonts().onlineFonts().get().value(0).family, QStringLiteral("fine"));
    EXPECT_TRUE(loggedText().contains(QStringLiteral("refused font \"../up\""))) << loggedText().toStdString();

    // Without a static host nothing is asked at all.
    const qsizetype asked = server.requests().size();
    {
        ScopedStaticSite none {QString()};
        awaitTask(fonts().loadFonts());
    }
    // The list held one font before this load, so it is emptied even when there is no host to ask.
    EXPECT_TRUE(fonts().onlineFonts().get().isEmpty());
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(FontManagerTest, ADownloadReportsProgressAndLandsAtTheFontsPath)
{
    // 3 MiB, so that the body can arrive in several pieces and progress is reported before the
    // end.
    const QByteArray body = patternBytes(3 * 1024 * 1024);
    serveFile(QStringLiteral("wide"), FakeResponse {200, body, "font/ttf"});
    listOne(QStringLiteral("wide"));

    QList<std::pair<double, bool>> seen;
    // Takes a snapshot at each change, because the list itself holds just the latest state. The
    // lambda refers to a local list, so it is disconnected as soon as the download is over.
    const auto connection = QObject::connect(&fonts().onlineFonts(), &ObservableBase::changed, [&] {
        const FontBean &font = fonts().onlineFonts().get().first();
        seen.append({font.progress, font.downloading});
    });
    QSignalSpy numbers(&fonts().onlineNumFonts(), &ObservableBase::changed);
    awaitTask(fonts().downloadFont(fonts().onlineFonts().get().first()));
    QObject::disconnect(connection);

    EXPECT_EQ(fileBytes(fontFile(QStringLiteral("wide"))), body);
    // Access for the owner alone. Qt reports the rights of the current user separately, and as the
    // test owns the file, both pairs of flags are set.
    EXPECT_EQ(QFileInfo(fontFile(QStringLiteral("wide"))).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The complete listing also shows that no temporary file stays next to the finished one.
    EXPECT_EQ(filesBelow(FontManager::fontsFolder()), QStringList {QStringLiteral("wide.ttf")});

    ASSERT_GE(seen.size(), 3) << "marked, at least one report, ended";
    EXPECT_EQ(seen.first(), (std::pair<double, bool> {0, true}));
    // Skips the first and last states, which have their own checks. With 0, 0.4, 1 (running), 1
    // (ended) it looks at 0.4 and the running 1: both above zero, still downloading and not
    // falling.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].second);
        EXPECT_GT(seen[i].first, 0);
        EXPECT_GE(seen[i].first, seen[i - 1].first);
    }
    EXPECT_EQ(seen.last(), (std::pair<double, bool> {1, false}));
    EXPECT_EQ(numbers.count(), seen.size()) << "both lists hear every step";

    // Present now: a second download asks nothing.
    awaitTask(fonts().downloadFont(fonts().onlineFonts().get().first()));
    // One request in total, the one from the first download.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/files/wide")).size(), 1);
}

TEST_F(FontManagerTest, AFailedDownloadLeavesNoFileBehind)
{
    const QByteArray body = patternBytes(400 * 1024);
    FakeResponse cut {200, body, "font/ttf"};
    // A quarter of the body, 102400 of 409600 bytes, is sent.
    cut.sendOnly = 100 * 1024;
    struct Case
    {
        const char *name;
        FakeResponse response;
    };
    const Case cases[] = {
        {"a body cut short", cut},
        {"not found", FakeResponse {404, "gone", "text/plain"}},
        {"a server error with a body", FakeResponse {500, body, "font/ttf"}},
    };
    for (const Case &c : cases) {
        serveFile(QStringLiteral("broken"), c.response);
        listOne(QStringLiteral("broken"));
        // Written as try and catch rather than EXPECT_THROW because the message matters as well:
        // the three causes give the user the same text.
        try {
            awaitTask(fonts().downloadFont(fonts().onlineFonts().get().first()));
            ADD_FAILURE() << c.name << ": the download reported success";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("下载字体失败")) << c.name;
        }
        // Neither a final nor a partial file may stay, since a file at the font's path would make
        // the next list load mark it as downloaded.
        EXPECT_EQ(filesBelow(FontManager::fontsFolder()), QStringList()) << c.name;
        const FontBean &font = fonts().onlineFonts().get().first();
        EXPECT_FALSE(font.downloading) << c.name;
        EXPECT_EQ(font.progress, 0) << c.name;
    }

    // Nothing counts as installed: the same font downloads again.
    serveFile(QStringLiteral("broken"), FakeResponse {200, body, "font/ttf"});
    listOne(QStringLiteral("broken"));
    EXPECT_EQ(fonts().onlineFonts().get().first().progress, 0);
    awaitTask(fonts().downloadFont(fonts().onlineFonts().get().first()));
    EXPECT_EQ(fileBytes(fontFile(QStringLiteral("broken"))), body);
}

// A family becomes a file name, so it is checked before any path is built or any request is sent.
// The cases show that 1 to 64 ASCII letters, digits, underscores and hyphens pass: 64 characters
// are accepted, 65 are not. Dots, slashes, spaces, line breaks and other scripts are refused.
TEST_F(FontManagerTest, FontNamesThatCannotBeFileNamesAreRefused)
{
    struct Case
    {
        QString family;
        bool safe;
    };
    const Case cases[] = {
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral(""), false},
        {QString(65, QLatin1Char('a')), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("x.ttf"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("字体"), false},
        {QStringLiteral("a"), true},
        {QString(64, QLatin1Char('z')), true},
        {QStringLiteral("Zcool_Kuaile-2"), true},
        {QStringLiteral("custom_-Ab9_x"), true},
    };
    // The whole home folder is compared, not just the fonts folder, because a name such as ../x
    // would put its file one level higher.
    const QString home = testHomePath();
    const QStringList before = filesBelow(home);
    for (const Case &c : cases) {
        EXPECT_EQ(FontManager::isSafeFamily(c.family), c.safe) << c.family.toStdString();
        EXPECT_EQ(FontManager::fontFilePath(c.family).has_value(), c.safe) << c.family.toStdString();
        if (c.safe)
            continue;
        serveFile(c.family, FakeResponse {200, "font", "font/ttf"});
        // The address is an ordinary web address, so the exception comes from the family name and
        // not from the URL check.
        FontBean font(c.family, c.family, server.baseUrl() + QStringLiteral("/files/x"));
        EXPECT_THROW(awaitTask(fonts().downloadFont(font)), AppException) << c.family.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(filesBelow(home), before);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("refused font \"../x\": a font name is")));
    // The line break is logged as a question mark, so a name from a server list cannot start a log
    // line of its own.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("refused font \"line?break\"")));
}

TEST_F(FontManagerTest, DownloadsStayInsideThePrivateFontsFolder)
{
    // The fonts folder made a link to elsewhere.
    QTemporaryDir elsewhere;
    ASSERT_FALSE(appDocumentsPath().isEmpty());
    // Works because SetUp has removed the folder: a link cannot be created where something already
    // exists.
    ASSERT_TRUE(QFile::link(elsewhere.path(), FontManager::fontsFolder()));
    serveFile(QStringLiteral("linked"), FakeResponse {200, "font", "font/ttf"});
    EXPECT_FALSE(FontManager::fontFilePath(QStringLiteral("linked")));
    EXPECT_THROW(awaitTask(fonts().downloadFont(
                     FontBean(QString(), QStringLiteral("linked"), fontUrl(QStringLiteral("linked"))))),
                 AppException);
    EXPECT_EQ(filesBelow(elsewhere.path()), QStringList());
    // Removes the link and leaves its target alone. Without this step the folder made below would
    // still lead elsewhere, and the second half would repeat the first.
    ASSERT_TRUE(QFile::remove(FontManager::fontsFolder()));

    // A font's file made a link to a file elsewhere.
    const QString outside = elsewhere.filePath(QStringLiteral("target"));
    ASSERT_TRUE(writeFile(outside, "keep"));
    ASSERT_TRUE(QDir().mkpath(FontManager::fontsFolder()));
    ASSERT_TRUE(QFile::link(outside, fontFile(QStringLiteral("linked"))));
    EXPECT_FALSE(FontManager::fontFilePath(QStringLiteral("linked")));
    // Loading from disk refuses the link just as the path lookup does, so a font outside the
    // folder is not read through it.
    EXPECT_FALSE(fonts().loadFont(FontBean(QString(), QStringLiteral("linked"), QString())));
    EXPECT_EQ(fileBytes(outside), QByteArray("keep"));

    // Only web addresses are fetched: the network access would read local files.
    const QString local = elsewhere.filePath(QStringLiteral("local.ttf"));
    // Real font bytes, so the content gives no reason to refuse: the file address alone does.
    ASSERT_TRUE(writeFile(local, realFontBytes()));
    EXPECT_THROW(awaitTask(fonts().downloadFont(
                     FontBean(QString(), QStringLiteral("local"), QUrl::fromLocalFile(local).toString()))),
                 AppException);
    EXPECT_FALSE(QFileInfo::exists(fontFile(QStringLiteral("local"))));
}

TEST_F(FontManagerTest, AnImportedFontIsKeptUnderAFreshCustomFamilyAndRegistered)
{
    // An .otf file is kept under a .ttf name too.
    const std::optional<FontBean> imported = importRealFont(QStringLiteral("Picked.OTF"));
    ASSERT_TRUE(imported);
    // The prefix and ten characters make 17, well within what isSafeFamily() accepts.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^custom_[A-Za-z0-9_-]{10}$")).match(imported->family).hasMatch())
        << imported->family.toStdString();
    EXPECT_EQ(imported->title, QStringLiteral("自定义"));
    EXPECT_EQ(fileBytes(imported->localPath()), realFontBytes());
    EXPECT_TRUE(imported->localPath().endsWith(imported->family + QStringLiteral(".ttf")));
    EXPECT_EQ(fonts().customFonts(), QList<FontBean> {*imported});
    EXPECT_EQ(fonts().lastCustomFont(), *imported);
    // The import for the interface font leaves the last number import unset, which shows as a
    // custom bean with an empty name.
    EXPECT_EQ(fonts().lastCustomNumFont(), FontBean::custom(QString()));
    // Qt knows it by the family inside the file.
    EXPECT_EQ(fonts().registeredFamily(imported->family), QStringLiteral("Quicksand"));
    EXPECT_TRUE(toasts.messages.isEmpty());

    // The same font bytes give a second family and a second entry: imports are not merged by
    // content.
    const std::optional<FontBean> again = importRealFont();
    ASSERT_TRUE(again);
    EXPECT_NE(again->family, imported->family);
    EXPECT_EQ(fonts().lastCustomFont(), *again);
    EXPECT_EQ(fonts().customFonts().size(), 2);
}

TEST_F(FontManagerTest, ImportsThatGiveNoFont)
{
    const QString notAFont = picked.filePath(QStringLiteral("broken.ttf"));
    ASSERT_TRUE(writeFile(notAFont, "not a font at all"));
    // Holds a real font under a .txt name, so the suffix alone leads to the refusal.
    const QString wrongKind = picked.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(wrongKind, realFontBytes()));
    struct Case
    {
        const char *name;
        std::optional<QStringList> answer;
        QStringList toasts;
        qsizetype keptFiles; // copies left in the fonts folder
    };
    // The order counts: the folder is not emptied between cases, so keptFiles is a running total.
    // The case that leaves a copy stands last, as it would raise the count of any case after it.
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, 0},
        {"an empty path", QStringList {QString()}, {}, 0},
        {"not a .ttf or .otf file", QStringList {wrongKind}, {}, 0},
        {"a file that is gone",
         QStringList {picked.filePath(QStringLiteral("gone.ttf"))},
         {QStringLiteral("字体不存在")},
         0},
        // The copy and the list entry remain, as the import went that far.
        {"a file Qt cannot read as a font", QStringList {notAFont}, {QStringLiteral("使用字体失败")}, 1},
    };
    for (const Case &c : cases) {
        toasts.messages.clear();
        const auto picker = std::make_shared<FakeFilePicker>(c.answer);
        PlatformRegistry::instance().registerPlugin(picker);
        EXPECT_FALSE(awaitTask(fonts().customFont())) << c.name;
        // Exactly one request per attempt, offering both extensions, even when the dialog is then
        // cancelled.
        EXPECT_EQ(picker->asked, QList<QStringList> {(QStringList {QStringLiteral("ttf"), QStringLiteral("otf")})});
        EXPECT_EQ(toasts.messages, c.toasts) << c.name;
        EXPECT_EQ(filesBelow(FontManager::fontsFolder()).size(), c.keptFiles) << c.name;
        EXPECT_EQ(fonts().customFonts().size(), c.keptFiles) << c.name;
    }

    // Without a file chooser the failure is logged and explained.
    registerTestPlatform();
    QStringList shown;
    // A QCoro task starts running at the call, so the strings behind the references are copied
    // before the caller can let go of them.
    setTipDialogPresenter([&](const QString &title, const QString &message) -> QCoro::Task<> {
        shown << title << message;
        co_return;
    });
    EXPECT_FALSE(awaitTask(fonts().customFont()));
    EXPECT_EQ(shown, (QStringList {QStringLiteral("提示"), QStringLiteral("缺少访问存储权限，请前往设置开启后重试")}));
    EXPECT_TRUE(loggedText().contains(QStringLiteral("选择字体")));
}

TEST_F(FontManagerTest, CleaningDeletesOnlyImportsThatNeitherChoiceNames)
{
    // Three imports of the same bytes give three families with a file each, so one can be deleted
    // without touching the others.
    const std::optional<FontBean> first = importRealFont();
    const std::optional<FontBean> chosen = importRealFont();
    const std::optional<FontBean> forNumbers = importRealFont();
    ASSERT_TRUE(first && chosen && forNumbers);
    fonts().setFont(chosen->family);
    // Chosen for numbers, though imported through the interface-font import.
    fonts().setNumFont(forNumbers->family);

    // Starts with three entries in the interface list. Afterwards the unchosen one is gone from
    // the disk and from the family table, the interface choice stays, and the number choice has
    // moved to the number list: 3 and 0 become 1 and 1.
    fonts().clearCachedCustomFont();
    EXPECT_FALSE(QFileInfo::exists(first->localPath()));
    EXPECT_TRUE(fonts().registeredFamily(first->family).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(chosen->localPath()));
    EXPECT_TRUE(QFileInfo::exists(forNumbers->localPath()));
    EXPECT_EQ(fonts().registeredFamily(chosen->family), QStringLiteral("Quicksand"));
    ASSERT_EQ(fonts().customFonts().size(), 1);
    EXPECT_EQ(fonts().customFonts().first().family, chosen->family);
    ASSERT_EQ(fonts().customNumFonts().size(), 1);
    EXPECT_EQ(fonts().customNumFonts().first().family, forNumbers->family);

    // Back to the system fonts: nothing imported is in use any more.
    fonts().setFont(QString());
    // A family without the custom_ prefix names no import, so it keeps no imported file alive and
    // the last two are deleted.
    fonts().setNumFont(QStringLiteral("digits"));
    fonts().clearCachedCustomFont();
    EXPECT_EQ(filesBelow(FontManager::fontsFolder()), QStringList());
    EXPECT_TRUE(fonts().customFonts().isEmpty());
    EXPECT_TRUE(fonts().customNumFonts().isEmpty());
}

TEST_F(FontManagerTest, StartUpRegistersTheSavedFontsOrFallsBackToTheSystemFont)
{
    KeyValueStore &store = KeyValueStore::instance();
    ASSERT_TRUE(writeFile(fontFile(QStringLiteral("custom_saved0001")), realFontBytes()));
    ASSERT_TRUE(writeFile(fontFile(QStringLiteral("digits0001")), realFontBytes()));
    store.write(QStringLiteral("kStorageFont"), "custom_saved0001");
    store.write(QStringLiteral("kStorageNumFont"), "digits0001");
    // Two separate steps: reload() takes the saved names from the store, and init() loads their
    // files and registers them with Qt. Between them the choice is known but has no Qt family yet.
    fonts().reload();
    EXPECT_EQ(fonts().fontFamily(), QString()) << "nothing is registered before start-up";

    fonts().init();
    // Repeating the start-up must change nothing: no toast appears, and the custom list checked
    // below holds one entry, not two.
    fonts().init(); // the main window runs it once more
    EXPECT_TRUE(toasts.messages.isEmpty());
    EXPECT_EQ(fonts().font(), QStringLiteral("custom_saved0001"));
    EXPECT_EQ(fonts().fontFamily(), QStringLiteral("Quicksand"));
    EXPECT_EQ(fonts().numberFontFamily(), QStringLiteral("Quicksand"));
    EXPECT_EQ(fonts().fontHeight(), 1.2);
    ASSERT_EQ(fonts().customFonts().size(), 1);
    EXPECT_EQ(fonts().customFonts().first().family, QStringLiteral("custom_saved0001"));
    EXPECT_TRUE(fonts().customNumFonts().isEmpty()) << "an online number font is not an import";

    // A saved font whose file was deleted.
    store.write(QStringLiteral("kStorageFont"), "custom_gone0001");
    store.write(QStringLiteral("kStorageNumFont"), "gone0001");
    fonts().reload();
    fonts().init();
    // One toast for the interface font and one for the number font, as the two are checked
    // separately.
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("字体不存在"), QStringLiteral("字体不存在")}));
    EXPECT_EQ(fonts().font(), QString());
    EXPECT_EQ(fonts().numFont(), QString());
    // The fallback is written back to the store, so a later reload finds no font chosen instead of
    // the missing one again.
    EXPECT_EQ(store.read(QStringLiteral("kStorageFont")), Json(""));
    EXPECT_EQ(store.read(QStringLiteral("kStorageNumFont")), Json(""));
    EXPECT_EQ(fonts().fontFamily(), QString());
    EXPECT_EQ(fonts().fontHeight(), std::nullopt);
    EXPECT_TRUE(fonts().customFonts().isEmpty());
}

TEST_F(FontManagerTest, TheChoicesPersistInTheDeviceStore)
{
    KeyValueStore &store = KeyValueStore::instance();
    // Neither family has a file in the emptied folder: a choice is stored without checking for
    // one, and the line height follows the choice rather than a registered font.
    fonts().setFont(QStringLiteral("zcool"));
    fonts().setNumFont(QStringLiteral("custom_n1"));
    EXPECT_EQ(fonts().fontHeight(), 1.2);
    // Written to the file and read back as a new start would.
    store.save();
    // Opening the same folder again makes the store read its file, so the values checked below
    // come from disk. The manager keeps its own copy of the choices and has to reload as well.
    store.open(store.folder());
    store.write(QStringLiteral("other"), 1);
    fonts().reload();
    EXPECT_EQ(fonts().font(), QStringLiteral("zcool"));
    EXPECT_EQ(fonts().numFont(), QStringLiteral("custom_n1"));
    EXPECT_EQ(store.readString(QStringLiteral("kStorageFont")), QStringLiteral("zcool"));

    fonts().setFont(QString());
    EXPECT_EQ(fonts().fontHeight(), std::nullopt);
    // Going back to the system font stores an empty string instead of removing the key.
    EXPECT_EQ(store.read(QStringLiteral("kStorageFont")), Json(""));
}

TEST_F(FontManagerTest, TheFamilyTableGivesWhatQtRegistered)
{
    EXPECT_EQ(fonts().registeredFamily(QStringLiteral("num")), QStringLiteral("Quicksand"))
        << "the shipped number font";
    // Unknown and empty families give an empty string, the same answer as for a font that has not
    // been registered yet.
    EXPECT_EQ(fonts().registeredFamily(QStringLiteral("never_loaded")), QString());
    EXPECT_EQ(fonts().registeredFamily(QString()), QString());
    // Succeeds without a file although its family is empty, which isSafeFamily() refuses: the
    // system font needs no loading.
    EXPECT_TRUE(fonts().loadFont(FontBean::def()));
    // No num.ttf exists in the emptied fonts folder, so success here comes from the shipped font.
    EXPECT_TRUE(fonts().loadFont(FontBean(QString(), QStringLiteral("num"), QString())));

    ASSERT_TRUE(writeFile(fontFile(QStringLiteral("table0001")), realFontBytes()));
    // A file at the font's path is enough: the font needs no list entry and no start-up before it
    // can be registered.
    EXPECT_TRUE(fonts().loadFont(FontBean(QString(), QStringLiteral("table0001"), QString())));
    EXPECT_EQ(fonts().registeredFamily(QStringLiteral("table0001")), QStringLiteral("Quicksand"));
    fonts().setFont(QStringLiteral("table0001"));
    fonts().setNumFont(QStringLiteral("num"));
    EXPECT_EQ(fonts().fontFamily(), QStringLiteral("Quicksand"));
    EXPECT_EQ(fonts().numberFontFamily(), QStringLiteral("Quicksand"));
}
