/*
 * Checks how invoices are summed across currencies, grouped by month, listed in tabs and linked to
 * bills. The two sum tests call static functions on beans built in memory. The database tests
 * write rows through the DAO, let the change announcements run with drainEvents, and then read
 * what the controller shows. A controller lists nothing useful until startListening has been
 * called and the events are drained, so each test keeps that order.
 */
#include "core/controllers/invoice_controller.h"

#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

InvoiceBean invoiceOf(std::optional<double> amount, std::optional<QString> currency = std::nullopt)
{
    InvoiceBean invoice;
    invoice.amount = amount;
    invoice.currency = std::move(currency);
    return invoice;
}

// Rates are units of the currency for one unit of base, so an amount is divided by its rate: 100
// USD at 0.125 is 800 in base. ZER and codes that are not listed here exist to reach the two
// fallbacks, a zero rate and no rate.
InvoiceController::RateLookup usdRates()
{
    return [](const QString &code) -> std::optional<double> {
        if (code == QStringLiteral("USD"))
            return 0.125;
        if (code == QStringLiteral("ZER"))
            return 0.0;
        return std::nullopt;
    };
}

TEST(InvoiceControllerSumTest, OneCurrencyPlainSumSeveralInBase)
{
    const QString base = QStringLiteral("CNY");
    const QList<InvoiceBean> dollars {invoiceOf(100.0, QStringLiteral("USD")), invoiceOf(100.0, QStringLiteral("USD"))};
    // Both invoices share one currency, so the total stays in dollars, 100 + 100 = 200, and the
    // rates are not applied.
    EXPECT_EQ(InvoiceController::formatInvoicesAmountSum(dollars, base, usdRates()),
              NumExtension::numCurrencyWithCode(200.0, QStringLiteral("USD"), true));
    QList<InvoiceBean> mixed = dollars;
    // A second currency in the list turns the whole total to base: 100 / 0.125 twice is 1600, plus
    // 70 already in base gives 1670.
    mixed.append(invoiceOf(70.0, QStringLiteral("")));
    EXPECT_EQ(InvoiceController::formatInvoicesAmountSum(mixed, base, usdRates()),
              NumExtension::numCurrencyWithCode(1670.0, base, true));
    // With no invoice there is no currency to take over, so the zero is shown in base.
    EXPECT_EQ(InvoiceController::formatInvoicesAmountSum({}, base, usdRates()),
              NumExtension::numCurrencyWithCode(0.0, base, true));

    // Unknown rate counts 1, a zero rate leaves the amount, no amount counts 0.
    EXPECT_DOUBLE_EQ(InvoiceController::amountInBase(invoiceOf(30.0, QStringLiteral("XYZ")), base, usdRates()), 30.0);
    // Dividing by this rate would give infinity, so the amount is kept as it is.
    EXPECT_DOUBLE_EQ(InvoiceController::amountInBase(invoiceOf(30.0, QStringLiteral("ZER")), base, usdRates()), 30.0);
    EXPECT_DOUBLE_EQ(InvoiceController::amountInBase(invoiceOf(std::nullopt, QStringLiteral("USD")), base, usdRates()),
                     0.0);
    EXPECT_EQ(InvoiceController::effectiveCurrencyCode(invoiceOf(1.0, QStringLiteral("")), base), base);
}

// The month comes from invoiceTime, then from createTime, then from the passed time. The four
// invoices therefore fall into three months: July for the undated one, May for the one with only a
// creation time, and March for the other two.
TEST(InvoiceControllerSumTest, MonthGroupsNewestFirstInInputOrder)
{
    const QDateTime now(QDate(2024, 7, 15), QTime(12, 0));
    InvoiceBean march = invoiceOf(1.0);
    march.invId = 1;
    // The last minute of March and, below, its first midnight are the two edges of the month, and
    // both must land in the same group.
    march.invoiceTime = QDateTime(QDate(2024, 3, 31), QTime(23, 59));
    InvoiceBean byCreate = invoiceOf(2.0);
    byCreate.invId = 2;
    byCreate.createTime = QDateTime(QDate(2024, 5, 2), QTime(1, 0));
    InvoiceBean undated = invoiceOf(3.0);
    undated.invId = 3;
    InvoiceBean marchAgain = invoiceOf(4.0);
    marchAgain.invId = 4;
    marchAgain.invoiceTime = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    // The later creation time must not win: were it used, this invoice would open a September
    // group and there would be four.
    marchAgain.createTime = QDateTime(QDate(2024, 9, 1), QTime(0, 0));

    const QList<InvoiceMonthStats> groups =
        InvoiceController::getMonthStats({march, byCreate, undated, marchAgain}, now);
    ASSERT_EQ(groups.size(), 3);
    // A group is keyed by midnight on the first day of its month, not by the time of an invoice in
    // it.
    EXPECT_EQ(groups[0].month, QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    EXPECT_EQ(groups[1].month, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(groups[2].month, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(idsOf(groups[2].invoices, &InvoiceBean::invId), (QList<qint64> {1, 4}));
    EXPECT_TRUE(InvoiceController::getMonthStats({}).isEmpty());
}

class InvoiceControllerTest : public ManagerDatabaseTest
{
protected:
    // Inserts an invoice of April 2024 and returns it with the id the DAO gave, so that a test can
    // later update or delete that very row. With the default day, invoices get equal times, which
    // leaves their order to the tie rule: the one inserted later is shown first.
    static InvoiceBean stored(qint64 status, std::optional<qint64> billId = std::nullopt,
                              std::optional<qint64> del = std::nullopt, const QString &files = QString(),
                              int day = 1)
    {
        InvoiceBean invoice;
        invoice.status = status;
        invoice.billId = billId;
        invoice.del = del;
        invoice.amount = 10.0;
        invoice.invoiceTime = QDateTime(QDate(2024, 4, day), QTime(9, 0));
        // Without files the field stays unset instead of holding an empty text.
        if (!files.isEmpty())
            invoice.files = files;
        invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
        return invoice;
    }

    // Flattens the month groups from top to bottom, so a comparison covers both which invoices are
    // listed and their order across groups.
    static QList<qint64> shownIds(const InvoiceController &controller)
    {
        QList<qint64> ids;
        for (const InvoiceMonthStats &group : controller.monthStats.get())
            ids += idsOf(group.invoices, &InvoiceBean::invId);
        return ids;
    }
};

// Status 1 alone makes the issued tab; 0 and 2 both appear under filter 0. The test then walks one
// controller through archiving and deleting, where each step starts from the state the last one
// left.
TEST_F(InvoiceControllerTest, TabsTreatEveryStatusButOneAsPending)
{
    const qint64 pending = *stored(0).invId;
    const qint64 issued = *stored(1).invId;
    const qint64 odd = *stored(2).invId;
    InvoiceController controller(0);
    controller.startListening();
    drainEvents();
    EXPECT_EQ(shownIds(controller), (QList<qint64> {odd, pending}));
    EXPECT_FALSE(controller.hasArchived.get());
    // Changing the filter takes effect at once, with no events to drain, unlike a write to the
    // database.
    controller.statusFilter.set(1);
    EXPECT_EQ(shownIds(controller), QList<qint64> {issued});
    // An empty selection does not count as all selected, even before anything is chosen.
    EXPECT_FALSE(controller.allSelected());

    controller.selectedIds.set({issued});
    EXPECT_TRUE(controller.allSelected());
    controller.archiveSelected();
    drainEvents();
    // After a successful archive the selection is cleared, the tab empties and hasArchived turns
    // true, although the row still exists.
    EXPECT_TRUE(controller.selectedIds.get().isEmpty());
    EXPECT_TRUE(shownIds(controller).isEmpty());
    EXPECT_TRUE(controller.hasArchived.get());

    // Ids no longer listed: nothing is written and the selection stays.
    announced();
    controller.selectedIds.set({issued});
    controller.archiveSelected();
    controller.deleteSelected();
    EXPECT_EQ(controller.selectedIds.get(), QSet<qint64> {issued});
    EXPECT_TRUE(announced().isEmpty());

    controller.statusFilter.set(0);
    controller.selectedIds.set({pending});
    controller.deleteSelected();
    drainEvents();
    EXPECT_EQ(shownIds(controller), QList<qint64> {odd});
    // Deleting differs from archiving: the row itself is gone from the table. The invoice of
    // status 2 stays because only the selected id is touched.
    EXPECT_FALSE(dbInstance().dao<InvoiceDao>().findWithId(pending));
}

// Compares two ways of keeping the list current: replacing one invoice after a save through the
// DAO, and reading the table again after a plain announcement. The incremental list must end up
// equal to the one a new controller builds from scratch.
TEST_F(InvoiceControllerTest, ASaveReadsItsInvoiceAloneIntoItsPlaceAndAnyOtherWriteReadsThemAll)
{
    InvoiceDao &dao = dbInstance().dao<InvoiceDao>();
    InvoiceBean early = stored(0, std::nullopt, std::nullopt, QString(), 2);
    InvoiceBean late = stored(0, std::nullopt, std::nullopt, QString(), 20);
    // Has the same time as the one before, so the order of equal times is tested as well.
    InvoiceBean sameDay = stored(0, std::nullopt, std::nullopt, QString(), 20);
    InvoiceController controller(0);
    controller.startListening();
    drainEvents();
    ASSERT_EQ(shownIds(controller), (QList<qint64> {*sameDay.invId, *late.invId, *early.invId}));
    // What a list opened now shows.
    const auto freshIds = [] {
        // A separate controller has no earlier list to patch, so its order is the reference. Only
        // ids are compared, so the amount changed silently below does not disturb it.
        InvoiceController fresh(0);
        fresh.startListening();
        drainEvents();
        return shownIds(fresh);
    };

    // A row changed behind the list's back, announcing nothing: a save
    // through the DAO reads only its own invoice, so this one stays as read.
    sql().execute(QStringLiteral("UPDATE invoice SET amount = 99 WHERE invId = ?1"), {*late.invId});
    // The writes run in this order and build on each other: the lambdas hold the beans by
    // reference, so the second move starts from the May date set by the first, and the deletion
    // acts on the invoice moved twice.
    const struct
    {
        const char *name;
        std::function<void()> write;
    } saves[] {
        {"moved to the newest",
         [&] {
             early.invoiceTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
             dao.updateInvoice(early);
         }},
        {"moved between two of the same time",
         [&] {
             early.invoiceTime = late.invoiceTime;
             dao.updateInvoice(early);
         }},
        {"a new one without a time, last",
         [&] {
             InvoiceBean none;
             none.status = 0;
             none.amount = 1.0;
             dao.insertInvoice(none);
         }},
        {"archived",
         [&] {
             // A set del takes the invoice out of the list, so a save can also mean a removal.
             sameDay.del = 1;
             dao.updateInvoices({sameDay});
         }},
        {"deleted", [&] { dao.deleteInvoice(early); }},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.name);
        save.write();
        drainEvents();
        EXPECT_EQ(shownIds(controller), freshIds());
    }
    // Gives -1 for an invoice that is not listed, which keeps that case apart from a listed one
    // without an amount, shown as 0.
    const auto shownAmount = [&](qint64 id) {
        for (const InvoiceMonthStats &group : controller.monthStats.get()) {
            for (const InvoiceBean &invoice : group.invoices) {
                if (invoice.invId == id)
                    return invoice.amount.value_or(0);
            }
        }
        return -1.0;
    };
    // Still 10 after five saves while the table holds 99: none of them read this row again.
    EXPECT_DOUBLE_EQ(shownAmount(*late.invId), 10.0);

    // A write by any other path is read whole.
    sql().execute(QStringLiteral("UPDATE invoice SET amount = 98 WHERE invId = ?1"), {*late.invId});
    // Names only the table and no invoice, so the controller cannot tell which row changed and has
    // to read them all.
    dbInstance().changeListener().announce(QStringLiteral("invoice"));
    drainEvents();
    EXPECT_DOUBLE_EQ(shownAmount(*late.invId), 98.0);
    EXPECT_EQ(shownIds(controller), freshIds());
}

// Covers the shared controller's set of linked bills, the attachments of issued invoices, and
// drafts that belong to no bill.
TEST_F(InvoiceControllerTest, LinkedBillsAndIssuedAttachments)
{
    InvoiceController &shared = InvoiceController::instance();
    // The shared instance may already be listening, and ensureLinkedBillIdsListening would keep
    // such a subscription; restarting begins a new one.
    shared.restartLinkedBillIdsListening();
    stored(1, 7, std::nullopt, QStringLiteral("https://x/a.pdf,https://x/b.png"), 1);
    // Issued but with del set, so bill 8 does not count as linked.
    stored(1, 8, 1);
    drainEvents();
    EXPECT_TRUE(shared.hasLinkedInvoiceForBill(7));
    EXPECT_FALSE(shared.hasLinkedInvoiceForBill(8));
    EXPECT_FALSE(shared.hasLinkedInvoiceForBill(std::nullopt));
    // The files field is one text, split at the commas into separate addresses in their stored
    // order.
    EXPECT_EQ(InvoiceController::issuedInvoiceAttachmentUrlsForBillId(7),
              (QStringList {QStringLiteral("https://x/a.pdf"), QStringLiteral("https://x/b.png")}));

    // A later call keeps the live subscription and its content.
    shared.ensureLinkedBillIdsListening();
    EXPECT_TRUE(shared.hasLinkedInvoiceForBill(7));
    stored(0, 9);
    drainEvents();
    // A pending invoice links its bill just as an issued one does; the status matters only for
    // attachments.
    EXPECT_TRUE(shared.hasLinkedInvoiceForBill(9));

    // The newest linked invoice is pending: it lends no attachments.
    stored(0, 7, std::nullopt, QStringLiteral("https://x/c.pdf"), 20);
    // The invoice of 20 April decides for bill 7, and the issued one of 1 April is not used as a
    // fallback. No events are drained before this call, so the answer does not wait for the
    // subscription.
    EXPECT_TRUE(InvoiceController::issuedInvoiceAttachmentUrlsForBillId(7).isEmpty());

    const InvoiceBean draft = InvoiceController::createDraft(std::nullopt, 3, 4, 12.0);
    EXPECT_TRUE(announced().contains(QStringLiteral("invoice")));
    ASSERT_TRUE(draft.invId);
    // The four invoices stored above all carry a bill id, which leaves the draft as the single
    // result.
    const QList<InvoiceBean> unlinked = InvoiceController::findUnlinkedInvoices();
    ASSERT_EQ(unlinked.size(), 1);
    EXPECT_EQ(unlinked.first().invId, draft.invId);
    EXPECT_EQ(unlinked.first().status, 0);
    EXPECT_EQ(unlinked.first().merchantId, 3);
    EXPECT_EQ(unlinked.first().rgId, 4);
}

} // namespace
