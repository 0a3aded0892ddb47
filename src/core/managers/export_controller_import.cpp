// Importing the bill files of this and other applications, as the
// spreadsheet-parsing service reads them.
#include "core/managers/export_controller.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/import_bill_bean.h"
#include "core/beans/import_value_rules.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_link_beans.h"
#include "core/db/daos/bill_member_rel_dao.h"
#include "core/db/daos/bill_tag_rel_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// The system's transfer type.
constexpr qint64 kTransferTid = 497;

// Names in the order first met, each once.
class OrderedNames
{
public:
    // The set answers whether a name is known, the list keeps the order, and both grow together.
    // Adding "a", "b", "a" leaves the names a and b.
    void add(const QString &name)
    {
        if (!seen_.contains(name)) {
            seen_.insert(name);
            names_.append(name);
        }
    }
    void removeIf(const std::function<bool(const QString &)> &drop)
    {
        names_.removeIf(drop);
        // The set is rebuilt from what is left, so a dropped name no longer counts as seen and a
        // later add would take it again.
        seen_ = QSet<QString>(names_.cbegin(), names_.cend());
    }
    const QStringList &names() const { return names_; }
    bool isEmpty() const { return names_.isEmpty(); }
    qsizetype size() const { return names_.size(); }

private:
    QStringList names_;
    QSet<QString> seen_;
};

// The id of the first record of each name.
template<class Record, class IdOf>
QHash<QString, qint64> firstIdByName(const QList<Record> &records, IdOf idOf,
                                     const std::function<bool(const Record &)> &counts = nullptr)
{
    QHash<QString, qint64> ids;
    for (const Record &record : records) {
        // The first record wins: two records of one name with the ids 3 and 8 give 3. Without a
        // filter every record counts.
        if ((!counts || counts(record)) && !ids.contains(record.name))
            ids.insert(record.name, idOf(record));
    }
    return ids;
}

QHash<QString, qint64> cashIdsByName()
{
    // A record without an id maps to 0 rather than being left out, so its name still counts as
    // known.
    return firstIdByName(CashManager::instance().cashes(), [](const CashBean &cash) { return cash.cid.value_or(0); });
}

// Imported tags are linked to tags only: a tag group of the same name is no
// tag a bill can carry, which is also why such a name is created anew.
bool isTag(const TagBean &tag)
{
    return tag.father.has_value();
}

QHash<QString, qint64> tagIdsByName()
{
    // The record type is spelled out because it cannot be deduced from a plain function given
    // where a std::function is expected.
    return firstIdByName<TagBean>(
        TagManager::instance().tags(), [](const TagBean &tag) { return tag.tagId.value_or(0); }, isTag);
}

QHash<QString, qint64> memberIdsByName()
{
    return firstIdByName(MemberManager::instance().members(),
                         [](const MemberBean &member) { return member.mid.value_or(0); });
}

// The names in the rows that no local record bears, by kind and in file order. importParsedRows
// creates records from them and later takes its report's counts from them.
struct NewNames
{
    OrderedNames cashes;
    OrderedNames tags;
    OrderedNames members;
};

// Accounts are compared while the rows are read, tags and members only afterwards, once for each
// distinct name instead of once for each row.
NewNames collectNewNames(const QList<ImportBillBean> &rows)
{
    const QHash<QString, qint64> cashes = cashIdsByName();
    NewNames found;
    for (const ImportBillBean &row : rows) {
        for (const std::optional<QString> &name : {row.cash1, row.cash2}) {
            // A name of blanks only is not empty yet, so it passes this test and goes in as an
            // empty string after trimming; the removeIf after the loop takes it out again.
            if (name && !name->isEmpty() && !cashes.contains(name->trimmed()))
                found.cashes.add(name->trimmed());
        }
        for (const QString &tag : row.tags)
            found.tags.add(tag);
        for (const QString &member : row.members)
            found.members.add(member);
    }
    found.cashes.removeIf([](const QString &name) { return name.isEmpty(); });
    const QHash<QString, qint64> members = memberIdsByName();
    found.members.removeIf([&](const QString &name) { return members.contains(name); });
    const QHash<QString, qint64> tags = tagIdsByName();
    found.tags.removeIf([&](const QString &name) { return tags.contains(name); });
    return found;
}

// Fills in a proposal and stores nothing. importParsedRows offers these to the user and reads the
// accounts again to learn which were really added.
CashBean newCash(const QString &name)
{
    CashBean cash;
    cash.name = name;
    cash.ctid = 1;
    cash.amount = 0.0;
    cash.isCredit = false;
    cash.reckon = true;
    cash.excludeBudget = false;
    return cash;
}

// What buildBills made of the rows, with the counts the final report needs.
struct BuiltBills
{
    QList<BillBean> bills;
    // Counts only rows that name a shared book. Rows dropped for a missing category or an unusable
    // transfer are not counted anywhere.
    int skippedShared = 0;
    int createdTypes = 0;
};

// Looks for the book's name inside the text, not for an equal one: the text "Travel 2" finds a
// book called "Travel". When several names fit, the first in the manager's order wins.
std::optional<BillBookBean> bookNamedIn(const QString &text)
{
    for (const BillBookBean &book : BookManager::instance().books()) {
        // Every string contains the empty string, so a book without a name would otherwise match
        // every row.
        if (!book.name.isEmpty() && text.contains(book.name))
            return book;
    }
    return std::nullopt;
}

// Whether a row that can be booked names a local book of its own; rows of
// no book go where the user chooses when none does.
bool anyRowNamesABook(const QList<ImportBillBean> &rows)
{
    for (const ImportBillBean &row : rows) {
        // A row without a category has no say in whether the user is asked for a book, unless it
        // is a transfer, which needs none.
        if (row.income != BillKind::transfer && row.type.isEmpty())
            continue;
        const QString bookText = row.book.value_or(QString()).trimmed();
        if (bookText.isEmpty())
            continue;
        // A row of a shared book does not settle the question either, because buildBills leaves
        // such rows out.
        const std::optional<BillBookBean> book = bookNamedIn(bookText);
        if (!book || !book->isShare())
            return true;
    }
    return false;
}

// Works in two passes: the first gathers each distinct category once and has them found or made
// together, the second turns rows into bills. New accounts, tags and members must be in their
// managers beforehand, since a name not found there is simply left off the bill. It must run
// inside the import's transaction because categories may be created here.
BuiltBills buildBills(const QList<ImportBillBean> &rows)
{
    const QHash<QString, qint64> cashes = cashIdsByName();
    const QHash<QString, qint64> tags = tagIdsByName();
    const QHash<QString, qint64> members = memberIdsByName();
    // The separator character keeps the three parts apart, so "ab" with "c" differs from "a" with
    // "bc". The "=" tells an empty subcategory, which gives "=", from an absent one, which gives
    // nothing.
    const auto keyOf = [](const ImportBillBean &row) {
        // The arguments are filled in by one call, so a "%1" inside a category's name is not taken
        // for a placeholder.
        return QStringLiteral("%1\x1f%2\x1f%3")
            .arg(row.type, row.subtype ? QLatin1Char('=') + *row.subtype : QString(), QString::number(row.income));
    };
    // Every category of the file found or made at once: one lookup table and
    // one batch insert, whatever the number of new categories. A transfer
    // books on the system's transfer type: a category named after its row
    // would be created (and reported) for nothing.
    QHash<QString, qint64> tidOf;
    QList<BillTypeManager::TypeRequest> requests;
    QStringList requestKeys;
    for (const ImportBillBean &row : rows) {
        if (row.income == BillKind::transfer)
            continue;
        const QString key = keyOf(row);
        if (tidOf.contains(key))
            continue;
        // The 0 marks the category as requested, so a second row of the same category adds no
        // second request. It is replaced by the real id below.
        tidOf.insert(key, 0);
        requests.append({row.type, row.subtype, row.income});
        requestKeys.append(key);
    }
    BuiltBills built;
    // Answers are matched to requests by position alone: the type at index 2 belongs to the key at
    // index 2 of requestKeys. Both lists must therefore grow together in the loop above.
    const auto [found, created] = BillTypeManager::instance().createTypesIfNeed(requests);
    built.createdTypes = created;
    for (qsizetype index = 0; index < found.size(); ++index)
        tidOf.insert(requestKeys.at(index), found.at(index).tid.value_or(0));

    for (const ImportBillBean &row : rows) {
        const bool isTransfer = row.income == BillKind::transfer;
        const qint64 tid = isTransfer ? kTransferTid : tidOf.value(keyOf(row), 0);
        // Zero stands for a category without an id; such a row is dropped before its book is
        // looked at, so it never counts as a shared one.
        if (tid == 0)
            continue;
        const QString bookText = row.book.value_or(QString()).trimmed();
        const std::optional<BillBookBean> book = bookText.isEmpty() ? std::nullopt : bookNamedIn(bookText);
        if (book && book->isShare()) {
            ++built.skippedShared;
            continue;
        }
        const std::optional<qint64> cid
            = row.cash1 && cashes.contains(*row.cash1) ? std::optional(cashes.value(*row.cash1)) : std::nullopt;
        const std::optional<qint64> toCid
            = row.cash2 && cashes.contains(*row.cash2) ? std::optional(cashes.value(*row.cash2)) : std::nullopt;
        // A transfer needs two known and different accounts: one from account 5 to account 5 is
        // dropped, as is one with an unknown side. Other rows are kept even when no account was
        // found.
        if (isTransfer && (!cid || !toCid || *cid == *toCid))
            continue;

        BillBean bill;
        bill.billTime = row.date.toLocalTime();
        bill.tid = tid;
        bill.income = static_cast<int>(row.income);
        // Book 1 takes the rows for which no book was found. importParsedRows may still replace it
        // with the book the user chose.
        bill.bid = book ? book->bid.value_or(1) : 1;
        bill.amount = row.amount;
        bill.cid = cid;
        bill.toCid = toCid;
        bill.remark = row.remark;
        bill.photos = row.photo;
        // The bill carries its tags as ids joined by commas, such as "3,7", and insertWithLinks
        // splits that text again to write the links. A name without a known tag is passed over.
        if (!row.tags.isEmpty()) {
            QStringList ids;
            for (const QString &name : row.tags) {
                if (tags.contains(name))
                    ids.append(QString::number(tags.value(name)));
            }
            bill.tags = ids.join(QLatin1Char(','));
        }
        QList<qint64> mids;
        for (const QString &name : row.members) {
            if (members.contains(name))
                mids.append(members.value(name));
        }
        // The row's whole amount goes along with the member ids; the amount held for each member
        // afterwards is what insertWithLinks writes into the member links.
        if (!mids.isEmpty())
            bill.members = BillMembers::fromMembers(mids, row.amount);
        built.bills.append(std::move(bill));
    }
    return built;
}

// Bills and their tag and member links go in together: bills whose links
// failed would stay without a history entry to find them by.
QList<qint64> insertWithLinks(QList<BillBean> &bills)
{
    QList<qint64> rids;
    // importParsedRows calls this inside its own transaction, so this one is nested in it.
    DB::instance().sql().transaction([&] {
        rids = BillController::instance().insertBills(bills, false);
        if (rids.size() != bills.size())
            return;
        QList<BillTagRelBean> tagLinks;
        QList<BillMemberRel> memberLinks;
        for (qsizetype index = 0; index < bills.size(); ++index) {
            BillBean &bill = bills[index];
            // The id at an index belongs to the bill at the same index. It is also written into
            // the caller's list, which is why the bills come by reference.
            bill.rid = rids.at(index);
            // Missing and empty tag texts both yield no parts and so no links, while "3,7" yields
            // one link to tag 3 and one to tag 7.
            for (const QString &part : bill.tags.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool isNumber = false;
                const qint64 tagId = part.toLongLong(&isNumber);
                if (isNumber)
                    tagLinks.append(BillTagRelBean {rids.at(index), tagId});
            }
            if (bill.members) {
                for (const BillMember &member : bill.members->members)
                    memberLinks.append(BillMemberRel {rids.at(index), member.mid, member.amount});
            }
        }
        if (!tagLinks.isEmpty())
            dbInstance().dao<BillTagRelDao>().insertsFn(tagLinks);
        if (!memberLinks.isEmpty())
            dbInstance().dao<BillMemberRelDao>().insertsFn(memberLinks);
    });
    return rids;
}

// Starts with the line break, so the result can be appended to a message directly. The words on
// both sides are translated apart from each other, with the number between them.
QString reportLine(const QString &before, qsizetype count, const QString &after)
{
    return QLatin1Char('\n') + translate(before) + QString::number(count) + translate(after);
}

// The texts are taken by value because a coroutine may still need them after the caller's
// temporaries are gone. The presenter is only referred to, so callers must keep it alive until the
// task ends; those here await it at once.
QCoro::Task<> tipOrLog(const BillImportPresenter &presenter, QString title, QString message)
{
    if (presenter.tip) {
        co_await presenter.tip(title, message);
        co_return;
    }
    logInfo(title + QStringLiteral(": ") + message, QStringLiteral("import"));
}

} // namespace

// Each pair holds the title for the user and the value for the parsing service. importFromFile
// maps the chosen index back to this list, so titles and values must stay in the same order.
QList<std::pair<QString, QString>> ExportController::importSources()
{
    return {{QStringLiteral("栗朵记账"), QStringLiteral("pimo")},
            {QStringLiteral("微信"), QStringLiteral("wechat")},
            {QStringLiteral("支付宝（仅支持App导出的文件）"), QStringLiteral("alipay")},
            {QStringLiteral("其他记账App"), QStringLiteral("other")}};
}

// Puts every question to the user first: refused rows, missing accounts, then the book. Only after
// that do tags, members, categories, bills and links get written in one transaction, followed by
// the history and the report. Returns the number of bills inserted, or 0 when the user declines to
// go on without the refused rows. Throws when nothing can be imported, and passes on whatever made
// the transaction fail.
QCoro::Task<qsizetype> ExportController::importParsedRows(QString file, QList<ImportBillBean> rows,
                                                          BillImportPresenter presenter)
{
    if (rows.isEmpty())
        throw AppException(QStringLiteral("没有可导入的账单"));
    // Values no page could show are refused by row before anything is
    // written; the rest go in only when the user agrees.
    const QList<ImportValueRules::RefusedRow> refused = ImportValueRules::refusedRows(rows);
    if (!refused.isEmpty()) {
        // The log gets every refused row, while the dialog below names ten at most.
        for (const ImportValueRules::RefusedRow &row : refused)
            logInfo(ImportValueRules::describe(row), QStringLiteral("import"));
        if (refused.size() == rows.size())
            throw AppException(QStringLiteral("没有可导入的账单"));
        constexpr qsizetype kNamedRows = 10;
        QString message = translate(QStringLiteral("以下账单无法导入："));
        for (qsizetype index = 0; index < std::min(refused.size(), kNamedRows); ++index)
            message += QLatin1Char('\n') + ImportValueRules::describe(refused.at(index));
        // With 13 refused rows the message describes ten and ends with a line for the other 3.
        if (refused.size() > kNamedRows)
            message += QLatin1Char('\n') + translate(QStringLiteral("等%1条")).arg(refused.size() - kNamedRows);
        // With nobody to ask, the import stops instead of quietly leaving rows out.
        if (!presenter.confirm)
            throw AppException(message);
        hideLoading();
        message += QLatin1Char('\n')
            + translate(QStringLiteral("是否导入其余%1条账单？")).arg(rows.size() - refused.size());
        if (!co_await presenter.confirm(translate(QStringLiteral("提示")), message))
            co_return 0;
        QList<ImportBillBean> kept;
        kept.reserve(rows.size() - refused.size());
        for (const ImportBillBean &row : rows) {
            if (!ImportValueRules::refusalOf(row))
                kept.append(row);
        }
        // From here on only accepted rows remain, so a name that occurs solely in a refused row
        // creates nothing.
        rows = std::move(kept);
    }

    // Taken once, before anything is created: afterwards the same names would be known and the
    // report would have nothing to count.
    const NewNames names = collectNewNames(rows);
    qsizetype createdCashes = 0;
    if (!names.cashes.isEmpty()) {
        QList<CashBean> offered;
        for (const QString &name : names.cashes.names())
            offered.append(newCash(name));
        hideLoading();
        if (presenter.createCashes)
            co_await presenter.createCashes(offered);
        co_await CashManager::instance().reload();
        // Only what the user added: names left out of the sheet are no
        // new accounts.
        const QHash<QString, qint64> cashes = cashIdsByName();
        // Of three accounts offered with one left out by the user, two are found again and
        // counted.
        createdCashes = std::count_if(names.cashes.names().cbegin(), names.cashes.names().cend(),
                                      [&](const QString &name) { return cashes.contains(name); });
    }
    // Asked before anything is written: the book of rows that name none.
    std::optional<qint64> chosenBid;
    // With a single book, or with no way to ask, chosenBid stays empty and the bills keep the book
    // buildBills gave them.
    if (!anyRowNamesABook(rows) && BookManager::instance().books().size() > 1 && presenter.chooseBook) {
        hideLoading();
        chosenBid = co_await presenter.chooseBook();
        // Closing the question does not cancel the import: the bills then go into book 1.
        if (!chosenBid)
            chosenBid = 1;
    }

    // The tags, members and categories the file names go in with its bills
    // and their links, or nothing does: an interrupted import leaves no
    // names that no bill uses.
    BuiltBills built;
    // Declared outside the transaction together with the built bills, because the report reads
    // both after the commit.
    QList<qint64> rids;
    // A pending entry of an import killed before it reached the history
    // goes there before this import writes its own.
    recoverPendingHistory();
    try {
        DB::instance().sql().transaction([&] {
            // Tags and members come before buildBills, which takes their ids by name from the
            // managers.
            if (!names.tags.isEmpty()) {
                QList<TagBean> tags;
                for (const QString &name : names.tags.names()) {
                    TagBean tag;
                    tag.name = name;
                    tag.type = 1;
                    // isTag goes by whether a father is set, not by its value. Without this 0 the
                    // new entry would count as a group and buildBills would not find it for the
                    // bills.
                    tag.father = 0;
                    tags.append(tag);
                }
                TagManager::instance().updateTags(tags);
            }
            if (!names.members.isEmpty()) {
                QList<MemberBean> members;
                for (const QString &name : names.members.names()) {
                    MemberBean member;
                    member.name = name;
                    members.append(member);
                }
                MemberManager::instance().updateMembers(members);
                // buildBills reads the members from the manager, so the new ones and their ids
                // have to be there by now.
                MemberManager::instance().reload();
            }
            built = buildBills(rows);
            // Throwing here also undoes the tags, members and categories made just before. The
            // message depends on whether shared books were among the reasons.
            if (built.bills.isEmpty())
                throw AppException(built.skippedShared == 0 ? QStringLiteral("没有可导入的账单")
                                                            : QStringLiteral("共享账本不支持导入账单"));
            // Replacing the book of every bill loses nothing, since the user is asked only when no
            // row settled on a book.
            if (chosenBid) {
                for (BillBean &bill : built.bills)
                    bill.bid = *chosenBid;
            }
            rids = insertWithLinks(built.bills);
            // The history entry commits with the bills; it reaches the
            // history (a file of its own) once that is saved.
            QStringList ridTexts;
            for (const qint64 rid : rids)
                ridTexts.append(QString::number(rid));
            // The entry is named after the file without its last suffix: "bills.may.xlsx" becomes
            // "bills.may". It lists the ids of the inserted bills, such as "41,42,43".
            const ImportBean entry {QFileInfo(file).completeBaseName(), QDateTime::currentDateTime(),
                                    built.bills.size(), ridTexts.join(QLatin1Char(','))};
            // A single key holds a single entry, and writing replaces the one before. That is why
            // a pending entry has to be moved out ahead of the transaction.
            DB::instance().sql().execute(
                QStringLiteral("INSERT INTO app_kv (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                {QString::fromLatin1(kPendingHistoryKey), QString::fromStdString(entry.toJson().dump())});
        });
    } catch (...) {
        // The caches saw the rolled-back rows: they read the table again.
        TagManager::instance().reload();
        MemberManager::instance().reload();
        BillTypeManager::instance().reload();
        // The same exception goes on to the caller; importFromFile turns it into the message for
        // the user.
        throw;
    }
    // An entry left behind by a process killed earlier goes first, then
    // this one, out of the database once the history file holds it.
    recoverPendingHistory();

    hideLoading();
    QString message
        = translate(QStringLiteral("已导入")) + QString::number(rids.size()) + translate(QStringLiteral("条账单"));
    if (built.skippedShared > 0)
        message += reportLine(QStringLiteral("跳过"), built.skippedShared, QStringLiteral("条共享账本的账单导入"));
    if (built.createdTypes > 0)
        message += reportLine(QStringLiteral("已创建"), built.createdTypes,
                              QStringLiteral("个新分类（可通过分类管理可修改图标或名字）"));
    if (createdCashes > 0)
        message += reportLine(QStringLiteral("已创建"), createdCashes,
                              QStringLiteral("个新账户（可通过资产管理修改图标等设置）"));
    // Members and tags are created without asking, so the number of new names is the number
    // created. Accounts need createdCashes instead, because the user may have left some out.
    if (!names.members.isEmpty())
        message += reportLine(QStringLiteral("已创建"), names.members.size(),
                              QStringLiteral("个新成员（可通过成员管理设置）"));
    if (!names.tags.isEmpty())
        message += reportLine(QStringLiteral("已创建"), names.tags.size(),
                              QStringLiteral("个新标签（可通过标签管理设置）"));
    if (presenter.back)
        presenter.back();
    co_await tipOrLog(presenter, translate(QStringLiteral("导入成功")), message);
    co_return rids.size();
}

// Asks where the file comes from, has it parsed, and passes the rows to importParsedRows.
// Exceptions derived from std::exception, and AppException, end here as a message or a log entry,
// so the caller learns of no failure.
QCoro::Task<> ExportController::importFromFile(QString file, BillImportPresenter presenter)
{
    // The coroutine is suspended while it waits for the user or the network, and a second call may
    // come in meanwhile; it returns without doing anything.
    if (importing_)
        co_return;
    importing_ = true;
    // The destructor clears the flag on every way out, early returns and exceptions included.
    // Without it one cancelled import would block all later ones.
    struct ClearsBusy
    {
        bool &busy;
        ~ClearsBusy() { busy = false; }
    } clearsBusy {importing_};

    std::optional<QString> source;
    if (presenter.chooseSource) {
        const QList<std::pair<QString, QString>> sources = importSources();
        QStringList titles;
        for (const auto &[title, value] : sources)
            titles.append(translate(title));
        const std::optional<int> chosen
            = co_await presenter.chooseSource(translate(QStringLiteral("文件从哪里导出的？")), titles);
        // An index outside the list is treated like a cancelled choice: with four sources only 0
        // to 3 are taken.
        if (!chosen || *chosen < 0 || *chosen >= sources.size()) {
            co_await tipOrLog(presenter, translate(QStringLiteral("提示")),
                              translate(QStringLiteral("操作已取消，请选择文件导出来源")));
            co_return;
        }
        source = sources.at(*chosen).second;
    }

    // Created after the question about the source, so no loading indicator is up while the user
    // chooses.
    LoadingGuard loading;
    // A co_await is not allowed inside a catch block. The handlers therefore only fill in these
    // texts, and the failure is shown after the try.
    QString failureTitle;
    QString failureMessage;
    try {
        // Without a way to choose, source is still empty here and the service gets no hint about
        // the file's origin.
        const QList<ImportBillBean> rows = co_await Apis::excelParse(file, source);
        co_await importParsedRows(file, rows, presenter);
    } catch (const AppException &error) {
        failureTitle = translate(QStringLiteral("导入失败"));
        failureMessage = translate(error.message());
    } catch (const std::exception &error) {
        logError(QStringLiteral("importFromFile"), error);
        failureTitle = translate(QStringLiteral("导入出错"));
        failureMessage = errorText(error);
    }
    // No title means no exception: the import went through or the user declined it.
    if (failureTitle.isEmpty())
        co_return;
    // The guard is still in scope while the failure dialog is awaited, so the indicator is taken
    // down by hand first.
    loading.hide();
    if (presenter.failure)
        co_await presenter.failure(failureTitle, failureMessage);
    else
        logInfo(failureTitle + QStringLiteral(": ") + failureMessage, QStringLiteral("import"));
}
