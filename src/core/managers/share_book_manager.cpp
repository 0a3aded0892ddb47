#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/http_controller.h"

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
