#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "common/gzip_text.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/type_converters.h"
#include "core/http/apis_book.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"

#include <QScopeGuard>
#include <QSet>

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
    const ResponseBean answer = co_await ApisBook::unlinkMember(sBid, HttpController::instance().uid());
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
