#include "core/managers/export_controller.h"

#include "common/app_folders.h"
#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/private_files.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "core/managers/xlsx_library.h"
#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Ids of a comma-separated text, in order; a part that is not a number
// counts as 0 and so names nothing.
QList<qint64> idsOfText(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.append(part.trimmed().toLongLong());
    return ids;
}

QString kindText(int income)
{
    switch (income) {
    case BillKind::income:
        return QStringLiteral("收入");
    case BillKind::expense:
        return QStringLiteral("支出");
    case BillKind::transfer:
        return QStringLiteral("转账");
    default:
        return {};
    }
}

QString accountText(const std::optional<qint64> &cid)
{
    if (!cid)
        return {};
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(cid);
    return cash ? cash->name : QStringLiteral("?");
}

QStringList exportRow(const BillBean &bill, bool withTime)
{
    const BillTypeManager &types = BillTypeManager::instance();
    const BillTypeBean type = types.typeOfTid(*bill.tid);
    const bool isTopLevel = !type.fatherTid || *type.fatherTid < 1;
    const QDateTime time = bill.billTime.value_or(QDateTime::currentDateTime());

    QStringList tagNames;
    if (bill.tags && !bill.tags->isEmpty()) {
        for (const TagBean &tag : TagManager::instance().tagsOf(idsOfText(*bill.tags)))
            tagNames.append(QLatin1Char('#') + tag.name);
    }
    QStringList memberNames;
    if (bill.members && !bill.members->members.isEmpty()) {
        QList<qint64> mids;
        for (const BillMember &member : bill.members->members)
            mids.append(member.mid);
        for (const MemberBean &member : MemberManager::instance().membersOf(mids))
            memberNames.append(member.name);
    }
    const std::optional<BillBookBean> book = BookManager::instance().getBookFromDB(bill.bid.value_or(0));
    QString reimbursement;
    if (bill.canReimbursement.value_or(false))
        reimbursement
            = bill.extend2.value_or(QString()).isEmpty() ? QStringLiteral("待报销") : QStringLiteral("已报销");
    const double discount = bill.discount.value_or(0.0);

    return {
        time.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd")),
        kindText(bill.income),
        isTopLevel ? type.shortname() : types.typeOfTid(*type.fatherTid).shortname(),
        isTopLevel ? QString() : type.shortname(),
        NumExtension::formatCurrency(bill.income == BillKind::expense ? -*bill.amount : *bill.amount),
        book ? book->name : QString(),
        accountText(bill.cid),
        accountText(bill.toCid),
        bill.remark.value_or(QString()),
        bill.photos.value_or(QString()),
        reimbursement,
        discount > 0 ? NumExtension::formatCurrency(discount) : QString(),
        tagNames.join(QLatin1Char(',')),
        memberNames.join(QLatin1Char(',')),
    };
}

// Written under a name of its own in the same folder and renamed over the
// target, so a reader never sees half a workbook; the folder and the umask
// keep it the owner's. Every value goes in as a text cell, so that a remark
// such as "=1+1" stays the text it was and never runs as a formula.
void writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivatePath(folder))
        throw StateError(QStringLiteral("cannot create %1").arg(folder));
    const QString partPath
        = path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    writeTextWorkbook(partPath, QStringLiteral("Sheet1"), rows);
    QFile::setPermissions(partPath, privateFilePermissions());
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        throw StateError(QStringLiteral("cannot move the workbook into place"));
    }
}

} // namespace

ExportController &ExportController::instance()
{
    static ExportController controller;
    return controller;
}

ExportController::ExportController()
{
    reloadHistory();
    QObject::connect(&history_, &ObservableBase::changed, &history_, [this] { saveHistory(); });
}

void ExportController::reloadHistory()
{
    KeyValueStore &store = KeyValueStore::instance();
    QList<ImportBean> loaded;
    if (store.hasData(QString::fromLatin1(kHistoryKey))) {
        try {
            loaded = importHistoryFromJson(store.read(QString::fromLatin1(kHistoryKey)));
        } catch (const std::exception &error) {
            logError(QStringLiteral("import history unreadable, removed"), error);
            loaded.clear();
            store.remove(QString::fromLatin1(kHistoryKey));
        }
    }
    // Loading is no change: the stored value stays as it was read.
    const QSignalBlocker quiet(history_);
    history_.set(loaded);
}

void ExportController::clearHistory()
{
    history_.set({});
}

void ExportController::saveHistory() const
{
    Json list = Json::array();
    for (const ImportBean &entry : history_.get())
        list.push_back(entry.toJson());
    KeyValueStore::instance().write(QString::fromLatin1(kHistoryKey), std::move(list));
}

std::optional<QString> ExportController::exportToCSV(const std::optional<QDateTime> &begin, qint64 bid,
                                                     const std::optional<QDateTime> &end) const
{
    BillQuery query;
    query.where.bids = {bid};
    query.where.begin = begin;
    query.where.end = end;
    query.orderBy = SqlFragment("billTime ASC");
    const QList<BillBean> bills = BillController::instance().queryBills(query);

    const bool withTime = !showsBillTime_ || showsBillTime_();
    QList<QStringList> rows {QString::fromUtf8(kExportHeaders).split(QLatin1Char(','))};
    for (const BillBean &bill : bills) {
        if (bill.income == BillKind::loan || !bill.tid || !bill.amount)
            continue;
        rows.append(exportRow(bill, withTime));
    }

    const QString path = QDir(appTemporaryPath())
                             .filePath(QStringLiteral("pimo%1.xlsx")
                                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"))));
    try {
        writeWorkbook(path, rows);
    } catch (const std::exception &error) {
        logError(QStringLiteral("导出失败"), error);
        return std::nullopt;
    }
    return path;
}

