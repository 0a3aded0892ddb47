/*
 * Stores bills that name each other, which takes several saves, since a bill has no id to be named
 * by until it is stored. One side is stored, the other is saved with that id, and the first is
 * then saved again. saveBill fills a missing type or amount in its own copy, so the caller's bean
 * stays without them.
 */
#include "support/bill_fixture.h"

#include "core/managers/bill_controller.h"
#include "core/managers/tag_manager.h"

#include <QStringList>

qint64 saveBill(BillBean bill)
{
    if (!bill.tid)
        bill.tid = 1;
    if (!bill.amount)
        bill.amount = 10.0;
    return *BillController::instance().createOrUpdateBill(bill, false).rid;
}

void saveLinked(BillBean &origin, BillBean &child, std::optional<QString> BillBean::*forward,
                std::optional<QString> BillBean::*back)
{
    if (!origin.rid)
        origin.rid = saveBill(origin);
    child.*back = QString::number(*origin.rid);
    child.rid = saveBill(child);
    origin.*forward = QString::number(*child.rid);
    origin.rid = saveBill(origin);
}

void saveCombined(BillBean &head, const QList<qint64> &parts)
{
    QStringList ids;
    for (const qint64 part : parts)
        ids.append(QString::number(part));
    head.combine = ids.join(QLatin1Char(','));
    head.rid = saveBill(head);
    for (const qint64 part : parts) {
        // The parts must already be stored, as the lookup is dereferenced at once. Head 7 with
        // parts 5 and 6 holds "5,6", and each part holds "7".
        BillBean stored = *BillController::instance().billOf(part);
        stored.combine = QString::number(*head.rid);
        saveBill(stored);
    }
}

void cacheTags(const QList<std::pair<qint64, QString>> &tags)
{
    QList<TagBean> cached;
    for (const auto &[id, name] : tags) {
        TagBean tag(name);
        tag.tagId = id;
        cached.append(tag);
    }
    TagManager::instance().setTags(cached);
}

CashBean accountInBook(qint64 cid, qint64 bid)
{
    CashBean cash;
    cash.cid = cid;
    cash.bid = bid;
    cash.name = QStringLiteral("账户%1").arg(cid);
    return cash;
}
