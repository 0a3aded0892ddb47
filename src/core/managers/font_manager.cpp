/*
 * Keeps the chosen text font and number font, brings font files into the application's fonts
 * folder by download or import, and registers them with Qt. Font names become paths through
 * fontFilePath, which may refuse them. loadFont registers a file and notes in registrations_ which
 * family Qt knows it by, and registeredFamily hands that family out. The choices live in the
 * key-value store; init has to run once after construction to load the fonts they name. The online
 * lists are observables that downloadFont keeps up to date through updateEntries.
 */
#include "core/managers/font_manager.h"

#include "common/app_folders.h"
#include "common/app_settings.h"
#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/private_files.h"
#include "common/random_id.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/file_picker.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Longest name isSafeFamily accepts; shownName uses it to bound what a refused name adds to the
// log.
constexpr int kMaxFamilyLength = 64;
constexpr int kListTimeoutMs = 15000;
// Qt counts this as time without any data moving, not as total time, so a large font on a slow
// line may take longer than 30 seconds.
constexpr int kDownloadTimeoutMs = 30000;
const QString kDownloadFailed = QStringLiteral("下载字体失败");
const QStringList kImportExtensions {QStringLiteral("ttf"), QStringLiteral("otf")};
const QStringList kBuiltInNumberFontFiles {QStringLiteral(":/assets/fonts/num-regular.ttf"),
                                           QStringLiteral(":/assets/fonts/num-bold.ttf")};

// A refused name goes into the log as printable characters only.
QString shownName(const QString &family)
{
    QString shown;
    // Keeps up to 80 characters, more than the allowed 64, so a name that is too long still looks
    // too long in the log without filling it.
    for (const QChar c : family.left(kMaxFamilyLength + 16))
        shown.append(c.isPrint() ? c : QLatin1Char('?'));
    return shown;
}

// Logs and returns the empty result in one step, so each check in fontFilePath can end with a
// single return.
std::optional<QString> refuse(const QString &family, const QString &reason)
{
    logError(QStringLiteral("fontFilePath"), QStringLiteral("refused font \"%1\": %2").arg(shownName(family), reason));
    return std::nullopt;
}

QString staticAddress(const QString &path)
{
    QString site = AppSettings::instance().value(QStringLiteral("static_site"));
    // Without a configured site the address is empty, which fillList takes as a reason to leave
    // its list empty.
    if (site.isEmpty())
        return QString();
    if (!site.endsWith(QLatin1Char('/')))
        site.append(QLatin1Char('/'));
    return site + path;
}

// The store keeps the choices as texts; anything else reads as the system font.
QString storedFamily(const char *key)
{
    return KeyValueStore::instance().readString(QString::fromLatin1(key));
}

bool hasFamily(const QList<FontBean> &fonts, const QString &family)
{
    return std::any_of(fonts.begin(), fonts.end(), [&](const FontBean &font) { return font.family == family; });
}

} // namespace

FontManager &FontManager::instance()
{
    static FontManager manager;
    return manager;
}

// Reads only the names of the choices. The fonts behind them are not registered until init runs.
FontManager::FontManager()
    : font_(storedFamily(kStorageFont))
    , numFont_(storedFamily(kStorageNumFont))
{
}

// Reads the choices from the store again and forgets the lists. registrations_ is kept: those
// fonts are still registered with Qt, and loadFont would not add them a second time.
void FontManager::reload()
{
    font_ = storedFamily(kStorageFont);
    numFont_ = storedFamily(kStorageNumFont);
    customFonts_.clear();
    customNumFonts_.clear();
    downloading_.clear();
    onlineFonts_.set({});
    onlineNumFonts_.set({});
}

void FontManager::init()
{
    registerBuiltInFonts();
    // Shared by both choices; reset is the setter of the one being restored. A font that cannot be
    // loaded is thus cleared in memory and in the store, and the next start does not try it again.
    const auto restore = [this](const QString &family, QList<FontBean> &imported, auto reset) {
        if (family.isEmpty())
            return;
        const FontBean saved(QString(), family, QString());
        if (!loadFont(saved)) {
            (this->*reset)(QString());
            return;
        }
        // Puts an import from an earlier run back into its list, so lastCustomFont and
        // lastCustomNumFont can return it after a restart.
        if (saved.isCustom() && !hasFamily(imported, family))
            imported.append(saved);
    };
    restore(font_, customFonts_, &FontManager::setFont);
    restore(numFont_, customNumFonts_, &FontManager::setNumFont);
}

// Only records the choice. For a font from the fonts folder registeredFamily stays empty until
// loadFont has succeeded, so load it first.
void FontManager::setFont(const QString &family)
{
    font_ = family;
    KeyValueStore::instance().write(QString::fromLatin1(kStorageFont), Json(family.toStdString()));
}

void FontManager::setNumFont(const QString &family)
{
    numFont_ = family;
    KeyValueStore::instance().write(QString::fromLatin1(kStorageNumFont), Json(family.toStdString()));
}

// Makes a font usable and may be called repeatedly for the same one. An empty name means the
// system font and needs no file. A failure is shown to the user here, so callers need no message
// of their own.
bool FontManager::loadFont(const FontBean &font)
{
    if (font.family.isEmpty())
        return true;
    // This font comes from the application's resources, so there is no file in the fonts folder to
    // look for.
    if (font.family == QLatin1String(kBuiltInNumberFont)) {
        registerBuiltInFonts();
        return true;
    }
    const std::optional<QString> path = fontFilePath(font.family);
    // Checked before the registrations, so a font whose file has been deleted is refused even if
    // Qt still has it.
    if (!path || !QFileInfo(*path).isFile()) {
        showToast(translate(QStringLiteral("字体不存在")));
        return false;
    }
    if (registrations_.contains(font.family))
        return true;
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("cannot read %1: %2").arg(*path, file.errorString()));
        // Qt gets the bytes rather than the path, so the file's suffix does not matter.
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id < 0)
            throw FormatError(QStringLiteral("not a font Qt can read: %1").arg(*path));
        // Qt knows a font by the family name written inside it, which need not resemble the file's
        // name.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            // No registration is noted for this font, so its id would be lost and it could not be
            // removed later.
            QFontDatabase::removeApplicationFont(id);
            throw FormatError(QStringLiteral("no family in %1").arg(*path));
        }
        // The id is kept for unregister, the family for registeredFamily.
        registrations_.insert(font.family, Registration {id, families.first()});
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("loadFont"), error);
    }
    showToast(translate(QStringLiteral("使用字体失败")));
    return false;
}

QCoro::Task<> FontManager::loadFonts()
{
    return fillList(onlineFonts_, QString::fromLatin1(kFontListPath));
}

QCoro::Task<> FontManager::loadNumFonts()
{
    return fillList(onlineNumFonts_, QString::fromLatin1(kNumFontListPath));
}

// Fills one of the online lists. Errors are logged and not passed on, and the list then stays
// empty. The path is taken by value because it is needed after the request has suspended the
// coroutine.
QCoro::Task<> FontManager::fillList(Observable<QList<FontBean>> &list, QString path)
{
    // Emptied first, so a failed request leaves no entries of an earlier one.
    list.set({});
    try {
        const QString address = staticAddress(path);
        if (address.isEmpty())
            co_return;
        QNetworkRequest request {QUrl(address)};
        request.setTransferTimeout(kListTimeoutMs);
        const HttpAnswer answer = co_await fetchOnce(request);
        if (answer.status != 200)
            co_return;
        // An empty answer counts as an empty list rather than as malformed JSON.
        const Json items = BoundedJson::parseOrdered(answer.body.isEmpty() ? "[]" : answer.body.toStdString());
        if (!items.is_array())
            throw TypeError(QStringLiteral("the font list is not an array"));
        // Collected aside and set in one go, so observers do not see a half-filled list.
        QList<FontBean> fonts;
        for (const Json &item : items) {
            FontBean font = FontBean::fromJson(item);
            // A name that cannot be a file name cannot be downloaded either.
            const std::optional<QString> file = fontFilePath(font.family);
            if (!file)
                continue;
            // A file already in the folder counts as fully downloaded, and downloadFont will not
            // fetch it again.
            font.progress = QFileInfo(*file).isFile() ? 1 : 0;
            // A list loaded anew during a download still shows it as running. Its progress starts
            // at 0 and catches up with the next report.
            font.downloading = downloading_.contains(font.family);
            fonts.append(font);
        }
        list.set(fonts);
    } catch (const std::exception &error) {
        logError(QStringLiteral("loadFonts ") + path, error);
    }
}

template<class F> void FontManager::updateEntries(const QString &family, F change)
{
    // A font may be in both lists, so entries are found by name in each. The change is made on a
    // copy.
    for (Observable<QList<FontBean>> *list : {&onlineFonts_, &onlineNumFonts_}) {
        QList<FontBean> fonts = list->get();
        for (FontBean &font : fonts) {
            if (font.family == family)
                change(font);
        }
        if (fonts == list->get())
            list->refresh();
        else
            list->set(std::move(fonts));
    }
}

// Fetches a font into the fonts folder and keeps its listed entries up to date. Returns quietly if
// the font is there or on its way, and throws an AppException when the download fails. It does not
// register the font: that is left to loadFont.
QCoro::Task<> FontManager::downloadFont(FontBean font)
{
    // The listed entry is the one on screen; the caller's copy may be older.
    FontBean current = font;
    for (const QList<FontBean> *list : {&onlineFonts_.get(), &onlineNumFonts_.get()}) {
        const auto listed = std::find_if(list->begin(), list->end(),
                                         [&](const FontBean &entry) { return entry.family == font.family; });
        if (listed != list->end())
            current = *listed;
    }
    // The set also covers a font that is in neither list and so has no entry to tell of a running
    // download.
    if (current.downloading || current.progress >= 1 || downloading_.contains(font.family))
        co_return;

    const std::optional<QString> target = fontFilePath(font.family);
    if (!target)
        throw AppException(kDownloadFailed);
    if (!makePrivatePath(fontsFolder())) {
        logError(QStringLiteral("downloadFont"), QStringLiteral("cannot create %1").arg(fontsFolder()));
        throw AppException(kDownloadFailed);
    }

    const QString family = font.family;
    // Noted before the coroutine suspends, so a second call for the same font during the download
    // stops at the check above.
    downloading_.insert(family);
    updateEntries(family, [](FontBean &entry) { entry.downloading = true; });
    QNetworkRequest request {QUrl(font.url)};
    request.setTransferTimeout(kDownloadTimeoutMs);
    // Captures the name by value because it is called while the download runs and was moved into
    // that call.
    std::function<void(qint64, qint64)> report = [this, family](qint64 received, qint64 total) {
        // Without a size there is no share to show.
        if (total <= 0)
            return;
        // 3 of 4 megabytes give 0.75. The cap matters when more arrives than was announced.
        const double progress = std::min(1.0, double(received) / double(total));
        updateEntries(family, [progress](FontBean &entry) {
            entry.progress = progress;
            entry.downloading = true;
        });
    };
    // Made before the co_await: GCC 12 destroys a lambda converted inside a
    // co_await expression twice.
    const QCoro::Task<HttpAnswer> download = downloadToFile(request, *target, std::move(report));
    const HttpAnswer answer = co_await download;
    downloading_.remove(family);
    // The status comes with the headers, before the content, so a transfer that breaks off midway
    // can have status 200 and an error.
    const bool downloaded = answer.status == 200 && answer.errorString.isEmpty();
    updateEntries(family, [downloaded](FontBean &entry) {
        entry.downloading = false;
        // A failure puts the progress back to 0 instead of leaving the last share, and the font
        // can be requested again.
        entry.progress = downloaded ? 1 : 0;
    });
    if (!downloaded) {
        logError(QStringLiteral("downloadFont"), answer.errorString);
        throw AppException(kDownloadFailed);
    }
}

// Copies a font file the user picks into the fonts folder, lists it and loads it. Returns nothing
// when the user cancels or a step fails. It does not choose the font: the caller still has to call
// setFont or setNumFont.
QCoro::Task<std::optional<FontBean>> FontManager::customFont(bool isNumFont)
{
    try {
        FilePickerOptions options;
        options.allowedExtensions = kImportExtensions;
        const std::optional<QStringList> picked
            = co_await PlatformRegistry::instance().get<FilePicker>().pickFiles(options);
        if (!picked || picked->isEmpty() || picked->first().isEmpty())
            co_return std::nullopt;
        const QString source = picked->first();
        // Checked again on the picked path instead of relying on the picker's filter.
        if (!FilePicker::hasAllowedExtension(source, kImportExtensions)) {
            logError(QStringLiteral("选择字体"), QStringLiteral("not a .ttf or .otf file"));
            co_return std::nullopt;
        }
        if (!QFileInfo(source).isFile()) {
            showToast(translate(QStringLiteral("字体不存在")));
            co_return std::nullopt;
        }
        if (!makePrivatePath(fontsFolder()))
            throw StateError(QStringLiteral("cannot create %1").arg(fontsFolder()));
        // The import gets a random name, so the picked file's own name, which may contain blanks
        // or other characters isSafeFamily refuses, is not used.
        const FontBean imported = FontBean::custom(randomId(10));
        const std::optional<QString> target = fontFilePath(imported.family);
        if (!target)
            throw StateError(QStringLiteral("no place for an imported font"));
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
        QString error;
        if (!writePrivateFileAtomically(*target, file.readAll(), &error))
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(*target, error));
        (isNumFont ? customNumFonts_ : customFonts_).append(imported);
        // The import is listed before it is loaded, so clearCachedCustomFont can still find and
        // delete its file if loading fails. loadFont has then told the user already, hence no
        // dialog here.
        if (loadFont(imported))
            co_return imported;
        co_return std::nullopt;
    } catch (const std::exception &error) {
        logError(QStringLiteral("选择字体"), error);
    }
    // The system's page of the application's permissions, which the dialog
    // would offer, does not exist on Linux: the dialog only tells.
    co_await showTipDialog(translate(QStringLiteral("提示")),
                           translate(QStringLiteral("缺少访问存储权限，请前往设置开启后重试")));
    co_return std::nullopt;
}

// Without an import this returns a custom font with an empty name instead of nothing, so callers
// have to check the name.
FontBean FontManager::lastCustomFont() const
{
    return customFonts_.isEmpty() ? FontBean::custom(QString()) : customFonts_.last();
}

FontBean FontManager::lastCustomNumFont() const
{
    return customNumFonts_.isEmpty() ? FontBean::custom(QString()) : customNumFonts_.last();
}

void FontManager::clearCachedCustomFont()
{
    clearImported(customFonts_, font_);
    clearImported(customNumFonts_, numFont_);
}

// Deletes the files of imports that are not chosen and shrinks the list to the chosen one. With a,
// b and c in the text font's list, b chosen for text and c for numbers, only a's file goes and the
// list keeps b.
void FontManager::clearImported(QList<FontBean> &imported, const QString &chosen)
{
    for (const FontBean &font : std::as_const(imported)) {
        // An import chosen for the other use is still in use.
        if (font.family == font_ || font.family == numFont_)
            continue;
        const std::optional<QString> path = fontFilePath(font.family);
        if (!path)
            continue;
        // Also taken out of registrations_, so registeredFamily no longer names a font whose file
        // is gone.
        unregister(font.family);
        if (QFileInfo::exists(*path) && !QFile::remove(*path))
            logError(QStringLiteral("clearCachedCustomFont"), QStringLiteral("cannot delete %1").arg(*path));
    }
    imported.clear();
    const FontBean kept(QString(), chosen, QString());
    // A chosen font that was downloaded or built in is not an import and does not enter the list.
    if (kept.isCustom())
        imported.append(kept);
}

std::optional<double> FontManager::fontHeight() const
{
    // The system font gets no value of its own; every other choice gets the same one.
    if (font_.isEmpty())
        return std::nullopt;
    return 1.2;
}

// Translates a name used here into the family Qt knows. A font not loaded yet gives an empty
// string, just like the system font.
QString FontManager::registeredFamily(const QString &family) const
{
    if (family.isEmpty())
        return QString();
    if (family == QLatin1String(kBuiltInNumberFont))
        registerBuiltInFonts();
    return registrations_.value(family).family;
}

// Does its work once, on first need. It is const because registeredFamily, itself const, has to be
// able to call it.
void FontManager::registerBuiltInFonts() const
{
    const QString key = QString::fromLatin1(kBuiltInNumberFont);
    // Qt's font database needs the GUI application; asked before it exists,
    // the registration waits for a later ask.
    if (registrations_.contains(key) || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    Registration builtIn;
    for (const QString &file : kBuiltInNumberFontFiles) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            logError(QStringLiteral("registerBuiltInFonts"), QStringLiteral("cannot register %1").arg(file));
            continue;
        }
        // The first file that registers supplies the id and the family; later ones are only added
        // to Qt. If the regular file fails, the bold one takes its place.
        if (builtIn.id < 0)
            builtIn = Registration {id, QFontDatabase::applicationFontFamilies(id).value(0)};
    }
    // Noted even when neither file could be registered, so the failure is logged once and not
    // retried on each call.
    registrations_.insert(key, builtIn);
}

void FontManager::unregister(const QString &family)
{
    const auto found = registrations_.constFind(family);
    // The built-in font stays registered for the whole run, whatever the caller asks.
    if (found == registrations_.constEnd() || family == QLatin1String(kBuiltInNumberFont))
        return;
    QFontDatabase::removeApplicationFont(found->id);
    registrations_.erase(found);
}

QString FontManager::fontsFolder()
{
    return QDir(appDocumentsPath()).filePath(QStringLiteral("fonts"));
}

bool FontManager::isSafeFamily(const QString &family)
{
    if (family.isEmpty() || family.size() > kMaxFamilyLength)
        return false;
    // Compares plain ASCII ranges because Qt's own letter test would accept letters of other
    // scripts too. Dots and slashes fail, so "../x" is no name.
    return std::all_of(family.begin(), family.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
    });
}

std::optional<QString> FontManager::fontFilePath(const QString &family)
{
    if (!isSafeFamily(family))
        return refuse(family, QStringLiteral("a font name is 1 to 64 letters, digits, \"_\" or \"-\""));
    const QString documents = QDir(appDocumentsPath()).absolutePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("fonts"));
    // Imported .otf files get this suffix as well, so a name leads to exactly one path.
    const QString path = QDir(folder).filePath(family + QStringLiteral(".ttf"));
    if (QDir::cleanPath(path) != path || QFileInfo(path).absolutePath() != folder)
        return refuse(family, QStringLiteral("the file would lie outside the fonts folder"));
    // Links could lead the files elsewhere: the folder must be the documents
    // folder's own, and the file a plain one.
    const QFileInfo folderInfo(folder);
    // A missing folder passes, since downloadFont and customFont create it before they write.
    // Comparing resolved paths allows the documents folder itself to be reached through a link,
    // but not the fonts folder.
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir())
        || (folderInfo.exists()
            && folderInfo.canonicalFilePath()
                != QDir(QFileInfo(documents).canonicalFilePath()).filePath(QStringLiteral("fonts"))))
        return refuse(family, QStringLiteral("the fonts folder is not a folder of the documents folder"));
    const QFileInfo fileInfo(path);
    // The link test comes first because exists() follows links: a link whose target is missing
    // would otherwise pass as a file not yet there.
    if (fileInfo.isSymLink() || (fileInfo.exists() && !fileInfo.isFile()))
        return refuse(family, QStringLiteral("the font's file is not a plain file"));
    return path;
}
