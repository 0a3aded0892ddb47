/*
 * Collects what is in use now into JSON and either publishes it as a theme or keeps it in the
 * zipped local list. settings(), layout() and toShareTypes() read the managers afresh, guided by
 * the observables bookId and selectedTypeIds. shareAll() first uploads the pictures, then takes
 * one of the two ways by the share flag; where it reports a failed result it deletes what it had
 * uploaded. shareTypes() publishes the chosen bill types alone.
 */
#include "features/functions/theme_share/theme_share_edit_controller.h"

#include "app/data_center.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/json_fields.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/http/apis.h"
#include "core/http/apis_theme_share.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"

#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

// Indexed by the numeric value of IconStyle, so the order here has to follow the enum. at() throws
// for a value beyond the five names.
constexpr std::array<std::string_view, 5> kShareIconStyleNames = {"lineal", "flat", "outline", "3d", "filled"};

// A missing and an empty text both become null, which settings() later removes, so neither leaves
// a key in the shared map.
Json shareText(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

ThemeShareEditController::ThemeShareEditController(bool share, QObject *parent)
    : QObject(parent)
    , share(share)
{
    uploader = [](QByteArray bytes, QString tag, QString imageType) {
        return Apis::uploadImage(std::move(bytes), std::move(tag), std::move(imageType));
    };
    imageDeleter = [](QStringList addresses) { return Apis::batchDeleteImage(std::move(addresses)); };
}

BillBookBean ThemeShareEditController::book() const
{
    return BookManager::instance().bookOf(bookId.get());
}

Json ThemeShareEditController::settings() const
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    const ExtSetting &ext = profile.ext_setting;
    const BillBookBean source = book();
    Json map = Json::object();
    map["cashCover"] = shareText(ext.cashBackgroudConfig ? ext.cashBackgroudConfig->bg : std::nullopt);
    map["cashColor"] = ext.cashColor() ? json_fields::argbJson(*ext.cashColor()) : Json(nullptr);
    map["savingCover"] = shareText(ext.savingBg);
    map["userCover"] = shareText(ext.userBg);
    map["bookCover"] = shareText(source.customIcon);
    // Copied key by key over what is there already: a key that occurs twice keeps the later value.
    const Json billSettings = profile.bill_setting.toThemeShareJson();
    for (auto it = billSettings.begin(); it != billSettings.end(); ++it)
        map[it.key()] = it.value();
    // The two icon settings are written only where they differ from lineal and 0, so a map without
    // these keys stands for those values.
    if (profile.icon_style != IconStyle::lineal)
        map["iconStyle"] = std::string(kShareIconStyleNames.at(std::size_t(profile.icon_style)));
    if (profile.icon_decoration != 0)
        map["iconDecoration"] = profile.icon_decoration;
    const Json appSettings = profile.app_setting.toThemeShareJson();
    for (auto it = appSettings.begin(); it != appSettings.end(); ++it)
        map[it.key()] = it.value();
    // erase() returns the entry after the removed one, so the iterator steps on by itself only
    // when the entry stays; otherwise the neighbour of a null would be skipped.
    for (auto it = map.begin(); it != map.end();) {
        if (it->is_null())
            it = map.erase(it);
        else
            ++it;
    }
    // Set after the app settings are copied, so the book's own colour replaces an app.tintColor
    // that came with them. Without a colour the copied one stays.
    if (source.foreColor)
        map["app.tintColor"] = json_fields::argbJson(*source.foreColor);
    return map;
}

QList<HomeCardBean> ThemeShareEditController::layout() const
{
    return book().cards().value_or(QList<HomeCardBean>());
}

bool ThemeShareEditController::hasCalendarSetting() const
{
    const Json map = settings();
    // bill.showHotmap decides alone when it is present: with showHotmap 0 and hotmap 2 the answer
    // is false. Only without it does bill.hotmap count, where every value but 1 means true.
    if (const auto mode = map.find("bill.showHotmap"); mode != map.end())
        return *mode != Json(0);
    if (const auto hotmap = map.find("bill.hotmap"); hotmap != map.end())
        return *hotmap != Json(1);
    return false;
}

QList<ThemeShareBillType> ThemeShareEditController::toShareTypes() const
{
    const QSet<qint64> &chosen = selectedTypeIds.get();
    if (chosen.isEmpty())
        return {};
    QList<BillTypeBean> types;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        // Types without a tid drop out here, which is why both passes below may dereference tid
        // unchecked.
        if (type.tid && chosen.contains(*type.tid))
            types.append(type);
    }
    const auto shareForm = [](const BillTypeBean &type) {
        ThemeShareBillType shared;
        shared.name = type.name.value_or(QString());
        shared.useWord = type.useWord();
        shared.icon = type.icon;
        shared.income = type.income.value_or(2);
        // The shared type gets a random id in place of its local tid, so parent links have to be
        // translated as well.
        shared.id = randomId(kShareTypeIdLength);
        return shared;
    };
    QList<ThemeShareBillType> tops;
    QList<ThemeShareBillType> children;
    // Maps a local tid to the random id given to it. The parents' pass must finish first: with tid
    // 5 on top and tid 9 below it, 5 enters the map, then 9 looks up 5 for its pid. A child whose
    // parent was not chosen finds nothing and gets an empty pid.
    QHash<qint64, QString> newIds;
    for (const BillTypeBean &type : std::as_const(types)) {
        if (type.fatherTid.value_or(0) >= 1)
            continue;
        ThemeShareBillType shared = shareForm(type);
        newIds.insert(*type.tid, shared.id);
        tops.append(shared);
    }
    for (const BillTypeBean &type : std::as_const(types)) {
        if (type.fatherTid.value_or(0) < 1)
            continue;
        ThemeShareBillType shared = shareForm(type);
        shared.pid = newIds.value(*type.fatherTid);
        children.append(shared);
    }
    return tops + children;
}

QCoro::Task<bool> ThemeShareEditController::shareAll(QList<QByteArray> pictures, std::optional<QString> title)
{
    // Turns null when the controller is destroyed while a task waits, and is asked before the
    // steps that follow an upload, a publication or a write.
    QPointer<ThemeShareEditController> self(this);
    // Up until an answer is shown, on every way out (the page closed meanwhile too).
    LoadingGuard loading;
    QStringList uploaded;
    for (const QByteArray &picture : pictures) {
        const QString address
            = co_await uploader(picture, QStringLiteral("theme"), FileUtil::sniffUploadImageTypeFromBytes(picture));
        // An empty address means a failed upload and ends the loop. The count then gives it away:
        // if the second of three fails, one address stands against three pictures, and that one is
        // deleted.
        if (address.isEmpty())
            break;
        uploaded.append(address);
    }
    if (!self)
        co_return false;
    if (uploaded.size() != pictures.size()) {
        loading.hide();
        showToast(translate(QStringLiteral("上传预览图失败")));
        // Not awaited: a QCoro task starts at once and runs on after its Task object is dropped,
        // so the answer does not wait for the deletion.
        if (!uploaded.isEmpty())
            imageDeleter(uploaded);
        co_return false;
    }
    const QList<ThemeShareBillType> types = toShareTypes();
    Json typeList = Json::array();
    for (const ThemeShareBillType &type : types)
        typeList.push_back(type.toJson());
    const QList<HomeCardBean> cards = layout();
    const Json map = settings();

    if (share) {
        Json layoutJson = Json::array();
        for (const HomeCardBean &card : cards)
            layoutJson.push_back(card.toJson());
        // With no types chosen the argument is left out altogether instead of sending an empty
        // array.
        const std::optional<ThemeShareBean> published = co_await ApisThemeShare::createThemeShare(
            types.isEmpty() ? std::nullopt : std::optional<Json>(typeList),
            ApisThemeShare::ThemeShareFields {title.value_or(QString()), uploaded, layoutJson, map});
        if (!self)
            co_return false;
        loading.hide();
        if (!published) {
            if (!uploaded.isEmpty())
                imageDeleter(uploaded);
            co_return false;
        }
        showToast(translate(QStringLiteral("感谢您的分享，我们会尽快审核~")));
        co_return true;
    }

    KVManager &store = KVManager::instance();
    QList<ThemeShareBean> themes = ThemeShareBean::themesFromZipString(
        store.read<QString>(QString::fromLatin1(kMyThemesKey)).value_or(QString()));
    // Asked only now, after the uploads, so a full list has to give the new pictures back before
    // the tip is shown.
    if (themes.size() >= ThemeBundleChecker::kMaxLocalThemes) {
        loading.hide();
        if (!uploaded.isEmpty())
            imageDeleter(uploaded);
        co_await showTipDialog(translate(QStringLiteral("提示")),
                               translate(QStringLiteral("我的主题最多只能保存10个，请删减后再保存吧")));
        co_return false;
    }
    ThemeShareBean saved;
    saved.id = themes.size();
    saved.previewImages = uploaded;
    saved.billTypes = types;
    saved.layout = cards;
    saved.settings = map;
    saved.createdAt = QDateTime::currentDateTime();
    // The newest theme stands first in the stored list.
    themes.prepend(saved);
    // The whole list is zipped and written again, not only the new entry.
    const bool written
        = co_await store.write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString(themes));
    // The write is over by now and does not depend on the controller, so its result is still
    // returned when the page has gone.
    if (!self)
        co_return written;
    loading.hide();
    // After a failed write no stored theme refers to the pictures.
    if (!written && !uploaded.isEmpty())
        imageDeleter(uploaded);
    co_return written;
}

// Unlike shareAll(), this needs at least one chosen type, as there is nothing else to publish: the
// title and picture list are empty, layout and settings null.
QCoro::Task<bool> ThemeShareEditController::shareTypes()
{
    QPointer<ThemeShareEditController> self(this);
    const QList<ThemeShareBillType> types = toShareTypes();
    if (types.isEmpty()) {
        showToast(translate(QStringLiteral("请选择分享的分类")));
        co_return false;
    }
    Json typeList = Json::array();
    for (const ThemeShareBillType &type : types)
        typeList.push_back(type.toJson());
    LoadingGuard loading;
    const std::optional<ThemeShareBean> published = co_await ApisThemeShare::createThemeShare(
        typeList, ApisThemeShare::ThemeShareFields {QString(), {}, nullptr, nullptr});
    if (!self)
        co_return false;
    loading.hide();
    if (!published)
        co_return false;
    showToast(translate(QStringLiteral("感谢您的分享，我们会尽快审核~")));
    co_return true;
}
