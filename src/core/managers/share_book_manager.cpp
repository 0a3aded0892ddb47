#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/apis_book.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"

#include <nlohmann/json.hpp>

#include <QHash>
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
    refuseSharedBookChange(QStringLiteral("delete of %1 bills").arg(bills.size()));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBill(BillBean bill)
{
    refuseSharedBookChange(QStringLiteral("delete of bill %1").arg(bill.rid.value_or(0)));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::queryBook(QString sBid)
{
    refuseSharedBookChange(QStringLiteral("query of %1").arg(sBid.isEmpty() ? QStringLiteral("-") : sBid));
    co_return false;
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
    if (member.userId && *member.userId > 0 && *member.userId == HttpController::instance().uid()) {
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
