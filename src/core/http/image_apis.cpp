#include "core/http/image_apis.h"

#include "common/app_settings.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/cos_client.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "core/http/webdav_client.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// When this key holds a boolean it wins over the flag below, and setOverseas never writes it, so a
// server answer cannot undo it.
const QString kOverseasManualKey = QStringLiteral("key_upload_user_overseas_manual_v1");
const QString kOverseasKey = QStringLiteral("key_upload_user_overseas_v1");
const QString kOverseasTimeKey = QStringLiteral("key_upload_user_overseas_refresh_time_v1");
// Seven days in milliseconds: 7 * 24 * 3600 * 1000.
constexpr qint64 kOverseasValidMs = 604800000;
const QString kWebDavPrefix = QStringLiteral("webdav://");
constexpr int kWebDavDeleteGroup = 5;

// None means absent or not a string. An empty string is returned as a value, so callers that
// cannot use one must test for it themselves.
std::optional<QString> requiredText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Absent and null read as none; any other type makes the answer unreadable.
template <typename T>
bool optionalValue(const Json &object, const char *key, std::optional<T> &into)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!found->is_string())
            return false;
        into = QString::fromStdString(found->get<std::string>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean())
            return false;
        into = found->get<bool>();
    } else {
        // A fractional number such as 1.5 is refused rather than cut to an integer.
        if (!found->is_number_integer())
            return false;
        into = found->get<qint64>();
    }
    return true;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// The credentials travel to this host: https, or plain http on loopback (a
// test's fake storage).
QString usableHost(QString host)
{
    host = host.trimmed();
    if (host.isEmpty())
        return {};
    if (!host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty())
        return {};
    if (url.scheme() == QLatin1String("https"))
        return host;
    if (url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback())
        return host;
    return {};
}

// The envelope for the log, without anything that could be a credential.
QString envelopeForLog(const ResponseBean &answer)
{
    Json json = answer.toJson();
    if (json.contains("data") && json["data"].is_object())
        json["data"].erase("credentials");
    return QString::fromStdString(json.dump());
}

QStringList ownImageHosts()
{
    const AppSettings &settings = AppSettings::instance();
    QStringList hosts;
    for (const QString &key :
         {QStringLiteral("image_storage_site"), QString::fromLatin1(Apis::kCosUploadHostSetting),
          QString::fromLatin1(Apis::kCosBucketHostSetting), QStringLiteral("share_page_site")}) {
        const QString host = settings.value(key).trimmed();
        // An unset setting must not enter the list: every string starts with the empty string, so
        // one empty entry would make onOwnImageHost accept any address.
        if (!host.isEmpty())
            hosts.append(host);
    }
    return hosts;
}

bool onOwnImageHost(const QString &address)
{
    const QStringList hosts = ownImageHosts();
    return std::any_of(hosts.begin(), hosts.end(), [&](const QString &host) { return address.startsWith(host); });
}

// Turns a failure into false, so a caller awaiting several of these can finish them all. The path
// is taken by value because the coroutine outlives the call expression; the client is a reference
// and must live until the task is done.
QCoro::Task<bool> removeOnWebDav(WebdavClient &client, QString path)
{
    try {
        co_await client.remove(path);
        co_return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("batchDeleteImage webdav"), error);
        co_return false;
    }
}

} // namespace

// All or nothing: one missing or mistyped field gives none, never a half-filled object. The bucket
// and region must be present but may be empty; id, key and path must have text, and the picture's
// address must be http or https with a host.
std::optional<Apis::ImageUploadCredentials> Apis::ImageUploadCredentials::fromJson(const Json &data)
{
    if (!data.is_object())
        return std::nullopt;
    const auto credentials = data.find("credentials");
    const auto bucketInfo = data.find("bucket_info");
    if (credentials == data.end() || !credentials->is_object() || bucketInfo == data.end()
        || !bucketInfo->is_object())
        return std::nullopt;
    ImageUploadCredentials read;
    const auto id = requiredText(*credentials, "tmpSecretId");
    const auto key = requiredText(*credentials, "tmpSecretKey");
    const auto bucket = requiredText(*bucketInfo, "bucket");
    const auto region = requiredText(*bucketInfo, "region");
    const auto path = requiredText(data, "cos_path");
    const auto url = requiredText(data, "cos_url");
    if (!id || !key || !bucket || !region || !path || !url || id->isEmpty() || key->isEmpty() || path->isEmpty()
        || !isWebAddress(*url))
        return std::nullopt;
    read.tmpSecretId = *id;
    read.tmpSecretKey = *key;
    read.bucket = *bucket;
    read.region = *region;
    read.cosPath = *path;
    read.cosUrl = *url;
    // These fields may be absent, but one of a wrong type, such as a text "startTime", rejects the
    // whole answer.
    if (!optionalValue(*credentials, "sessionToken", read.sessionToken) || !optionalValue(data, "cos_host", read.cosHost)
        || !optionalValue(data, "is_overseas", read.isOverseas) || !optionalValue(data, "startTime", read.startTime)
        || !optionalValue(data, "expiredTime", read.expiredTime))
        return std::nullopt;
    return read;
}

// Answers from the manual choice first, then from the stored flag while it is fresh. None means
// unknown, and uploadImage then leaves "is_overseas" out of its request.
std::optional<bool> Apis::isOverseas()
{
    const KeyValueStore &store = KeyValueStore::instance();
    if (store.hasData(kOverseasManualKey)) {
        const Json manual = store.read(kOverseasManualKey);
        if (manual.is_boolean())
            return manual.get<bool>();
    }
    const Json flag = store.read(kOverseasKey);
    if (!flag.is_boolean())
        return std::nullopt;
    const Json time = store.read(kOverseasTimeKey);
    // The flag expires only after more than seven days; at exactly 604800000 ms it still counts.
    // Without an integer time beside it, the flag does not expire.
    if (time.is_number_integer() && Clock::nowMSecsSinceEpoch() - time.get<qint64>() > kOverseasValidMs)
        return std::nullopt;
    return flag.get<bool>();
}

// Flag and time are written together, so each call restarts the seven days even when the flag
// stays the same.
void Apis::setOverseas(bool overseas)
{
    KeyValueStore &store = KeyValueStore::instance();
    store.write(kOverseasKey, overseas);
    store.write(kOverseasTimeKey, Clock::nowMSecsSinceEpoch());
}

QString Apis::uploadHostFor(const ImageUploadCredentials &credentials)
{
    // A host named by the server is final: if usableHost refuses it, the result is empty and the
    // settings are not tried instead.
    if (credentials.cosHost)
        return usableHost(*credentials.cosHost);
    const AppSettings &settings = AppSettings::instance();
    const bool overseas = credentials.isOverseas.value_or(false);
    return usableHost(settings.value(QString::fromLatin1(overseas ? kCosAccelerateHostSetting : kCosUploadHostSetting)));
}

// Returns the picture's public address, or an empty string on any failure. The order matters: the
// server has to know name, tag and size before it answers with the credentials and the path the
// bytes are put under.
QCoro::Task<QString> Apis::uploadImage(QByteArray bytes, QString tag, QString imageType,
                                       std::optional<QString> contentType)
{
    QString name = randomId(21);
    if (!imageType.isEmpty())
        name += QLatin1Char('.') + imageType;
    Json params = Json::object();
    params["filename"] = name.toStdString();
    params["tag"] = tag.toStdString();
    params["filesize"] = bytes.size();
    if (const std::optional<bool> overseas = isOverseas())
        params["is_overseas"] = *overseas;
    // Safe to await outside the try block, since request reports failures in its envelope and does
    // not throw.
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("users/qcloud_token_v1"), {.method = QStringLiteral("GET"), .params = params});
    if (!answer.isOk() || !answer.data.is_object() || !answer.data.contains("credentials")) {
        // The user sees only a message that came with a failed call; an "ok" answer without
        // credentials goes to the log alone.
        if (!answer.isOk() && !answer.msg.isEmpty())
            showToast(answer.msg);
        logInfo(QStringLiteral("uploadImage token checkfail ") + envelopeForLog(answer));
        co_return QString();
    }
    try {
        const std::optional<ImageUploadCredentials> credentials = ImageUploadCredentials::fromJson(answer.data);
        if (!credentials)
            throw FormatError(QStringLiteral("the upload credentials do not read"));
        // Stored only when the server stated it, so a silent answer neither changes the flag nor
        // extends its life.
        if (credentials->isOverseas)
            setOverseas(*credentials->isOverseas);
        logInfo(QStringLiteral("isOverseas: ")
                + (credentials->isOverseas ? QString::fromLatin1(*credentials->isOverseas ? "true" : "false")
                                           : QStringLiteral("null")));
        const QString host = uploadHostFor(*credentials);
        if (host.isEmpty()) {
            // An installation without the storage host cannot upload at all:
            // told as such, not as a passing failure. A host given but
            // refused (plain http) is a failure of its own.
            const bool overseas = credentials->isOverseas.value_or(false);
            const QString setting = QString::fromLatin1(overseas ? kCosAccelerateHostSetting : kCosUploadHostSetting);
            // The toast needs both conditions: the server named no host, and the setting that
            // uploadHostFor would have used is blank. The throw below ends in this function's own
            // catch, which logs it and leads to the empty result.
            if (!credentials->cosHost && AppSettings::instance().value(setting).trimmed().isEmpty())
                showToast(translate(QStringLiteral("图片上传地址未配置")));
            throw FormatError(QStringLiteral("no usable upload host"));
        }
        const COSClient client(COSConfig {credentials->tmpSecretId, credentials->tmpSecretKey, host});
        co_await client.putObjectWithFileData(credentials->cosPath, bytes,
                                              contentType.value_or(QStringLiteral("image/") + imageType),
                                              credentials->startTime, credentials->expiredTime,
                                              credentials->sessionToken);
        // Reached only if the put did not throw, so a returned address belongs to an upload that
        // went through.
        co_return credentials->cosUrl;
    } catch (const std::exception &error) {
        logError(QStringLiteral("uploadImage"), error);
    }
    co_return QString();
}

QCoro::Task<QStringList> Apis::batchUploadBase64Image(QStringList images, QString tag)
{
    Json list = Json::array();
    for (const QString &image : images)
        list.push_back(image.toStdString());
    Json params = Json::object();
    params["tag"] = tag.toStdString();
    params["images"] = std::move(list);
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/qcloud_base64_batch"), {.params = params});
    QStringList addresses;
    // A failed call and an answer that is not a list both give an empty list, as does an empty
    // answer.
    if (!answer.isOk() || !answer.data.is_array())
        co_return addresses;
    // An element that is not a string is kept as its JSON text instead of being skipped, so the
    // result has as many entries as the answer and positions still match it.
    for (const Json &element : answer.data)
        addresses.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                             : QString::fromStdString(element.dump()));
    co_return addresses;
}

bool Apis::isDeletableWebDavAddress(const QString &reference)
{
    if (!reference.startsWith(kWebDavPrefix))
        return false;
    const QString path = reference.mid(kWebDavPrefix.size());
    return path.startsWith(QLatin1String("images/")) && path.size() > 7 && !path.contains(QLatin1String(".."))
           && !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1String("://"));
}

QCoro::Task<> Apis::deleteImage(std::optional<QString> reference)
{
    if (!reference || reference->isEmpty())
        co_return;
    WebDavManager &webDav = WebDavManager::instance();
    // Without a WebDAV configuration such a reference falls through to the checks for own storage
    // below.
    if (reference->startsWith(kWebDavPrefix) && webDav.config()) {
        if (!isDeletableWebDavAddress(*reference)) {
            logInfo(QStringLiteral("refused a WebDAV picture path outside the images folder"),
                    QStringLiteral("deleteImage"));
            co_return;
        }
        try {
            co_await webDav.client()->remove(webDav.getUrl(*reference));
        } catch (const std::exception &error) {
            logError(QStringLiteral("deleteImage webdav"), error);
        }
        co_return;
    }
    UserController &users = UserController::instance();
    // The server is asked only for a signed-in user, an address on a configured picture host, and
    // one that holds the user's id as a folder: for id 42 it must contain ".com/42/". Anything
    // else is ignored silently.
    if (!users.logined() || !onOwnImageHost(*reference)
        || !reference->contains(QStringLiteral(".com/%1/").arg(users.uid())))
        co_return;
    Json body = Json::object();
    body["url"] = reference->toStdString();
    co_await HttpController::instance().request(QStringLiteral("users/qcloud_image_delete"), {.params = body});
}

QStringList Apis::webDavPathsToDelete(const QStringList &references)
{
    QStringList paths;
    for (const QString &reference : references) {
        if (!reference.startsWith(kWebDavPrefix))
            continue;
        if (!isDeletableWebDavAddress(reference)) {
            logInfo(QStringLiteral("refused a WebDAV picture path outside the images folder"),
                    QStringLiteral("batchDeleteImage"));
            continue;
        }
        const QString path = reference.mid(kWebDavPrefix.size());
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// WebDAV goes first, then own storage; a WebDAV failure is logged and does not keep the second
// part from running.
QCoro::Task<> Apis::batchDeleteImage(QStringList references)
{
    references.removeDuplicates();
    const QStringList webDavAddresses = webDavPathsToDelete(references);
    WebDavManager &webDav = WebDavManager::instance();
    if (!webDavAddresses.isEmpty() && webDav.config()) {
        try {
            // Must outlive every task of every group, since removeOnWebDav holds only a reference
            // to it.
            const std::unique_ptr<WebdavClient> client = webDav.client();
            // Twelve paths run as groups of 5, 5 and 2; the std::min stops the last group at the
            // end of the list.
            for (qsizetype start = 0; start < webDavAddresses.size(); start += kWebDavDeleteGroup) {
                // Tasks start when made: a group runs together, the next
                // waits for it.
                std::vector<QCoro::Task<bool>> group;
                for (qsizetype i = start; i < std::min(start + kWebDavDeleteGroup, webDavAddresses.size()); ++i)
                    group.push_back(removeOnWebDav(*client, webDav.getUrl(webDavAddresses[i])));
                bool allDone = true;
                // The await stands left of && on purpose: with allDone first, one failure would
                // short-circuit and leave the later tasks of the group unawaited while they still
                // use the client.
                for (QCoro::Task<bool> &task : group)
                    allDone = (co_await task) && allDone;
                // One failed deletion lets its group finish but cancels the groups after it.
                if (!allDone)
                    break;
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("batchDeleteImage webdav"), error);
        }
    }
    UserController &users = UserController::instance();
    const QStringList own = ownStorageAddresses(references, users.uid());
    // No call is made with an empty list or without a signed-in user.
    if (own.isEmpty() || !users.logined())
        co_return;
    Json urls = Json::array();
    for (const QString &address : own)
        urls.push_back(address.toStdString());
    Json body = Json::object();
    body["urls"] = std::move(urls);
    co_await HttpController::instance().request(QStringLiteral("users/qcloud_batch_delete"), {.params = body});
}
