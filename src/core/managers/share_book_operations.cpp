/*
 * Carries out user actions on shared books: creating and editing a book, replacing its categories,
 * layout, tags and cash lists, managing members, leaving and deleting. Each operation prepares its
 * data, uploading pictures first where a local one must become a web address, then sends a request
 * through ApisBook and awaits the answer. An accepted answer usually carries the book's new state,
 * which processSBook stores locally before the caches are reloaded. A "denied" answer to most
 * edits makes the local copy of the book go away through processDelBook. Local data therefore
 * follows the server's answer and is not changed ahead of it.
 */
#include "core/managers/share_book_manager.h"

#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/gzip_text.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/controllers/user_controller.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/http/apis_book.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSet>

// The book-level lists one updateParams request carries.
struct BookParamsLists
{
    // An unset optional is left out of the request, while a set but empty list is sent as an empty
    // array, so the two mean different things to sendParams.
    std::optional<QList<TagBean>> tags;
    std::optional<QList<CashGroupBean>> groups;
    std::optional<QList<CashBean>> cashes;
    // Has no unset state of its own: an empty list counts as not given and is left out.
    QStringList sRids;
};

namespace {

using Json = nlohmann::ordered_json;

const QString kShareOpInlinePng = QStringLiteral("data:image/png;base64,");
// An inline picture larger than this is not an icon or an avatar.
constexpr qsizetype kShareOpPictureLimit = 4 * 1024 * 1024;

// Callers treat this state differently from other failures: it leads to processDelBook for the
// local copy, where another failure only shows its message.
bool shareOpIsDenied(const ResponseBean &answer)
{
    return answer.state == QLatin1String("denied");
}

void shareOpSayAnswer(const ResponseBean &answer)
{
    showToast(answer.shownMessage());
}

// The bytes of an inline PNG, or of a "file:" picture inside the picture
// store; only a text that decodes as a picture counts. Raises the given
// message otherwise.
QByteArray shareOpPictureBytes(const QString &value, const QString &failure)
{
    // Stays empty when the value is neither inline nor a picture of the store, so such a value
    // ends in the check at the bottom and raises the failure too.
    QByteArray bytes;
    if (value.startsWith(kShareOpInlinePng)) {
        // Checks the text length before decoding, so an oversized picture costs no decoding. The
        // limit of 4194304 bytes takes 5592408 base64 characters, and 4194304 * 4 / 3 + 4 gives
        // 5592409, so a picture of exactly the limit still passes.
        if (value.size() - kShareOpInlinePng.size() > kShareOpPictureLimit * 4 / 3 + 4)
            throw AppException(failure);
        bytes = QByteArray::fromBase64(value.mid(kShareOpInlinePng.size()).toLatin1());
    } else if (const std::optional<QString> file = FileUtil::localImageFile(value)) {
        QFile in(*file);
        // The size is asked before the file is opened and read, which keeps a huge file out of
        // memory.
        if (in.size() > kShareOpPictureLimit || !in.open(QIODevice::ReadOnly))
            throw AppException(failure);
        bytes = in.readAll();
    }
    // Base64 decoding skips characters it does not know instead of failing, so only the image
    // decoder shows whether the bytes are a picture. The size is tested again because the length
    // test above allows a little slack.
    if (bytes.isEmpty() || bytes.size() > kShareOpPictureLimit || QImage::fromData(bytes).isNull())
        throw AppException(failure);
    return bytes;
}

// Uploads the pictures in one batch under `tag`, each as inline PNG data;
// raises `failure` unless an address came back for every one.
QCoro::Task<QStringList> shareOpUploadAll(QList<QByteArray> pictures, QString tag, QString failure)
{
    QStringList inline64;
    for (const QByteArray &bytes : std::as_const(pictures))
        inline64.append(kShareOpInlinePng + QString::fromLatin1(bytes.toBase64()));
    const QStringList addresses = co_await Apis::batchUploadBase64Image(std::move(inline64), tag);
    // The addresses become icons and pictures of the book: only web
    // addresses, never a local path or an asset name.
    const bool allWeb = std::all_of(addresses.cbegin(), addresses.cend(), [](const QString &address) {
        return address.startsWith(QStringLiteral("https://")) || address.startsWith(QStringLiteral("http://"));
    });
    // Callers match addresses to pictures by position, so one missing address would shift the rest
    // onto the wrong items. A short answer therefore fails the whole batch.
    if (addresses.size() != pictures.size() || !allWeb)
        throw AppException(failure);
    co_return addresses;
}

// A category icon to upload: inline, or a picture file of the store that
// this edit set (a "file:" value equal to the stored one came from the
// book and is sent as it is, never read).
bool shareOpIsIconCandidate(const BillTypeBean &type, bool ownEdit)
{
    const QString icon = type.icon.value_or(QString());
    if (icon.startsWith(kShareOpInlinePng))
        return true;
    if (!icon.startsWith(QStringLiteral("file:")) || !FileUtil::localImageFile(icon))
        return false;
    if (ownEdit)
        return true;
    const std::optional<BillTypeBean> stored = type.sTid && !type.sTid->isEmpty()
        ? BillTypeManager::instance().typeOfSTid(*type.sTid)
        : std::nullopt;
    return !stored || stored->icon != type.icon;
}

// Keeps unset and empty apart: an unset text becomes JSON null, an empty one the string "".
Json shareOpTextOrNull(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return text->toStdString();
}

// The cover the server keeps: the picture, else the built-in cover.
Json shareOpBackgroundOf(const BillBookBean &book)
{
    // An empty custom icon counts as no picture, so the built-in cover is used, or null when that
    // is unset as well.
    if (book.customIcon && !book.customIcon->isEmpty())
        return book.customIcon->toStdString();
    return shareOpTextOrNull(book.assetIcon);
}

Json shareOpColourOf(const BillBookBean &book)
{
    const std::optional<qint64> argb = ColorConverter::instance().encode(book.foreColor);
    if (!argb)
        return nullptr;
    return *argb;
}

// The start day is kept as text in `extend2`. For example " 15 " is trimmed and sent as the number
// 15, while an unset, empty or non-numeric text gives null.
Json shareOpStartDayOf(const BillBookBean &book)
{
    bool ok = false;
    const qint64 day = book.extend2.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok)
        return nullptr;
    return day;
}

// createOrUpdate calls this after the commit and the cache reload, so a listener that reads again
// on the announcement finds the new rows.
void shareOpAnnounceTables(std::initializer_list<const char *> tables)
{
    for (const char *table : tables)
        DB::instance().streamController().announce(QString::fromLatin1(table));
}

void shareOpReloadBookCaches()
{
    BookManager::instance().reload();
    BillTypeManager::instance().reload();
    MemberManager::instance().reload();
    TagManager::instance().reload();
    // This reload is a coroutine that nobody awaits here, so the cash cache may still be filling
    // when the function returns. The four calls before it have returned by then.
    QCoro::Task<> cashes = CashManager::instance().reload();
    Q_UNUSED(cashes);
}

void shareOpRemoveParam(HomeCardBean &card, const QString &key)
{
    // Drops every entry with this key, not just the first. A card without a parameter list is left
    // without one.
    if (card.params)
        card.params->removeIf([&key](const std::pair<QString, QString> &entry) { return entry.first == key; });
}

void shareOpSetParam(HomeCardBean &card, const QString &key, const QString &value)
{
    // The list is created on demand, since a card may have none. An existing key keeps its
    // position and gets the new value, and only an unknown key is appended, so no second entry
    // arises.
    if (!card.params)
        card.params.emplace();
    for (auto &entry : *card.params) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    card.params->append({key, value});
}

} // namespace

// ---- shared steps ----

void ShareBookManager::goToBookManagerRootPage()
{
    // The callback is optional: when none is set, the user stays on the current page.
    if (bookManagerReturn_)
        bookManagerReturn_();
}

// Common ending for a request that was not accepted. It hides the loading indicator itself, so
// callers may come here with theirs still showing.
void ShareBookManager::processFailResult(const QString &sBid, const ResponseBean &answer)
{
    if (shareOpIsDenied(answer)) {
        // A failure to remove the local book is only logged, so the user still sees the server's
        // message and still leaves the pages of a book that is no longer accessible.
        try {
            processDelBook(sBid, nullptr);
        } catch (const std::exception &error) {
            logError(QStringLiteral("ShareBook processDelBook"), error);
        }
        hideLoading();
        shareOpSayAnswer(answer);
        goToBookManagerRootPage();
        return;
    }
    hideLoading();
    shareOpSayAnswer(answer);
}

// Runs after the server has accepted a change. An answer that cannot be parsed or stored is logged
// under `what` and not raised, so the caller still reports the change as done.
void ShareBookManager::applyAnswer(const ResponseBean &answer, const QString &what)
{
    try {
        processSBook(SBook::fromJson(answer.data), nullptr);
    } catch (const std::exception &error) {
        logError(what, error);
    }
    // Stands outside the try block so that the book cache is read again whether or not the answer
    // could be stored.
    BookManager::instance().reload();
}

QCoro::Task<std::optional<QStringList>> ShareBookManager::uploadPictures(QList<PictureUpload> pictures)
{
    // An installed uploader takes over the whole job, including how it treats size limits and the
    // requested upload size. The loop below ignores that size and sends the files as they are.
    if (pictureUploader_)
        co_return co_await pictureUploader_(std::move(pictures));
    QStringList addresses;
    // Uploads one file after another, so the addresses come back in the order of the pictures. The
    // first file that is too large, unreadable or answered without an address ends the run with no
    // result, even if earlier ones were uploaded.
    for (const PictureUpload &picture : std::as_const(pictures)) {
        QFile in(picture.file);
        if (in.size() > kShareOpPictureLimit || !in.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        const QString address = co_await Apis::uploadImage(in.readAll(), picture.tag, QStringLiteral("png"));
        if (address.isEmpty())
            co_return std::nullopt;
        addresses.append(address);
    }
    co_return addresses;
}

// Returns the members as JSON text for the server, or nothing for an empty list. A picture that
// cannot be read or uploaded raises an AppException, which callers must catch to show its message.
QCoro::Task<std::optional<QString>> ShareBookManager::processMembers(QList<MemberBean> members)
{
    if (members.isEmpty())
        co_return std::nullopt;
    QList<qsizetype> candidates;
    QList<QByteArray> pictures;
    const QString failure = QStringLiteral("成员头像上传失败");
    for (qsizetype i = 0; i < members.size(); ++i) {
        MemberBean &member = members[i];
        // Every member gets a fresh server id here, replacing one it already had. This suits
        // members being added; a member the server already knows must not pass through here, as it
        // would lose its identity.
        member.sMid = randomId(10);
        if (!member.sName)
            member.sName = member.name;
        const QString image = member.image.value_or(QString());
        if (image.startsWith(kShareOpInlinePng)) {
            candidates.append(i);
            pictures.append(shareOpPictureBytes(image, failure));
        } else if (!image.isEmpty() && !member.sImage) {
            member.sImage = image;
        }
    }
    if (!candidates.isEmpty()) {
        const QStringList addresses = co_await shareOpUploadAll(pictures, QStringLiteral("mem"), failure);
        // `candidates` links the upload order back to the members. With inline pictures on members
        // 0 and 2 it holds 0 and 2, so address 1 goes to member 2 and member 1 is left alone.
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            members[candidates.at(i)].sImage = addresses.at(i);
            members[candidates.at(i)].image = addresses.at(i);
        }
    }
    Json list = Json::array();
    for (const MemberBean &member : std::as_const(members))
        list.push_back(member.toServerJson());
    co_return QString::fromStdString(list.dump());
}

namespace {

// The template categories of a new book as copies with new server ids,
// sub-categories under their parent's new id when the parent is listed;
// their icons uploaded, and the user's own categories updated to the
// addresses in `batch`.
QCoro::Task<QList<BillTypeBean>> shareOpPrepareTypes(SqlBatch &batch, QString typesText)
{
    QList<BillTypeBean> copies;
    for (const QString &piece : typesText.split(QLatin1Char(','))) {
        BillTypeBean copy = BillTypeManager::instance().typeOfTid(piece.trimmed().toLongLong());
        // The copy must not share server ids with the category it came from, since it belongs to
        // the new book. Clearing both here also lets the next loop see which copies still need an
        // id.
        copy.sTid.reset();
        copy.spTid.reset();
        copies.append(std::move(copy));
    }
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        BillTypeBean &copy = copies[i];
        // An id may already be there, given by a sub-category that came earlier. With "12,7" where
        // 7 is the parent of 12, the pass over 12 gives 7 its id, and the pass over 7 must keep it
        // or 12 would point to nothing.
        if (!copy.sTid)
            copy.sTid = randomId(10);
        if (copy.fatherTid.value_or(0) >= 1) {
            const auto parent = std::find_if(copies.begin(), copies.end(),
                                             [&copy](const BillTypeBean &other) { return other.tid == copy.fatherTid; });
            // A parent outside the list leaves `spTid` unset, so the copy is sent without a parent
            // on the server. The list does not grow in this loop, which keeps the reference and
            // the iterator valid.
            if (parent != copies.end()) {
                if (!parent->sTid)
                    parent->sTid = randomId(10);
                copy.spTid = parent->sTid;
            }
        }
        // These icons come from the user's own categories, so a stored "file:" icon has no web
        // address yet and must be uploaded too.
        if (shareOpIsIconCandidate(copy, true))
            candidates.append(i);
    }
    if (!candidates.isEmpty()) {
        QList<QByteArray> pictures;
        for (const qsizetype i : std::as_const(candidates))
            pictures.append(shareOpPictureBytes(copies.at(i).icon.value_or(QString()), QStringLiteral("图标预处理失败")));
        const QStringList addresses = co_await shareOpUploadAll(pictures, QStringLiteral("type"), QStringLiteral("分类图标上传失败"));
        for (qsizetype n = 0; n < candidates.size(); ++n) {
            BillTypeBean &copy = copies[candidates.at(n)];
            copy.icon = addresses.at(n);
            // The update only joins the caller's batch. The user's own category gets its web
            // address when createOrUpdate commits, which happens only after the server has
            // accepted the book.
            if (copy.tid)
                batch.update(QStringLiteral("bill_type"), {{QStringLiteral("icon"), addresses.at(n)}},
                             QStringLiteral("tid = ?"), {*copy.tid});
        }
    }
    co_return copies;
}

} // namespace

// ---- the book and its lists ----

namespace {

// The ids of the personal categories in use, in the cache's order, without
// the system ones (those travel by their own ids).
QString shareOpDefaultTypes()
{
    QStringList ids;
    for (const BillTypeBean &type : BillTypeManager::instance().usefulLocalTypes()) {
        const qint64 tid = type.tid.value_or(0);
        // Both ends of the range are left out: 494 and 513 are listed, 495 and 512 are not. Ids of
        // zero or below, and categories without an id, are skipped as well.
        if (tid > 0 && (tid < 495 || tid > 512))
            ids.append(QString::number(tid));
    }
    return ids.join(QLatin1Char(','));
}

} // namespace

QCoro::Task<bool> ShareBookManager::createOrUpdate(BillBookBean book, QList<MemberBean> members)
{
    const QString sBid = book.sBid.value_or(QString()).trimmed();
    // An update needs both ids. A local id of 5 without a server id is refused further down, and a
    // book without a local id is created even if it carries a server id.
    const bool update = book.bid.value_or(0) >= 1 && !sBid.isEmpty();
    LoadingGuard loading;
    try {
        // Collects the local writes of the whole operation, icon addresses as well as book data.
        // The commit comes only after an accepted answer, so a refused request leaves the database
        // as it was.
        SqlBatch batch = DB::instance().sql().batch();
        Json body;
        body["name"] = book.name.toStdString();
        body["background"] = shareOpBackgroundOf(book);
        body["fore_color"] = shareOpColourOf(book);
        body["is_aa"] = book.bookType == 1;
        body["start_day"] = shareOpStartDayOf(book);
        ResponseBean answer;
        if (update) {
            answer = co_await ApisBook::updateBook(sBid, std::move(body));
        } else {
            if (book.bid.value_or(0) > 0) {
                loading.hide();
                showToast(translate(QStringLiteral("账本同步标识缺失，请同步共享账本后重试")));
                co_return false;
            }
            // Nothing is returned only for an empty member list. A failed picture raises instead
            // and is reported by the first handler below.
            const std::optional<QString> prepared = co_await processMembers(members);
            if (!prepared) {
                loading.hide();
                showToast(translate(QStringLiteral("共享成员参数错误")));
                co_return false;
            }
            QString typesText;
            // A book made with the default settings chose no categories: it
            // starts with the user's own, as a personal book shows them, so
            // that its first bill has categories to choose from.
            const QString template_ = book.types && !book.types->isEmpty() ? *book.types : shareOpDefaultTypes();
            if (!template_.isEmpty()) {
                const QList<BillTypeBean> types = co_await shareOpPrepareTypes(batch, template_);
                if (!types.isEmpty()) {
                    Json list = Json::array();
                    for (const BillTypeBean &type : types)
                        list.push_back(SBillType::fromBillType(type).toJson());
                    typesText = QString::fromStdString(list.dump());
                }
            }
            // Members travel as a string holding JSON, not as a nested array. The categories are
            // JSON text too, but compressed; with none chosen, the empty text is what gets
            // compressed.
            body["members"] = prepared->toStdString();
            body["types"] = zipString(typesText).toStdString();
            answer = co_await ApisBook::createBook(std::move(body));
        }
        if (answer.isOk()) {
            SBook received = SBook::fromJson(answer.data);
            // An accepted create or edit means the book is live, so a deletion mark in the answer
            // is overridden before it is stored.
            received.isDel = false;
            // For an edit the server id that was asked for is handed along with the answer. A new
            // book has none yet, so nothing is passed.
            processSBook(received, &batch, update ? std::optional<QString>(sBid) : std::nullopt);
            batch.commit();
            // Must follow the commit, because the caches read the database again and would
            // otherwise load the old rows.
            shareOpReloadBookCaches();
            shareOpAnnounceTables({"bill_book", "bill_type", "member", "cash"});
            loading.hide();
            showToast(translate(update ? QStringLiteral("修改成功") : QStringLiteral("创建成功")));
            co_return true;
        }
        // Only an existing book can have a local copy to remove, so a denied create falls through
        // to the plain message.
        if (update && shareOpIsDenied(answer)) {
            processDelBook(sBid, nullptr);
            loading.hide();
            shareOpSayAnswer(answer);
            goToBookManagerRootPage();
            co_return false;
        }
        loading.hide();
        shareOpSayAnswer(answer);
        co_return false;
    } catch (const AppException &error) {
        // An AppException carries a text meant for the user, such as a failed icon upload, so it
        // is shown as it is. Other exceptions get a general message and their details go to the
        // log.
        loading.hide();
        showToast(translate(error.message()));
        logError(update ? QStringLiteral("ShareBook 修改账本") : QStringLiteral("ShareBook 创建账本"), error);
    } catch (const std::exception &error) {
        loading.hide();
        showToast(translate(update ? QStringLiteral("修改失败") : QStringLiteral("创建失败")));
        logError(update ? QStringLiteral("ShareBook 修改账本") : QStringLiteral("ShareBook 创建账本"), error);
    }
    co_return false;
}

QCoro::Task<bool> ShareBookManager::updateTypes(QString sBid, QList<BillTypeBean> types)
{
    LoadingGuard loading;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < types.size(); ++i) {
        // The list holds the book's categories, many of them unchanged. Passing false keeps a
        // "file:" icon that equals the stored one from being read and uploaded.
        if (shareOpIsIconCandidate(types.at(i), false))
            candidates.append(i);
    }
    if (!candidates.isEmpty()) {
        QList<QByteArray> pictures;
        try {
            for (const qsizetype i : std::as_const(candidates))
                pictures.append(shareOpPictureBytes(types.at(i).icon.value_or(QString()), QStringLiteral("图标预处理失败")));
        } catch (const AppException &error) {
            loading.hide();
            showToast(translate(error.message()));
            co_return false;
        }
        // Uploading comes before the request because the categories are sent with their web
        // addresses. If it fails, the edit stops here and the server's list is unchanged.
        try {
            const QStringList addresses
                = co_await shareOpUploadAll(pictures, QStringLiteral("type"), QStringLiteral("分类图标上传失败"));
            for (qsizetype n = 0; n < candidates.size(); ++n)
                types[candidates.at(n)].icon = addresses.at(n);
        } catch (const AppException &error) {
            loading.hide();
            showToast(translate(error.message()));
            co_return false;
        }
    }
    Json list = Json::array();
    for (const BillTypeBean &type : std::as_const(types)) {
        // A category without a server id cannot be matched on the server and is left out of the
        // list.
        if (type.sTid && !type.sTid->isEmpty())
            list.push_back(SBillType::fromBillType(type).toJson());
    }
    // An empty input is sent as JSON null, not as an empty array. An empty array arises only when
    // there were categories but none had a server id.
    const ResponseBean answer = co_await ApisBook::updateTypes(sBid, types.isEmpty() ? Json() : std::move(list));
    if (answer.isOk()) {
        applyAnswer(answer, QStringLiteral("updateTypes"));
        loading.hide();
        showToast(translate(QStringLiteral("分类设置成功")));
        co_return true;
    }
    processFailResult(sBid, answer);
    co_return false;
}

// `tip` decides whether the user hears about the outcome. With false there is no message and no
// page change, only the returned result, which suits calls made in the background.
QCoro::Task<bool> ShareBookManager::updateLayout(QString sBid, std::optional<QList<HomeCardBean>> cards, bool tip)
{
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    if (!book)
        co_return false;
    const QString &key = ParamKeys::background;
    const auto isWeb = [](const QString &value) { return value.startsWith(QStringLiteral("http")); };
    // Collected before the edit, so that pictures the new layout no longer uses can be named for
    // deletion in the same request.
    QStringList oldAddresses;
    for (const HomeCardBean &card : book->cards().value_or(QList<HomeCardBean>())) {
        if (const std::optional<QString> value = card.param(key); value && isWeb(*value))
            oldAddresses.append(*value);
    }
    QStringList newAddresses;
    if (cards) {
        QList<qsizetype> candidates;
        QList<PictureUpload> pictures;
        for (qsizetype i = 0; i < cards->size(); ++i) {
            HomeCardBean &card = (*cards)[i];
            const std::optional<QString> value = card.param(key);
            if (!value || value->isEmpty() || isWeb(*value))
                continue;
            if (const std::optional<QString> file = FileUtil::localImageFile(*value)) {
                candidates.append(i);
                pictures.append({*file, QStringLiteral("layout"), backgroundUploadSize(card.shape)});
            } else {
                // The value is neither a web address nor a picture of the store, so no other
                // device could show it. The card is sent without a background instead.
                shareOpRemoveParam(card, key);
            }
        }
        if (!candidates.isEmpty()) {
            const std::optional<QStringList> addresses = co_await uploadPictures(pictures);
            // Addresses are matched to cards by position, so a wrong count is treated like a
            // failed upload. The layout has not been sent yet and stays as it was on the server.
            if (!addresses || addresses->size() != candidates.size()) {
                if (tip)
                    showToast(translate(QStringLiteral("上传图片失败，操作取消")));
                co_return false;
            }
            for (qsizetype n = 0; n < candidates.size(); ++n)
                shareOpSetParam((*cards)[candidates.at(n)], key, addresses->at(n));
        }
        // Runs after the uploads have replaced the local values, so fresh addresses count as in
        // use along with those that were kept.
        for (const HomeCardBean &card : std::as_const(*cards)) {
            if (const std::optional<QString> value = card.param(key); value && isWeb(*value))
                newAddresses.append(*value);
        }
    }
    const QSet<QString> others = BookManager::instance().otherBookLayoutImageUrls(book->bid.value_or(0));
    QStringList deleted;
    for (const QString &address : std::as_const(oldAddresses)) {
        // A picture may be shared with other books or by several cards. With old addresses A, B,
        // B, C, new address A and C used by another book, only B is deleted, and it is listed
        // once.
        if (!newAddresses.contains(address) && !others.contains(address) && !deleted.contains(address))
            deleted.append(address);
    }
    LoadingGuard loading(QString(), tip);
    // Without cards the layout is sent as an empty text. `newAddresses` is then empty too, so
    // every old picture not used by another book is listed for deletion.
    const QString layout = cards ? HomeCardBean::layoutText(*cards) : QString();
    const ResponseBean answer = co_await ApisBook::updateLayout(sBid, layout, deleted);
    if (answer.isOk()) {
        applyAnswer(answer, QStringLiteral("updateLayout"));
        if (tip) {
            loading.hide();
            showToast(translate(QStringLiteral("布局设置成功")));
        }
        co_return true;
    }
    // processFailResult is not used here because it always shows a message and leaves the page,
    // which a silent call must not do. The local book is removed in both cases.
    if (shareOpIsDenied(answer)) {
        try {
            processDelBook(sBid, nullptr);
        } catch (const std::exception &error) {
            logError(QStringLiteral("ShareBook processDelBook"), error);
        }
        if (tip) {
            loading.hide();
            shareOpSayAnswer(answer);
            goToBookManagerRootPage();
        }
        co_return false;
    }
    if (tip) {
        loading.hide();
        shareOpSayAnswer(answer);
    }
    co_return false;
}

// The setters below all end here; they differ only in which lists they fill and in the name used
// for logging. A failure is shown to the user, while success shows no message and is left to the
// caller.
QCoro::Task<bool> ShareBookManager::sendParams(QString sBid, QString what, BookParamsLists lists)
{
    LoadingGuard loading;
    ApisBook::BookParams params;
    // Generic over the item type: tags, groups and cashes need only a toServerJson method in
    // common.
    const auto serverList = [](const auto &items) {
        Json list = Json::array();
        for (const auto &item : items)
            list.push_back(item.toServerJson());
        return list;
    };
    if (lists.tags)
        params.tags = serverList(*lists.tags);
    if (lists.groups)
        params.cashGroups = serverList(*lists.groups);
    if (lists.cashes)
        params.cashes = serverList(*lists.cashes);
    if (!lists.sRids.isEmpty())
        params.sRids = lists.sRids;
    const ResponseBean answer = co_await ApisBook::updateParams(sBid, std::move(params));
    if (!answer.isOk()) {
        processFailResult(sBid, answer);
        co_return false;
    }
    applyAnswer(answer, what);
    loading.hide();
    co_return true;
}

QCoro::Task<bool> ShareBookManager::setTags(QString sBid, QList<TagBean> tags)
{
    co_return co_await sendParams(std::move(sBid), QStringLiteral("setTags"), {.tags = std::move(tags)});
}

QCoro::Task<bool> ShareBookManager::setCashGroups(QString sBid, QList<CashGroupBean> groups)
{
    co_return co_await sendParams(std::move(sBid), QStringLiteral("setCashGroups"), {.groups = std::move(groups)});
}

QCoro::Task<bool> ShareBookManager::setCashs(QString sBid, QList<CashBean> cashes, QStringList sRids)
{
    co_return co_await sendParams(std::move(sBid), QStringLiteral("setCashs"),
                                  {.cashes = std::move(cashes), .sRids = std::move(sRids)});
}

QCoro::Task<bool> ShareBookManager::setCashsAndGroups(QString sBid, QList<CashBean> cashes, QList<CashGroupBean> groups)
{
    // Designated initialisers must follow the order of the struct's fields, so `groups` comes
    // before `cashes` although the parameters are the other way round.
    co_return co_await sendParams(std::move(sBid), QStringLiteral("setCashsAndGroups"),
                                  {.groups = std::move(groups), .cashes = std::move(cashes)});
}

// ---- membership ----

QCoro::Task<bool> ShareBookManager::queryBook(QString sBid)
{
    const ResponseBean answer = co_await ApisBook::queryBook(sBid);
    if (answer.isOk()) {
        processSBook(SBook::fromJson(answer.data), nullptr);
        BookManager::instance().reload();
    } else
        shareOpSayAnswer(answer);
    co_return false;
}

QCoro::Task<bool> ShareBookManager::addMembers(BillBookBean book, QList<MemberBean> members)
{
    std::optional<QString> prepared;
    // Preparing runs before the loading indicator appears and may raise when an avatar cannot be
    // uploaded. The message is shown here and no request is sent.
    try {
        prepared = co_await processMembers(std::move(members));
    } catch (const AppException &error) {
        showToast(translate(error.message()));
        co_return false;
    }
    if (!prepared) {
        showToast(translate(QStringLiteral("添加失败，参数错误")));
        co_return false;
    }
    const QString sBid = book.sBid.value_or(QString());
    LoadingGuard loading;
    const ResponseBean answer = co_await ApisBook::addMembers(sBid, *prepared);
    loading.hide();
    if (!answer.isOk()) {
        processFailResult(sBid, answer);
        co_return false;
    }
    applyAnswer(answer, QStringLiteral("addMembers"));
    co_return true;
}

QCoro::Task<bool> ShareBookManager::modifyMember(MemberBean member, QString sBid)
{
    LoadingGuard loading;
    // The member is sent as it stands and not through processMembers, which would give it a new
    // server id and so turn the edit into another member.
    const ResponseBean answer = co_await ApisBook::modifyMember(sBid, member.toServerJson());
    if (!answer.isOk()) {
        processFailResult(sBid, answer);
        co_return false;
    }
    applyAnswer(answer, QStringLiteral("modifyMember"));
    loading.hide();
    co_return true;
}

QCoro::Task<> ShareBookManager::removeMember(BillBookBean book, MemberBean member)
{
    if (member.userId && *member.userId == UserController::instance().uid()) {
        showToast(translate(QStringLiteral("不能移除自己")));
        co_return;
    }
    const QString sMid = member.sMid.value_or(QString());
    const QString sBid = book.sBid.value_or(QString());
    if (sMid.isEmpty() || sBid.isEmpty()) {
        showToast(translate(QStringLiteral("数据错误")));
        co_return;
    }
    LoadingGuard loading;
    // Bills from other devices must be local before the next check, or the member could look
    // unused while bills still refer to it.
    co_await syncAll();
    const bool inUse = MemberManager::instance().isMemberUsing(member);
    QStringList billIds;
    loading.hide();
    const QString title = translate(QStringLiteral("移除成员"));
    const std::optional<bool> confirmed = co_await showConfirmDialog(
        title, translate(QStringLiteral("确定要移除成员（%s）吗？")).replace(QStringLiteral("%s"), member.name),
        translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
    // Closing the dialog without an answer gives no value, which counts as a refusal just like
    // pressing cancel.
    if (confirmed != true)
        co_return;
    bool deleteBills = false;
    if (inUse) {
        QString question = translate(QStringLiteral("如何处理成员（%s）在账本（%s）中的相关账单？"));
        // Fills the two placeholders one at a time by position. A plain replace would put the
        // member's name in both, including the place meant for the book's name.
        question.replace(question.indexOf(QStringLiteral("%s")), 2, member.name);
        question.replace(question.indexOf(QStringLiteral("%s")), 2, book.name);
        const std::optional<int> choice = co_await showActionSheetDialog(
            question, {{translate(QStringLiteral("删除该成员信息")), 1, false},
                       {translate(QStringLiteral("删除关联账单")), 2, true}});
        // The choices are the numbers given with the entries above: 1 keeps the bills and removes
        // the member from them, 2 deletes the bills. Closing the sheet gives neither and cancels.
        if (choice == 1) {
            const std::optional<bool> again = co_await showConfirmDialog(
                title,
                translate(QStringLiteral("相关账单将会去掉该成员「%s」信息，分摊账单将重新按现有成员均摊，是否继续移除？"))
                    .replace(QStringLiteral("%s"), member.name),
                translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
            if (again != true) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
        } else if (choice == 2) {
            deleteBills = true;
            // Collects the server ids of the bills linked to this member. DISTINCT keeps a bill
            // with several links to one entry, and bills without a server id are left out because
            // the request can name only server ids.
            for (const SqlRow &row : DB::instance().sql().rawQuery(
                     QStringLiteral("SELECT DISTINCT B.sRid FROM bill_record AS B JOIN bill_member_rel AS R "
                                    "ON R.billId = B.rid WHERE R.memberId = ? AND IFNULL(B.sRid, '') != ''"),
                     {member.mid.value_or(0)}))
                billIds.append(row.optText(QStringLiteral("sRid")).value_or(QString()));
        } else {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
    }
    LoadingGuard removing;
    const ResponseBean answer = co_await ApisBook::removeMember(sBid, sMid, billIds);
    if (answer.isOk()) {
        // The server has already removed the member at this point, so a local error is logged and
        // the action still ends normally, with the book cache read again.
        try {
            // The second argument is the opposite of the user's choice to delete the bills: true
            // for choice 1 or an unused member, false for choice 2.
            if (!MemberManager::instance().deleteMember(member.mid.value_or(0), !deleteBills))
                throw AppException(QStringLiteral("删除失败"));
            if (inUse)
                co_await syncAll();
            processSBook(SBook::fromJson(answer.data), nullptr);
        } catch (const std::exception &error) {
            logError(QStringLiteral("removeMember"), error);
        }
        BookManager::instance().reload();
        removing.hide();
        co_return;
    }
    processFailResult(sBid, answer);
}

QCoro::Task<bool> ShareBookManager::unlinkMember(MemberBean member, QString sBid)
{
    // Only a member bound to a user can be unlinked. This check also guarantees that `userId` has
    // a value when it is read for the request below.
    if (member.userId.value_or(0) < 1) {
        showToast(translate(QStringLiteral("成员参数错误")));
        co_return false;
    }
    const std::optional<bool> confirmed = co_await showConfirmDialog(
        translate(QStringLiteral("解绑成员")),
        translate(QStringLiteral("是否要解除用户与该成员的绑定？解绑后，该用户设备上的账本和关联账单将会被删除。其他成员不影响")),
        translate(QStringLiteral("解绑")), translate(QStringLiteral("取消")));
    if (confirmed != true)
        co_return false;
    LoadingGuard loading;
    const ResponseBean answer = co_await ApisBook::unlinkMember(sBid, *member.userId);
    if (!answer.isOk()) {
        processFailResult(sBid, answer);
        co_return false;
    }
    applyAnswer(answer, QStringLiteral("unlinkMember"));
    loading.hide();
    co_return true;
}

QCoro::Task<bool> ShareBookManager::exitBook(BillBookBean book)
{
    const QString sBid = book.sBid.value_or(QString());
    LoadingGuard loading;
    // Leaving is the same request as unlinking a member, made with the user's own id, so the
    // server's answer is stored in the same way.
    const ResponseBean answer = co_await ApisBook::unlinkMember(sBid, UserController::instance().uid());
    if (answer.isOk()) {
        applyAnswer(answer, QStringLiteral("unlinkMember"));
        loading.hide();
        co_return true;
    }
    processFailResult(sBid, answer);
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBook(BillBookBean book)
{
    const QString sBid = book.sBid.value_or(QString());
    // Both ids are needed: a book without a local id or without a server id is refused without a
    // message.
    if (book.bid.value_or(0) <= 0 || sBid.isEmpty())
        co_return false;
    LoadingGuard loading;
    const ResponseBean answer = co_await ApisBook::deleteBook(sBid);
    // Any refusal, a denied one included, only shows its message here, and the local book stays.
    if (!answer.isOk()) {
        loading.hide();
        shareOpSayAnswer(answer);
        co_return false;
    }
    try {
        processDelBook(sBid, nullptr);
    } catch (const std::exception &error) {
        // The book is already gone on the server, so the message asks the user to refresh the
        // list, and the result still counts as deleted.
        loading.hide();
        logError(QStringLiteral("ShareBook 删除账本"), error);
        showToast(translate(QStringLiteral("删除共享账本失败，请刷新下共享账本列表")));
    }
    loading.hide();
    co_return true;
}
