/*
 * Turns a selection of bills into a JSON package, uploads it compressed and shares the resulting
 * link. ExportController::shareBills drives the flow: it queries and filters the bills, has
 * billSharePackage build the JSON along with totals and time span, uploads the zipped text, then
 * gives the same package to billShareText for the message. The categories, tags and members that
 * the bills refer to by local id travel in the package too.
 */
#include "core/managers/bill_share_package.h"
#include "core/managers/export_controller.h"

#include "common/confirm_dialog.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/gzip_text.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/core_settings.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/apis.h"
#include "core/http/share_data_upload.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/pimo_share_util.h"

#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Counted after the unsupported bills are taken out: 1500 pass, 1501 are refused. The toast in
// shareBills spells the number inside its translated text, so the two have to change together.
constexpr qsizetype kShareBillLimit = 1500;

// Appends `id` once, keeping the order of first appearance.
void shareCollect(QList<qint64> &ids, qint64 id)
{
    if (!ids.contains(id))
        ids.append(id);
}

// Serves twice in shareBills: first to find out whether the selection needs filtering at all, then
// as part of that filter.
bool shareIsPlainKind(const BillBean &bill)
{
    return bill.income == BillKind::income || bill.income == BillKind::expense;
}

} // namespace

// Walks the bills once to total them, find their time span and note which ids they use, then looks
// those ids up in the managers. The id lists keep first-appearance order, so the same selection
// gives the same order of categories, tags and members.
BillSharePackage billSharePackage(const QList<BillBean> &bills, qint64 uid, const std::optional<QString> &nickname,
                                  const std::optional<QString> &avatar)
{
    BillSharePackage package;
    QList<qint64> typeIds;
    QList<qint64> tagIds;
    QList<qint64> memberIds;
    Json billList = Json::array();
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const BillBean &bill = bills.at(i);
        if (bill.tid)
            shareCollect(typeIds, *bill.tid);
        if (bill.tags && !bill.tags->isEmpty()) {
            // Tags are one text of comma-separated local ids: "3,7" on one bill and "7,9" on the
            // next collect 3, 7 and 9.
            for (const QString &piece : bill.tags->split(QLatin1Char(',')))
                shareCollect(tagIds, piece.trimmed().toLongLong());
        }
        // The payer is stored as text. Missing or empty text fails the parse, and a number of 0 or
        // less is not taken as a member id.
        bool payerOk = false;
        const qint64 payer = bill.payer.value_or(QString()).toLongLong(&payerOk);
        if (payerOk && payer > 0)
            shareCollect(memberIds, payer);
        if (bill.members) {
            for (const BillMember &member : bill.members->members)
                shareCollect(memberIds, member.mid);
        }
        // Bills of another kind add to neither total but still go into the bill list.
        const double amount = bill.realAmount();
        if (bill.income == BillKind::expense)
            package.expense += amount;
        else if (bill.income == BillKind::income)
            package.income += amount;
        if (i == 0 && bill.billTime) {
            package.earliest = bill.billTime;
            package.latest = bill.billTime;
        } else if (package.earliest && bill.billTime) {
            package.earliest = std::min(*package.earliest, *bill.billTime);
            package.latest = std::max(*package.latest, *bill.billTime);
        }
        billList.push_back(BillOperations::toShareJson(bill));
    }

    Json types = Json::array();
    // Holds the categories already handled, including parents pulled in for a child. With used ids
    // 12 and 13 under an unused parent 5, the first round writes 5 then 12, and the second finds 5
    // here and writes just 13.
    QSet<qint64> added;
    for (const qint64 tid : std::as_const(typeIds)) {
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(tid);
        if (!type || added.contains(tid))
            continue;
        const qint64 parentId = type->fatherTid.value_or(0);
        // A parent that some bill uses itself is in typeIds and gets its own turn, so it is passed
        // over here to avoid a second copy.
        if (parentId > 0 && !typeIds.contains(parentId) && !added.contains(parentId)) {
            added.insert(parentId);
            if (const std::optional<BillTypeBean> parent = BillTypeManager::instance().typeOf(parentId))
                types.push_back(TypeRecords::toShareJson(*parent));
        }
        added.insert(tid);
        types.push_back(TypeRecords::toShareJson(*type));
    }
    Json tags = Json::array();
    for (const qint64 tagId : std::as_const(tagIds)) {
        const std::optional<TagBean> tag = TagManager::instance().tagOf(tagId);
        // An id without a stored tag leaves a null entry in the list, whereas the loop below
        // leaves unknown members out.
        tags.push_back(tag ? tag->toServerJson() : Json());
    }
    Json members = Json::array();
    for (const qint64 mid : std::as_const(memberIds)) {
        if (const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid))
            members.push_back(MemberRecords::toShareJson(*member));
    }

    Json &json = package.json;
    // The ordered JSON type keeps insertion order, so the keys come out in the order they are
    // assigned from here on.
    json = Json::object();
    json["types"] = std::move(types);
    json["tags"] = std::move(tags);
    json["members"] = std::move(members);
    if (coreSettings().currencyEnable())
        json["currency"] = CashManager::instance().currencyUnit(coreSettings().baseCurrency().value_or(QStringLiteral("CNY"))).toStdString();
    json["bills"] = std::move(billList);
    Json user = Json::object();
    user["uid"] = uid;
    // An absent or empty nickname falls back to the prefix plus the id, so uid 42 becomes 用户42.
    user["nickname"] = (nickname && !nickname->isEmpty() ? *nickname : QStringLiteral("用户") + QString::number(uid)).toStdString();
    user["avatar"] = avatar ? Json(avatar->toStdString()) : Json();
    json["user"] = std::move(user);
    return package;
}

// Builds the text from up to three parts, the dates, the income and the expense, with the link on
// a line of its own. A part without content is left out, and with none left the link stands alone.
QString billShareText(const BillSharePackage &package, const QString &languageCode, const QString &url)
{
    QStringList parts;
    if (package.earliest && package.latest) {
        // Compared as local calendar dates, since one instant can fall on different days in
        // different time zones. 3 May to 20 May of one year gives just month and year; 30 April to
        // 2 May gives both full dates.
        const QDate first = package.earliest->toLocalTime().date();
        const QDate last = package.latest->toLocalTime().date();
        if (first == last)
            parts.append(formatDateSkeleton(first, QStringLiteral("yMMMd"), languageCode));
        else if (first.year() == last.year() && first.month() == last.month())
            parts.append(formatDateSkeleton(first, QStringLiteral("yMMM"), languageCode));
        else
            parts.append(formatDateSkeleton(first, QStringLiteral("yMMMd"), languageCode) + translate(QStringLiteral("至"))
                         + formatDateSkeleton(last, QStringLiteral("yMMMd"), languageCode));
    }
    if (package.income != 0.0)
        parts.append(translate(QStringLiteral("总收入")) + NumExtension::numCurrencyWithCode(package.income));
    if (package.expense != 0.0)
        parts.append(translate(QStringLiteral("总支出")) + NumExtension::numCurrencyWithCode(package.expense));
    if (parts.isEmpty())
        return url;
    return parts.join(QStringLiteral("，")) + QLatin1Char('\n') + url;
}

// Takes the ids by value, since the coroutine can outlive the caller's list once it suspends.
// Nothing is uploaded before the dialog, the empty check and the limit have been passed.
QCoro::Task<> ExportController::shareBills(QList<qint64> rids)
{
    if (rids.isEmpty())
        co_return;
    BillQuery query;
    query.where.rids = rids;
    QList<BillBean> bills = BillController::instance().queryBills(query);
    // A selection of plain income and expense bills goes on without filter or dialog. all_of is
    // also true for an empty result, which the check after this block catches.
    if (!std::all_of(bills.cbegin(), bills.cend(), shareIsPlainKind)) {
        bills.removeIf([](const BillBean &bill) {
            const qint64 tid = bill.tid.value_or(0);
            return !shareIsPlainKind(bill) || bill.isSubCombineBill() || tid == 505 || tid == 506 || tid == 507;
        });
        const std::optional<bool> confirmed = co_await showConfirmDialog(
            translate(QStringLiteral("温馨提醒")), translate(QStringLiteral("只支持分享支出和收入账单，其他账单会跳过，请悉知～")),
            translate(QStringLiteral("继续分享")), translate(QStringLiteral("取消")));
        // An empty answer also differs from true and so counts as a refusal.
        if (confirmed != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
    }
    if (bills.isEmpty()) {
        showToast(translate(QStringLiteral("没有可分享的账单")));
        co_return;
    }
    if (bills.size() > kShareBillLimit) {
        showToast(translate(QStringLiteral("分享账单不能超过1500笔")));
        co_return;
    }
    LoadingGuard loading;
    const qint64 uid = UserController::instance().uid();
    const std::optional<QString> nickname = shareServices_.nickname ? shareServices_.nickname() : std::nullopt;
    BillSharePackage package;
    QByteArray bytes;
    try {
        // Has to precede the packaging, which reads amounts and fields from these same beans.
        for (BillBean &bill : bills) {
            if (bill.extend1.value_or(QString()).size() > 0 || bill.extend2.value_or(QString()).size() > 0)
                bill.loadAll();
        }
        package = billSharePackage(bills, uid, nickname, shareServices_.avatar ? shareServices_.avatar() : std::nullopt);
        const QString zipped = zipString(QString::fromStdString(package.json.dump()));
        // An empty result counts as a failed compression; throwing leads it to the same log entry
        // and toast as other errors of this block.
        if (zipped.isEmpty())
            throw AppException(QStringLiteral("分享账单失败"));
        bytes = zipped.toUtf8();
    } catch (const std::exception &error) {
        logError(QStringLiteral("shareBills"), error);
        loading.hide();
        showToast(translate(QStringLiteral("分享账单失败")));
        co_return;
    }
    try {
        // The name goes into the page link and is needed again to delete the upload when sharing
        // is dismissed.
        const QString name = co_await Apis::uploadShareData(bytes);
        if (name.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("分享数据失败")));
            co_return;
        }
        loading.hide();
        const QString url = shareServices_.pageUrl ? shareServices_.pageUrl(name) : QString();
        ShareRequest request;
        request.texts = {billShareText(package, coreSettings().languageCode(), url)};
        request.subject = nickname.value_or(QString()) + translate(QStringLiteral("分享的账单"));
        // A share function set in shareServices_ takes precedence over the platform's own.
        const ShareResult result
            = shareServices_.share ? co_await shareServices_.share(request) : co_await PimoShareUtil::share(request);
        if (result.status == ShareStatus::dismissed) {
            // Nobody got the link: the package goes again.
            showToast(translate(QStringLiteral("操作已取消")));
            co_await Apis::deleteSharedBillFile(name);
        } else if (result.copiedToClipboard) {
            showToast(translate(QStringLiteral("已复制到剪贴板")));
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("shareBills"), error);
        loading.hide();
        showToast(translate(QStringLiteral("分享账单失败")));
    }
}
