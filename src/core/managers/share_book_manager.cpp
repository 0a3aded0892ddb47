#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "common/gzip_text.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/type_converters.h"
#include "core/http/apis_book.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

ShareBookManager &ShareBookManager::instance()
{
    static ShareBookManager manager;
    return manager;
}

void ShareBookManager::throttleSyncBill()
{
    logInfo(QStringLiteral("shared-book bill sync requested; shared books are not synced here yet"),
            QStringLiteral("ShareBook"));
}

QCoro::Task<bool> ShareBookManager::syncAll()
{
    logInfo(QStringLiteral("shared-book sync requested; shared books are not synced here yet"),
            QStringLiteral("ShareBook"));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::updateLayout(QString sBid, QList<HomeCardBean> cards)
{
    logInfo(QStringLiteral("shared-book layout of %1 (%2 cards) not sent; shared books are not synced here yet")
                .arg(sBid.isEmpty() ? QStringLiteral("-") : sBid)
                .arg(cards.size()),
            QStringLiteral("ShareBook"));
    showToast(translate(QStringLiteral("共享账本的布局暂时无法保存")));
    co_return false;
}

namespace {

void refuseSharedBookChange(const QString &what)
{
    logInfo(QStringLiteral("shared-book %1 refused; shared books are not reachable here yet").arg(what),
            QStringLiteral("ShareBook"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

} // namespace

QCoro::Task<bool> ShareBookManager::moveBookBills(BillBookBean from, BillBookBean)
{
    refuseSharedBookChange(QStringLiteral("bill move from %1").arg(from.sBid.value_or(QString())));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBills(QList<BillBean> bills)
{
    nlohmann::ordered_json remote = nlohmann::ordered_json::array();
    for (const BillBean &bill : std::as_const(bills)) {
        const QString sRid = bill.sRid.value_or(QString());
        const QString sBid = bill.sBid.value_or(QString());
        if (!sRid.isEmpty() && !sBid.isEmpty())
            remote.push_back({{"id", sRid.toStdString()}, {"book_id", sBid.toStdString()}});
    }
    if (!remote.empty()) {
        showLoading();
        const ResponseBean answer = co_await ApisBook::deleteBillMany(std::move(remote));
        hideLoading();
        if (!answer.isOk()) {
            showToast(translate(answer.msg));
            co_return false;
        }
    }
    if (!bills.isEmpty())
        BillController::instance().deleteBills(std::move(bills));
    co_return true;
}

QCoro::Task<bool> ShareBookManager::deleteBill(BillBean bill)
{
    refuseSharedBookChange(QStringLiteral("delete of bill %1").arg(bill.rid.value_or(0)));
    co_return false;
}

namespace {
bool answerApplied(const ResponseBean &answer, const QString &sBid);
} // namespace

QCoro::Task<bool> ShareBookManager::queryBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return false;
    const ResponseBean answer = co_await ApisBook::queryBook(sBid);
    co_return answerApplied(answer, sBid);
}

QCoro::Task<bool> ShareBookManager::addMembers(BillBookBean book, QList<MemberBean> members)
{
    if (members.isEmpty()) {
        showToast(translate(QStringLiteral("添加失败，参数错误")));
        co_return false;
    }
    refuseSharedBookChange(
        QStringLiteral("adding %1 members to %2").arg(members.size()).arg(book.sBid.value_or(QString())));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::modifyMember(MemberBean member, QString sBid)
{
    refuseSharedBookChange(QStringLiteral("change of member %1 in %2").arg(member.sMid.value_or(QString()), sBid));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::unlinkMember(MemberBean member, QString sBid)
{
    if (member.userId.value_or(0) < 1) {
        showToast(translate(QStringLiteral("成员参数错误")));
        co_return false;
    }
    refuseSharedBookChange(QStringLiteral("unbinding member %1 in %2").arg(member.sMid.value_or(QString()), sBid));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::removeMember(BillBookBean book, MemberBean member)
{
    if (member.userId && *member.userId > 0 && *member.userId == UserController::instance().uid()) {
        showToast(translate(QStringLiteral("不能移除自己")));
        co_return false;
    }
    if (member.sMid.value_or(QString()).isEmpty() || book.sBid.value_or(QString()).isEmpty()) {
        showToast(translate(QStringLiteral("数据错误")));
        co_return false;
    }
    refuseSharedBookChange(QStringLiteral("removal of member %1 from %2").arg(*member.sMid, *book.sBid));
    co_return false;
}

// ---- the book itself ----

namespace {

// The server says this user has lost the book: it goes here too, with its
// bills, and the server's message says why.
void forgetDeniedBook(const QString &sBid, const QString &message)
{
    if (const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid))
        BookManager::instance().deleteBillBook(*book);
    showToast(translate(message));
}

bool answerApplied(const ResponseBean &answer, const QString &sBid)
{
    if (answer.isOk())
        return ShareBookManager::instance().applyBook(answer.data).has_value();
    if (answer.state == QLatin1String("denied")) {
        forgetDeniedBook(sBid, answer.msg);
        return false;
    }
    showToast(translate(answer.msg));
    return false;
}

nlohmann::ordered_json shareBookTextOrNull(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return text->toStdString();
}

// The cover the server keeps: the picture, else the built-in cover.
nlohmann::ordered_json shareBookBackgroundOf(const BillBookBean &book)
{
    if (book.customIcon && !book.customIcon->isEmpty())
        return book.customIcon->toStdString();
    return shareBookTextOrNull(book.assetIcon);
}

nlohmann::ordered_json shareBookColourOf(const BillBookBean &book)
{
    const std::optional<qint64> argb = ColorConverter::instance().encode(book.foreColor);
    if (!argb)
        return nullptr;
    return *argb;
}

nlohmann::ordered_json shareBookStartDayOf(const BillBookBean &book)
{
    bool ok = false;
    const qint64 day = book.extend2.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok)
        return nullptr;
    return day;
}

const QString kShareMemberInlinePng = QStringLiteral("data:image/png;base64,");
// An inline picture larger than this is not a member's avatar.
constexpr qsizetype kShareMemberPictureLimit = 4 * 1024 * 1024;

// A new member as the server takes it: its own id, a shared name, and an
// inline picture uploaded (dropped when the upload failed). Any other local
// reference is not a picture of the server's and is left out.
QCoro::Task<MemberBean> preparedMember(MemberBean member)
{
    member.sMid = randomId(10);
    if (!member.sName || member.sName->isEmpty())
        member.sName = member.name;
    std::optional<QString> picture = member.sImage ? member.sImage : member.image;
    if (picture && picture->startsWith(kShareMemberInlinePng) && picture->size() <= kShareMemberPictureLimit) {
        const QByteArray bytes = QByteArray::fromBase64(picture->mid(kShareMemberInlinePng.size()).toLatin1());
        const QString address = bytes.isEmpty() ? QString() : co_await Apis::uploadImage(bytes, QStringLiteral("mem"));
        picture = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    } else if (picture && !picture->startsWith(QStringLiteral("http"))) {
        picture.reset();
    }
    member.sImage = picture;
    member.image = picture;
    co_return member;
}

// The chosen local types as server types: each with a new server id, a
// sub-type under its parent's new id when the parent was chosen too.
nlohmann::ordered_json preparedTypes(const std::optional<QString> &types)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    QList<BillTypeBean> chosen;
    for (const QString &part : types.value_or(QString()).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 tid = part.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(tid)) {
            type->sTid = randomId(10);
            chosen.append(*type);
        }
    }
    for (BillTypeBean type : std::as_const(chosen)) {
        type.spTid.reset();
        for (const BillTypeBean &parent : std::as_const(chosen)) {
            if (type.fatherTid && parent.tid == type.fatherTid)
                type.spTid = parent.sTid;
        }
        list.push_back(SBillType::fromBillType(type).toJson());
    }
    return list;
}

// Replaces the book's local members by the server's list, keeping each
// member's local id, display name and order.
void applyMembers(const QString &sBid, const QList<MemberBean> &received)
{
    MemberManager &manager = MemberManager::instance();
    QList<MemberBean> local;
    for (const MemberBean &member : manager.members()) {
        if (member.sBid == sBid)
            local.append(member);
    }
    QSet<QString> kept;
    for (MemberBean member : received) {
        if (!member.sMid || member.sMid->isEmpty())
            continue;
        kept.insert(*member.sMid);
        member.sBid = sBid;
        for (const MemberBean &known : std::as_const(local)) {
            if (known.sMid == member.sMid) {
                member.mid = known.mid;
                member.name = known.name;
                member.image = known.image;
                member.sort = known.sort;
                member.def = known.def;
                member.del = known.del;
            }
        }
        manager.updateMember(member);
    }
    for (const MemberBean &known : std::as_const(local)) {
        if (known.mid && !kept.contains(known.sMid.value_or(QString())))
            manager.deleteMember(*known.mid, false);
    }
    manager.reload();
}

} // namespace

std::optional<BillBookBean> ShareBookManager::applyBook(const nlohmann::ordered_json &record)
{
    SBook received;
    try {
        received = SBook::fromJson(record);
    } catch (const std::exception &error) {
        logError(QStringLiteral("shared book answer not readable"), error);
        return std::nullopt;
    }
    if (received.id.isEmpty())
        return std::nullopt;
    BillBookBean row = BookManager::instance().bookOfSBid(received.id).value_or(BillBookBean {});
    row.sBid = received.id;
    row.name = received.name.value_or(QStringLiteral("?"));
    row.customIcon = received.background;
    row.foreColor = received.foreColor;
    row.extend1 = received.layout && !received.layout->isEmpty() ? received.layout : std::nullopt;
    row.extend2 = QString::number(received.startDay);
    row.bookType = received.isAa ? std::optional<qint64>(1) : std::nullopt;
    if (received.createdAt)
        row.createTime = received.createdAt;
    row.modifyTime = received.updatedAt;
    row.modifiedBy = received.updatedBy;
    row.sMids = received.sMids();
    row.ownerUser = received.ownerUser;
    BillBookBean stored;
    try {
        stored = BookManager::instance().updateBillBook(row);
        if (received.members)
            applyMembers(received.id, *received.members);
    } catch (const std::exception &error) {
        logError(QStringLiteral("shared book answer not stored"), error);
        return std::nullopt;
    }
    BookManager::instance().reload();
    return stored;
}

QCoro::Task<bool> ShareBookManager::createOrUpdate(BillBookBean book, QList<MemberBean> members)
{
    const bool edit = book.bid.value_or(0) > 0;
    const QString sBid = book.sBid.value_or(QString()).trimmed();
    if (edit && sBid.isEmpty()) {
        showToast(translate(QStringLiteral("账本同步标识缺失，请同步共享账本后重试")));
        co_return false;
    }
    if (!edit && members.isEmpty()) {
        showToast(translate(QStringLiteral("共享成员参数错误")));
        co_return false;
    }
    const QString failed = edit ? QStringLiteral("修改失败") : QStringLiteral("创建失败");
    showLoading();
    const auto hide = qScopeGuard([] { hideLoading(); });
    nlohmann::ordered_json body;
    body["name"] = book.name.toStdString();
    body["background"] = shareBookBackgroundOf(book);
    body["fore_color"] = shareBookColourOf(book);
    ResponseBean answer;
    if (edit) {
        body["start_day"] = shareBookStartDayOf(book);
        body["is_aa"] = book.bookType == 1;
        answer = co_await ApisBook::updateBook(sBid, std::move(body));
    } else {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const MemberBean &member : std::as_const(members))
            list.push_back((co_await preparedMember(member)).toServerJson());
        const nlohmann::ordered_json types = preparedTypes(book.types);
        body["is_aa"] = book.bookType == 1;
        body["types"] = types.empty() ? std::string() : zipString(QString::fromStdString(types.dump())).toStdString();
        body["start_day"] = shareBookStartDayOf(book);
        body["members"] = list.dump();
        answer = co_await ApisBook::createBook(std::move(body));
    }
    if (answer.isOk()) {
        if (!applyBook(answer.data)) {
            showToast(translate(failed));
            co_return false;
        }
        MemberManager::instance().reload();
        showToast(translate(edit ? QStringLiteral("修改成功") : QStringLiteral("创建成功")));
        co_return true;
    }
    if (edit && answer.state == QLatin1String("denied")) {
        forgetDeniedBook(sBid, answer.msg);
        co_return false;
    }
    logInfo(QStringLiteral("shared book %1 refused: %2").arg(edit ? sBid : QStringLiteral("create"), answer.msg),
            QStringLiteral("ShareBook"));
    showToast(translate(answer.msg.isEmpty() ? failed : answer.msg));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBook(BillBookBean book)
{
    const QString sBid = book.sBid.value_or(QString());
    if (book.bid.value_or(0) <= 0 || sBid.isEmpty())
        co_return false;
    showLoading();
    const ResponseBean answer = co_await ApisBook::deleteBook(sBid);
    hideLoading();
    if (!answer.isOk()) {
        showToast(translate(answer.msg));
        co_return false;
    }
    if (!BookManager::instance().deleteBillBook(book))
        showToast(translate(QStringLiteral("删除共享账本失败，请刷新下共享账本列表")));
    co_return true;
}

QCoro::Task<bool> ShareBookManager::exitBook(BillBookBean book)
{
    const QString sBid = book.sBid.value_or(QString());
    if (book.bid.value_or(0) <= 0 || sBid.isEmpty())
        co_return false;
    showLoading();
    const ResponseBean answer = co_await ApisBook::unlinkMember(sBid, UserController::instance().uid());
    hideLoading();
    if (answer.state == QLatin1String("denied")) {
        forgetDeniedBook(sBid, answer.msg);
        co_return false;
    }
    if (!answer.isOk()) {
        showToast(translate(answer.msg));
        co_return false;
    }
    // This user is no longer a member: the book and its bills go from here.
    BookManager::instance().deleteBillBook(book);
    co_return true;
}


namespace {

// The server's book in an "ok" answer; none (logged) when it does not read.
std::optional<SBook> answeredBook(const ResponseBean &answer)
{
    try {
        return SBook::fromJson(answer.data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("shared-book answer"), error);
        return std::nullopt;
    }
}

void sayRefusal(const ResponseBean &answer, const QString &fallback)
{
    showToast(answer.msg.isEmpty() ? translate(fallback) : answer.msg);
}

// The answered types replace the book's: known server ids keep their local
// rows, new ones are inserted, the book lists them in the server's order,
// and the book's types the server no longer has are marked deleted.
void applyTypes(const QString &sBid, const SBook &answered)
{
    std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    if (!book)
        return;
    BillTypeManager &types = BillTypeManager::instance();
    const QList<BillTypeBean> before = book->allTypes();
    QHash<QString, qint64> tidOfSTid;
    QList<BillTypeBean> kept;
    for (const SBillType &server : answered.billTypes()) {
        if (server.s.value_or(QString()).isEmpty())
            continue;
        BillTypeBean type = types.typeOfSTid(*server.s, sBid).value_or(BillTypeBean());
        type.sTid = server.s;
        type.spTid = server.f && !server.f->isEmpty() ? server.f : std::nullopt;
        type.name = server.n;
        type.icon = server.p;
        type.income = server.i;
        type.extend1 = server.e ? std::optional<QString>(QString::number(*server.e)) : std::nullopt;
        type.extend2 = server.b ? std::optional<QString>(QString::number(*server.b)) : std::nullopt;
        type.sBid = sBid;
        type.del = std::nullopt;
        kept.append(type);
    }
    // Parents first, so that their tids are known to their sub-types.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const BillTypeBean &a, const BillTypeBean &b) { return !a.spTid && b.spTid; });
    for (BillTypeBean &type : kept) {
        type.fatherTid = type.spTid ? std::optional<qint64>(tidOfSTid.value(*type.spTid)) : std::nullopt;
        if (type.fatherTid == 0)
            type.fatherTid = std::nullopt;
        if (const qint64 tid = types.updateType(type); tid > 0)
            tidOfSTid.insert(*type.sTid, tid);
    }
    for (BillTypeBean gone : before) {
        if (!tidOfSTid.contains(gone.sTid.value_or(QString()))) {
            gone.del = 1;
            types.updateType(gone);
        }
    }
    QStringList listed;
    for (const SBillType &server : answered.billTypes()) {
        if (const qint64 tid = tidOfSTid.value(server.s.value_or(QString())); tid > 0)
            listed.append(QString::number(tid));
    }
    book->types = listed.join(QLatin1Char(','));
    BookManager::instance().updateBillBook(*book);
}

// The answered tags replace the book's, groups before their tags.
void applyTags(const QString &sBid, const SBook &answered)
{
    if (!answered.tags)
        return;
    TagManager &manager = TagManager::instance();
    QList<TagBean> incoming = *answered.tags;
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const TagBean &a, const TagBean &b) { return !a.spTagId && b.spTagId; });
    QHash<QString, qint64> groupIds;
    QSet<QString> seen;
    for (TagBean tag : incoming) {
        const QString sTagId = tag.sTagId.value_or(QString());
        seen.insert(sTagId);
        const std::optional<TagBean> stored = manager.tagOfSTagId(sTagId);
        tag.tagId = stored ? stored->tagId : std::nullopt;
        tag.sBid = sBid;
        if (!tag.spTagId)
            tag.father = std::nullopt;
        else
            tag.father = tag.spTagId->isEmpty() ? 0 : groupIds.value(*tag.spTagId, 0);
        if (const std::optional<TagBean> saved = manager.updateTag(tag); saved && !tag.spTagId)
            groupIds.insert(sTagId, saved->tagId.value_or(0));
    }
    for (const TagBean &tag : manager.tags()) {
        if (tag.sBid == sBid && !seen.contains(tag.sTagId.value_or(QString()))) {
            try {
                manager.deleteTag(tag);
            } catch (const std::exception &error) {
                logError(QStringLiteral("shared-book tag removal"), error);
            }
        }
    }
}

} // namespace

QCoro::Task<bool> ShareBookManager::updateTypes(QString sBid, QList<BillTypeBean> types)
{
    if (sBid.isEmpty()) {
        showToast(translate(QStringLiteral("数据错误")));
        co_return false;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (BillTypeBean type : types) {
        if (type.sTid.value_or(QString()).isEmpty())
            continue;
        if (TypeRecords::isBase64Icon(type)) {
            const QString text = type.icon->section(QLatin1Char(','), 1);
            const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
            if (bytes.isEmpty()) {
                showToast(translate(QStringLiteral("图标预处理失败")));
                co_return false;
            }
            const QString address = co_await Apis::uploadImage(bytes, QStringLiteral("type"), QStringLiteral("png"));
            if (address.isEmpty()) {
                showToast(translate(QStringLiteral("分类图标上传失败")));
                co_return false;
            }
            type.icon = address;
        }
        list.push_back(SBillType::fromBillType(type).toJson());
    }
    showLoading();
    const ResponseBean answer = co_await ApisBook::updateTypes(sBid, std::move(list));
    hideLoading();
    if (!answer.isOk()) {
        sayRefusal(answer, QStringLiteral("分类设置失败"));
        co_return false;
    }
    if (const std::optional<SBook> book = answeredBook(answer))
        applyTypes(sBid, *book);
    showToast(translate(QStringLiteral("分类设置成功")));
    co_return true;
}

QCoro::Task<bool> ShareBookManager::setTags(QString sBid, QList<TagBean> tags)
{
    if (sBid.isEmpty()) {
        showToast(translate(QStringLiteral("数据错误")));
        co_return false;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TagBean &tag : tags)
        list.push_back(tag.toServerJson());
    showLoading();
    const ResponseBean answer = co_await ApisBook::updateParams(sBid, std::move(list));
    hideLoading();
    if (!answer.isOk()) {
        sayRefusal(answer, QStringLiteral("设置失败"));
        co_return false;
    }
    if (const std::optional<SBook> book = answeredBook(answer))
        applyTags(sBid, *book);
    co_return true;
}
