#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class SqlFragment;

// One project with the figures its bills give it.
struct ReimburseGroup
{
    CommonGroupBean bean;
    // Bills that are neither money-back bills nor parts of a combined payment.
    int count = 0;
    // Money-back bills (507) of the project.
    double reimbursed = 0.0;
    // Every other bill of the project.
    double total = 0.0;
    // The account of the project's first bill.
    std::optional<qint64> cid;

    ReimburseGroup copy() const;
    // Positive: a surplus; negative: money still outstanding.
    double balance() const { return reimbursed - total; }
};

// One month of the reimbursement lists. A month not read to its end
// (`loaded` false) holds its figures and count from the grouped statement
// and, read by page, its first bills in list order (none before its first
// page): every listed bill up to the last one held, none after it.
struct ReimburseBillMonthStats
{
    QDateTime month;
    double reimbursed = 0.0;
    double total = 0.0;
    QList<BillBean> bills;
    int count = 0;
    bool loaded = true;

    int billCount() const { return loaded ? int(bills.size()) : count; }
};

// The money-back amount each bill gets, in the bill's own currency, in the
// order the spreading rule produced them.
using ReimburseShareMap = QList<std::pair<qint64, double>>;

// What one tab lists: its projects, its bills (newest first, combined parts
// left out) and whether anything archived exists.
struct ReimburseTabContent
{
    QList<ReimburseGroup> groups;
    QList<BillBean> bills;
    bool hasArchived = false;
    // What hasArchived was made of, so that a refresh of a few bills can
    // work it out again: an archived project, and the listed bills' query
    // found among the archived ones.
    bool archivedGroup = false;
    QSet<qint64> archivedBills;
};

// The reimbursement lists' operations that need no page state.
class ReimburseController
{
public:
    // Tabs of the reimbursement pages.
    enum Tab { pending = 0, reimbursedTab = 1, archived = 2 };

    // The stored archive list ("3,7"): every piece as an integer, a piece that
    // is not one reads as 0 and so archives no bill.
    static QList<qint64> parseArchivedIds(const std::optional<QString> &stored);
    static QString archivedIdsText(const QList<qint64> &ids);

    // The bill condition of a pending or reimbursed tab.
    static SqlFragment tabCondition(int tab, bool keepUnReimbursed);
    // Whether a project is listed on `tab`, by its figures.
    static bool groupOnTab(const ReimburseGroup &group, int tab, bool keepUnReimbursed);

    // The accounts a book filter keeps when accounts are kept per book; none
    // for no filter (bookId 0, or accounts not kept per book).
    static std::optional<QList<qint64>> accountFilter(std::optional<qint64> bookId);
    // The projects and bills of `tab` for the book filter, as a refresh
    // builds them.
    static ReimburseTabContent loadTab(int tab, std::optional<qint64> bookId, bool keepUnReimbursed,
                                       const QList<qint64> &archivedIds);
    // The two halves of loadTab. The bills can be limited to `only`: the
    // same query over just those bills, for a refresh of the bills a write
    // named (an empty set reads nothing).
    static void loadTabGroups(ReimburseTabContent &content, int tab, std::optional<qint64> bookId,
                              bool keepUnReimbursed, const std::optional<QList<qint64>> &cids);
    static void loadTabBills(ReimburseTabContent &content, int tab, std::optional<qint64> bookId, bool keepUnReimbursed,
                             const QList<qint64> &archivedIds, const std::optional<QList<qint64>> &cids,
                             const QSet<qint64> *only = nullptr);

    // The months of a pending or reimbursed tab, newest first, each with the
    // figures and count its bills give it but without them (not `loaded`):
    // one statement grouped by month over the plain bills, the few combined
    // payments and bills without a time read whole. Also finds whether an
    // archived bill matches (content.archivedBills, hasArchived).
    // With `only`, the figures of those months alone (each a range of the
    // index; the archived bills are not looked for).
    static QList<ReimburseBillMonthStats> loadTabMonths(ReimburseTabContent &content, int tab,
                                                        std::optional<qint64> bookId, bool keepUnReimbursed,
                                                        const QList<qint64> &archivedIds,
                                                        const std::optional<QList<qint64>> &cids,
                                                        const QSet<QDateTime> *only = nullptr);
    // The listed bills of one month of the tab, in list order (archived ones
    // left out).
    static QList<BillBean> loadMonthBills(const QDateTime &month, int tab, std::optional<qint64> bookId,
                                          bool keepUnReimbursed, const QList<qint64> &archivedIds,
                                          const std::optional<QList<qint64>> &cids);
    // Gives `month` its bills and sums its figures from them.
    static void fillMonth(ReimburseBillMonthStats &month, QList<BillBean> &&bills);
    // Reads the next listed bills of a month not read to its end, after the
    // last one it holds: at least one and at most `rows` (with none, all the
    // rest). Once the reading reaches the month's last bill the month is
    // `loaded` and its figures are summed from its rows.
    static void loadMonthPage(ReimburseBillMonthStats &month, std::optional<int> rows, int tab,
                              std::optional<qint64> bookId, bool keepUnReimbursed, const QList<qint64> &archivedIds,
                              const std::optional<QList<qint64>> &cids);

    static QList<ReimburseBillMonthStats> getMonthStats(const QList<BillBean> &bills);
    static QList<ReimburseBillMonthStats> getMonthStats(QList<BillBean> &&bills);
    // The bills a write that names `named` may have changed on the lists:
    // those bills, the bills their stored links name (a combined payment's
    // head and parts, the bill a money-back, refund or fee bill belongs
    // to), and the listed bills that name one of them or are named by one
    // (so a deleted bill, gone from the database, still reaches its head).
    // `touchesProjects` tells whether a project's figures may have moved: a
    // named bill lies in a project now, or was not listed (so no one knows
    // whether it lay in one before).
    static QSet<qint64> affectedByWrite(const QSet<qint64> &named, const QList<ReimburseBillMonthStats> &months,
                                        bool *touchesProjects = nullptr);
    // Takes the bills of `removed` out of `months` and puts `fresh` (in
    // query order, as loadTabBills gives them) in, each in its month at its
    // place in that order; months left empty go and the figures of every
    // month touched are summed again, so the result equals getMonthStats of
    // the whole list read anew. A month not loaded keeps its figures and
    // takes only the fresh bills that list before the last bill it held (so
    // that it still holds a first part of its bills); any other fresh bill
    // falling in one is dropped, and every such month touched is returned
    // for its caller to read the figures again. Returns the months touched.
    static QSet<QDateTime> patchMonthStats(QList<ReimburseBillMonthStats> &months, const QSet<qint64> &removed,
                                           QList<BillBean> &&fresh);

    // ---- projects ----
    static ReimburseGroup getGroupStats(const CommonGroupBean &group);
    static QList<ReimburseGroup> getGroupStatsList(const QList<CommonGroupBean> &groups);
    // Without `deleteBills` the bills leave the project; with it they go with
    // their money-back, refund and fee bills and every link, as a bill delete
    // takes them. One transaction; pictures are released after the commit.
    static bool disbandReimburseGroup(const ReimburseGroup &group, bool deleteBills);
    static void archiveGroup(ReimburseGroup &group);
    static void unarchiveGroup(ReimburseGroup &group);

    // ---- list actions ----
    // Removes the money-back and refund bills of the bills (and clears the
    // paid-back amounts of the bills and of their combined payments) in one
    // transaction. Money-back, refund and fee bills themselves are skipped.
    // Returns the deleted ids.
    static QList<qint64> cancelReimburse(const QList<qint64> &selectedIds);
    // Puts the bills and their linked money-back bills into a project with
    // one statement; shared bills are marked for sync.
    static void moveBillsToGroup(const QList<qint64> &selectedIds, qint64 cmgid);

    // ---- batch reimbursement ----
    // The share map of the batch sheet for `received` spread over `bills`
    // (loaded with their links). Bills that take no part in the equal case
    // are dropped from `bills`.
    static ReimburseShareMap spreadShares(QList<BillBean> &bills, double received);
    // Writes one money-back bill per bill with a share, links it and
    // recalculates the refund amounts, all in one transaction. Raises an
    // AppException with the message to show for a refused input.
    static void multiRemiburse(QList<BillBean> bills, const ReimburseShareMap &shares, std::optional<qint64> cid,
                               const QDateTime &billTime);

    // ---- a combined reimbursement (the money-back bills of one batch) ----
    enum class CombinedColumn { bid, cid };
    // Writes one column on every bill of the group in one statement over
    // bound ids; bills of shared books are marked for sync. Announces the
    // table and posts the change with the ids.
    static void updateCombinedReimburse(const QList<qint64> &rids, CombinedColumn column, std::optional<qint64> value);
    // Takes every bill of the group off the bill it paid back (its refund
    // amounts recalculated) and deletes the group with its links, all in
    // one transaction; the table is announced and the deletion posted after
    // the commit. Database errors reach the caller with nothing changed.
    static QList<qint64> deleteCombinedReimburse(const QList<BillBean> &group);

    // Where released pictures go; Apis::batchDeleteImage unless replaced.
    static void setRemoteImageDeleter(std::function<void(const QStringList &)> deleter);
    static void deleteRemoteImages(const QStringList &references);
};
