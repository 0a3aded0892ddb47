#include "core/controllers/cash_controller.h"

#include "common/action_sheet_dialog.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/optional_text.h"
#include "common/own_image_files.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_screens.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kOtherIncomeTid = 510;
constexpr qint64 kOtherExpenseTid = 511;

bool isZero(double value)
{
    return std::abs(value) < 1e-10;
}

// Unset and empty server ids both mean "none".
QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

QString okText()
{
    return translate(QStringLiteral("确定"));
}

QString cancelText()
{
    return translate(QStringLiteral("取消"));
}

void cancelled()
{
    showToast(translate(QStringLiteral("操作已取消")));
}

// Uploads a "file:" icon the editor returned; on success the icon becomes the
// stored address and our temporary copy goes. Only a picture this run made
// (picked or compressed) is read: a "file:" name from a stored or shared
// group is data and names no file to upload. False (after the toast) when
// the upload gave no address.
QCoro::Task<bool> uploadGroupIcon(CashGroupBean &group)
{
    const QString localPath = OwnImageFiles::ownPathOfReference(group.icon.value_or(QString()));
    QByteArray bytes;
    if (!localPath.isEmpty()) {
        QFile file(localPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    } else {
        logInfo(QStringLiteral("group icon names no picture of this edit; not uploaded"), QStringLiteral("cash"));
    }
    QString url;
    LoadingGuard loading;
    if (!bytes.isEmpty() && cashImageStore().uploadImage) {
        const QString tag = QStringLiteral("cashgroup");
        url = co_await cashImageStore().uploadImage(bytes, tag);
    }
    loading.hide();
    if (url.isEmpty()) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return false;
    }
    group.icon = url;
    OwnImageFiles::removeOwn(localPath);
    co_return true;
}

// Starts deleting a stored picture; nothing waits for it.
bool isIconUpload(const CashGroupBean &group)
{
    return group.icon && group.icon->startsWith(QStringLiteral("file:"));
}

// The entry "默认分组" stands for the accounts without a group; it is no
// group of the server.
QList<CashGroupBean> realGroups(const QList<CashGroupBean> &groups)
{
    QList<CashGroupBean> result;
    for (const CashGroupBean &group : groups) {
        if (group.cgid.value_or(0) > 0 || hasText(group.sCgid))
            result.append(group);
    }
    return result;
}

// The accounts of the shared book `sBid`, as its server knows them.
QList<CashBean> shareBookCashes(const QString &sBid)
{
    QList<CashBean> result;
    for (const CashBean &cash : CashManager::instance().cashes()) {
        if (textOf(cash.sBid) == sBid)
            result.append(cash);
    }
    return result;
}

// Replaces the account of the same server id; false when there is none.
bool replaceBySCid(QList<CashBean> &cashes, const CashBean &cash)
{
    if (!hasText(cash.sCid))
        return false;
    for (CashBean &candidate : cashes) {
        if (candidate.sCid == cash.sCid) {
            candidate = cash;
            return true;
        }
    }
    return false;
}

QCoro::Task<bool> askForDifferenceBill()
{
    // Named first: GCC 12 cannot keep string literals of a co_await
    // expression in the coroutine frame.
    const QString title = translate(QStringLiteral("余额变更"));
    const QString message = translate(QStringLiteral("检测到账户余额发生改变，是否生成对应的差额账单？"));
    const QString create = translate(QStringLiteral("生成"));
    const QString skip = translate(QStringLiteral("不生成"));
    const std::optional<bool> answer = co_await showConfirmDialog(title, message, create, skip);
    co_return answer == true;
}

} // namespace

CashController::CashController(std::optional<qint64> bookId)
    : bookId_(bookId)
{
}

BillBookBean CashController::book() const
{
    return BookManager::instance().bookOf(bookId_.get().value_or(0));
}

bool CashController::isShare() const
{
    return book().isShare();
}

bool CashController::isMulti() const
{
    return CashManager::instance().isMultiAssets();
}

std::optional<BillBookBean> CashController::shareBook() const
{
    const BillBookBean current = book();
    if (current.isShare())
        return current;
    return std::nullopt;
}

bool CashController::hasKnownGroup(const CashBean &cash) const
{
    const QList<CashGroupBean> &all = CashManager::instance().cashGroups();
    if (cash.isShare())
        return hasText(cash.sCgid) && std::any_of(all.cbegin(), all.cend(), [&](const CashGroupBean &group) {
                   return group.sCgid == cash.sCgid;
               });
    return cash.ctid > 0
        && std::any_of(all.cbegin(), all.cend(), [&](const CashGroupBean &group) { return group.cgid == cash.ctid; });
}

QList<CashGroupBean> CashController::groups() const
{
    const CashManager &manager = CashManager::instance();
    const BillBookBean current = book();
    const bool shared = current.isShare();
    const bool allBooks = bookId_.get() == qint64(0);
    QList<CashGroupBean> result;
    for (const CashGroupBean &group : manager.cashGroups()) {
        if (shared ? textOf(group.sBid) == textOf(current.sBid) : (allBooks || !hasText(group.sCgid)))
            result.append(group);
    }
    bool someWithoutGroup = false;
    for (const CashBean &cash : manager.cashes()) {
        if (shared ? textOf(cash.sBid) == textOf(current.sBid) && !hasText(cash.sCgid) : !hasKnownGroup(cash)) {
            someWithoutGroup = true;
            break;
        }
    }
    if (someWithoutGroup) {
        result.prepend(CashGroupBean::defaultGroup());
    }
    return result;
}

QList<CashBean> CashController::cashes() const
{
    const CashManager &manager = CashManager::instance();
    const BillBookBean current = book();
    QList<CashBean> result;
    if (current.isShare()) {
        for (const CashBean &cash : manager.cashes()) {
            if (textOf(cash.sBid) == textOf(current.sBid))
                result.append(cash);
        }
        return result;
    }
    if (bookId_.get() != qint64(0) && isMulti()) {
        for (const CashBean &cash : manager.cashes()) {
            if (cash.bid == bookId_.get())
                result.append(cash);
        }
        if (result.isEmpty()) {
            for (const CashBean &cash : manager.cashes()) {
                if (!cash.bid)
                    result.append(cash);
            }
        }
        return result;
    }
    return manager.cashes();
}

bool CashController::belongsTo(const CashBean &cash, const CashGroupBean &group) const
{
    if (!group.cgid)
        return isShare() ? !hasText(cash.sCgid) : !hasKnownGroup(cash);
    if (isShare())
        return hasText(group.sCgid) && cash.sCgid == group.sCgid;
    return cash.ctid == *group.cgid;
}

QList<CashBean> CashController::cashesOfGroup(const CashGroupBean &group) const
{
    QList<CashBean> result;
    for (const CashBean &cash : cashes()) {
        if (belongsTo(cash, group))
            result.append(cash);
    }
    return result;
}

QList<CashBean> CashController::availableCashesIncludeHidden() const
{
    QList<CashBean> result;
    for (const CashBean &cash : cashes()) {
        if (cash.state.value_or(0) != 1)
            result.append(cash);
    }
    return result;
}

bool CashController::hasHideCashes() const
{
    if (isShare())
        return false;
    const CashStatistics &statistics = CashManager::instance().statistics().get();
    return statistics.hasArchiveCash || statistics.hasHideCash;
}

QList<TagBean> CashController::tags() const
{
    const BillBookBean current = book();
    QList<TagBean> result;
    for (const TagBean &tag : TagManager::instance().tags()) {
        if (current.isShare() ? textOf(tag.sBid) == textOf(current.sBid) : !tag.isShare())
            result.append(tag);
    }
    return result;
}

double CashController::countedLimit(const CashBean &cash)
{
    return cash.isCredit ? cash.creditLimit.value_or(0.0) : 0.0;
}

double CashController::shownBalance(const CashBean &cash)
{
    return cash.amount - countedLimit(cash);
}

QCoro::Task<std::optional<CashGroupBean>> CashController::addGroup(QObject *context)
{
    if (!cashScreens().editGroup)
        co_return std::nullopt;
    const std::optional<BillBookBean> shared = shareBook();
    const std::optional<CashGroupBean> entered = co_await cashScreens().editGroup(context, std::nullopt, shared);
    if (!entered)
        co_return std::nullopt;
    QList<CashGroupBean> shown = groups();
    if (std::any_of(shown.cbegin(), shown.cend(),
                    [&](const CashGroupBean &group) { return group.name == entered->name; })) {
        showToast(translate(QStringLiteral("分组已存在")));
        co_return std::nullopt;
    }
    CashGroupBean group;
    group.name = entered->name;
    group.icon = entered->icon;
    qint64 highestSort = 0;
    for (const CashGroupBean &existing : shown)
        highestSort = std::max(highestSort, existing.sort.value_or(0));
    group.sort = highestSort + 1;
    if (isIconUpload(group) && !co_await uploadGroupIcon(group))
        co_return std::nullopt;

    if (!shared)
        co_return CashManager::instance().updateCashGroup(group);

    group.sCgid = randomId(10);
    group.sBid = shared->sBid;
    QList<CashGroupBean> sent = realGroups(shown);
    sent.append(group);
    if (!co_await shareBookCashCalls().setCashGroups(sent))
        co_return std::nullopt;
    for (const CashGroupBean &saved : CashManager::instance().cashGroups()) {
        if (saved.sCgid == group.sCgid)
            co_return saved;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CashBean>> CashController::addCash(std::optional<CashGroupBean> group, bool asPage,
                                                             QObject *context)
{
    std::optional<CashBean> start;
    const BillBookBean current = book();
    const std::optional<qint64> bid = bookId_.get();
    if (current.isShare() || bid.value_or(0) > 0) {
        if (!group && current.isShare()) {
            const QList<CashGroupBean> shown = groups();
            if (!shown.isEmpty())
                group = shown.first();
        }
        CashBean cash;
        cash.name = QString();
        cash.ctid = group ? group->cgid.value_or(0) : 0;
        cash.reckon = true;
        cash.excludeBudget = false;
        cash.amount = 0;
        cash.isCredit = false;
        if (current.isShare()) {
            cash.sCgid = group ? group->sCgid : std::nullopt;
            cash.bid = bid;
            cash.sBid = current.sBid;
        } else if (CashManager::instance().isLocalMultiAssets()) {
            cash.bid = bid;
        }
        start = cash;
    }
    if (!cashScreens().editCash)
        co_return std::nullopt;
    co_return co_await cashScreens().editCash(context, start, asPage && context != nullptr);
}

QCoro::Task<> CashController::openCash(QObject *context, CashBean cash)
{
    if (cashScreens().openCash)
        co_await cashScreens().openCash(context, cash);
}

QCoro::Task<> CashController::showCashAction(QObject *context, CashGroupBean group, CashBean cash)
{
    enum { viewDetails, moveToGroup };
    QList<ActionSheetItem> items;
    items.append({translate(QStringLiteral("查看详情")), viewDetails});
    items.append({translate(QStringLiteral("移至其他分组")), moveToGroup});
    const QString title = group.name + QStringLiteral(" · ") + cash.name;
    const std::optional<int> choice = co_await showActionSheetDialog(title, items);
    if (choice == viewDetails) {
        co_await openCash(context, cash);
        co_return;
    }
    if (choice != moveToGroup || !cashScreens().chooseGroup)
        co_return;
    const std::optional<BillBookBean> groupBook = BookManager::instance().bookOfSBid(group.sBid.value_or(QString()));
    const std::optional<CashGroupBean> chosen = co_await cashScreens().chooseGroup(context, group, groupBook);
    if (!chosen || chosen->cgid == group.cgid)
        co_return;
    if (cash.isShare()) {
        QList<CashBean> sent = shareBookCashes(*cash.sBid);
        auto found = std::find_if(sent.begin(), sent.end(), [&](const CashBean &candidate) {
            return hasText(cash.sCid) && candidate.sCid == cash.sCid;
        });
        if (found == sent.end()) {
            showToast(translate(QStringLiteral("移动账户失败")));
            co_return;
        }
        found->ctid = chosen->cgid.value_or(0);
        found->sCgid = chosen->sCgid;
        co_await shareBookCashCalls().setCashs(sent, QStringList());
        co_return;
    }
    cash.ctid = chosen->cgid.value_or(0);
    cash.sCgid = chosen->sCgid;
    CashManager::instance().updateCash(cash);
}

QCoro::Task<> CashController::showGroupAction(QObject *context, QList<CashGroupBean> groups, CashGroupBean group)
{
    if (group.cgid.value_or(0) == 0)
        co_return;
    enum { addAccount, edit, remove };
    QList<ActionSheetItem> items;
    items.append({translate(QStringLiteral("添加账户")), addAccount});
    items.append({translate(QStringLiteral("修改")), edit});
    items.append({translate(QStringLiteral("删除")), remove, true});
    const std::optional<int> choice = co_await showActionSheetDialog(group.name, items);
    if (choice == addAccount)
        co_await addCash(group, true, context);
    else if (choice == edit)
        co_await editGroup(context, groups, group);
    else if (choice == remove)
        co_await deleteGroup(context, groups, group);
}

QCoro::Task<> CashController::editGroup(QObject *context, QList<CashGroupBean> groups, CashGroupBean group)
{
    if (!cashScreens().editGroup)
        co_return;
    const std::optional<QString> oldIcon = group.icon;
    const std::optional<BillBookBean> shared = shareBook();
    const std::optional<CashGroupBean> entered = co_await cashScreens().editGroup(context, group, shared);
    if (!entered)
        co_return;
    CashGroupBean edited = group;
    edited.name = entered->name;
    edited.icon = entered->icon;
    if (isIconUpload(edited)) {
        const bool uploaded = co_await uploadGroupIcon(edited);
        if (!uploaded)
            co_return;
    }
    if (shared) {
        QList<CashGroupBean> sent = realGroups(groups);
        for (CashGroupBean &candidate : sent) {
            if (hasText(edited.sCgid) && candidate.sCgid == edited.sCgid)
                candidate = edited;
        }
        if (!co_await shareBookCashCalls().setCashGroups(sent))
            co_return;
    } else {
        CashManager::instance().updateCashGroup(edited);
    }
    if (hasText(oldIcon) && oldIcon != edited.icon)
        deleteCashImage(oldIcon);
}

QCoro::Task<> CashController::deleteGroup(QObject *context, QList<CashGroupBean> groups, CashGroupBean group)
{
    QList<CashBean> moved;
    if (!cashesOfGroup(group).isEmpty()) {
        QList<CashGroupBean> candidates;
        for (const CashGroupBean &candidate : groups) {
            if (textOf(candidate.sBid) == textOf(group.sBid) && candidate.cgid != group.cgid)
                candidates.append(candidate);
        }
        std::optional<CashGroupBean> target;
        if (cashScreens().moveGroupForDelete)
            target = co_await cashScreens().moveGroupForDelete(context, group, candidates);
        if (!target || (target->cgid && target->cgid == group.cgid)) {
            cancelled();
            co_return;
        }
        for (CashBean cash : cashes()) {
            if (!belongsTo(cash, group))
                continue;
            cash.ctid = target->cgid.value_or(0);
            cash.sCgid = target->sCgid;
            moved.append(cash);
        }
    }
    if (const std::optional<BillBookBean> shared = shareBook()) {
        QList<CashGroupBean> remaining;
        for (const CashGroupBean &candidate : realGroups(groups)) {
            if (!(hasText(group.sCgid) && candidate.sCgid == group.sCgid))
                remaining.append(candidate);
        }
        bool sent = false;
        if (!moved.isEmpty()) {
            QList<CashBean> accounts = shareBookCashes(textOf(shared->sBid));
            for (const CashBean &cash : moved)
                replaceBySCid(accounts, cash);
            sent = co_await shareBookCashCalls().setCashsAndGroups(accounts, remaining);
        } else {
            sent = co_await shareBookCashCalls().setCashGroups(remaining);
        }
        if (!sent)
            co_return;
    } else {
        // The accounts leave the group in the same transaction that deletes
        // it, so no account is left pointing at a group that is gone.
        const CashManager &manager = CashManager::instance();
        dbInstance().database().transaction([&] {
            if (!moved.isEmpty())
                manager.updateCashs(moved);
            manager.deleteCashGroup(group);
        });
    }
    deleteCashImage(group.icon);
}

void CashController::groupSort(QList<CashGroupBean> groups, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= groups.size() || to < 0 || to > groups.size())
        return;
    CashGroupBean moving = groups.takeAt(from);
    groups.insert(from < to ? to - 1 : to, moving);
    // "默认分组" holds a place in the order but is no stored group.
    QList<CashGroupBean> stored;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        groups[index].sort = index;
        if (groups[index].cgid.value_or(0) > 0)
            stored.append(groups[index]);
    }
    CashManager::instance().updateCashGroups(stored);
}

QCoro::Task<bool> CashController::saveExisting(CashBean cash)
{
    if (!cash.isShare()) {
        CashManager::instance().updateCash(cash);
        co_return true;
    }
    QList<CashBean> sent = shareBookCashes(*cash.sBid);
    if (!replaceBySCid(sent, cash))
        co_return false;
    if (!co_await shareBookCashCalls().setCashs(sent, QStringList()))
        co_return false;
    CashManager::instance().updateCash(cash);
    co_return true;
}

QCoro::Task<bool> CashController::setCash(CashBean edited, std::optional<CashBean> stored, CashBean *written)
{
    const std::optional<QString> oldIcon = stored ? stored->customIcon : std::nullopt;
    bool saved = false;
    if (!stored || !stored->cid) {
        if (const std::optional<BillBookBean> shared = shareBook()) {
            if (!hasText(edited.sCid))
                edited.sCid = randomId(21);
            QList<CashBean> sent = cashes();
            sent.append(edited);
            saved = co_await shareBookCashCalls().setCashs(sent, QStringList());
        } else {
            edited = CashManager::instance().updateCash(edited);
            saved = true;
        }
    } else {
        const CashManager &manager = CashManager::instance();
        const double billTotal = manager.billAmount(edited.cid);
        const double before = shownBalance(*stored) + billTotal;
        edited.lockLimit = stored->lockLimit;
        const double after = shownBalance(edited);
        const double difference = after - before;
        bool withBill = false;
        if (!isZero(difference))
            withBill = co_await askForDifferenceBill();
        edited.amount = countedLimit(edited) + after - billTotal - (withBill ? difference : 0.0);
        saved = co_await saveExisting(edited);
        // Only once the account is saved: a difference bill beside an
        // unchanged opening value would move the balance twice.
        if (saved && withBill)
            createAdjuestBill(edited, difference);
    }
    if (saved && hasText(oldIcon) && oldIcon != edited.customIcon)
        deleteCashImage(oldIcon);
    if (saved && written)
        *written = edited;
    co_return saved;
}

QCoro::Task<bool> CashController::updateAmount(CashBean cash, double balance)
{
    const double billTotal = CashManager::instance().billAmount(cash.cid);
    const double current = shownBalance(cash) + billTotal;
    if (isZero(balance - current))
        co_return true;
    if (co_await askForDifferenceBill()) {
        createAdjuestBill(cash, balance - current);
        co_return true;
    }
    cash.amount = countedLimit(cash) + balance - billTotal;
    co_return co_await saveExisting(cash);
}

void CashController::createAdjuestBill(const CashBean &cash, double difference) const
{
    BillBean bill;
    bill.income = difference > 0 ? BillKind::income : BillKind::expense;
    bill.tid = difference > 0 ? kOtherIncomeTid : kOtherExpenseTid;
    bill.amount = std::abs(difference);
    bill.cid = cash.cid;
    bill.bid = cash.bid.value_or(1);
    bill.sBid = cash.sBid;
    bill.remark = translate(QStringLiteral("账户余额变更"));
    const QDateTime now = Clock::now();
    bill.billTime = now;
    bill.createTime = now;
    bill.currencyCode = cash.currency;
    bill.payCode = cash.currency;
    if (cash.excludeBudget == true)
        bill.excludeBudget = true;
    BillController::instance().createOrUpdateBill(bill);
    if (cash.isShare())
        shareBookCashCalls().throttleSyncBill();
}

QCoro::Task<bool> CashController::deleteCash(QObject *context, CashBean cash)
{
    Q_UNUSED(context)
    const qint64 billCount = CashManager::instance().billCount(cash.cid);
    QStringList serverBillIds;
    if (billCount < 1) {
        const QString title = translate(QStringLiteral("删除"));
        const QString message = translate(QStringLiteral("确定要删除该账户吗？"));
        const std::optional<bool> answer = co_await showConfirmDialog(title, message, okText(), cancelText());
        if (answer != true) {
            cancelled();
            co_return false;
        }
    } else if (!cash.isShare()) {
        if (!cashScreens().moveCashBills)
            co_return false;
        const std::optional<bool> moved = co_await cashScreens().moveCashBills(cash);
        co_return moved.value_or(false);
    } else {
        enum { deleteBills, detachBills };
        QList<ActionSheetItem> items;
        items.append({translate(QStringLiteral("删除")), deleteBills, true});
        items.append({translate(QStringLiteral("设为无账户")), detachBills});
        const QString title = translate(QStringLiteral("如何处理该账户的账单?"));
        const std::optional<int> choice = co_await showActionSheetDialog(title, items);
        if (!choice)
            co_return false;
        const QString message = *choice == deleteBills
            ? QStringLiteral("确定要删除该账户下的所有账单吗？ 此操作不可撤销")
            : QStringLiteral("确定要将该账户下的所有账单设置为无账户吗？ 此操作不可撤销");
        const QString notice = translate(QStringLiteral("提示"));
        const std::optional<bool> answer
            = co_await showConfirmDialog(notice, translate(message), okText(), cancelText());
        if (answer != true) {
            cancelled();
            co_return false;
        }
        if (*choice == deleteBills && cash.cid) {
            for (const BillBean &bill : BillController::instance().cashBills(*cash.cid)) {
                if (hasText(bill.sRid))
                    serverBillIds.append(*bill.sRid);
            }
        }
    }

    if (cash.isShare()) {
        QList<CashBean> remaining;
        for (const CashBean &candidate : shareBookCashes(*cash.sBid)) {
            if (!(hasText(cash.sCid) && candidate.sCid == cash.sCid))
                remaining.append(candidate);
        }
        const ShareBookCashCalls calls = shareBookCashCalls();
        if (!co_await calls.setCashs(remaining, serverBillIds))
            co_return false;
        deleteCashImage(cash.customIcon);
        calls.throttleSyncBill();
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
        co_return true;
    }
    if (!CashManager::instance().deleteCash(cash)) {
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    deleteCashImage(cash.customIcon);
    co_return true;
}
