// The bill rows: the five row styles in day and month lists with their
// headers and live totals, the account rows with statement cycles, and the
// selectable rows. The bills are stored in a database of the gallery's own
// home, so the header totals come from the bill engine's queries.
#include "gallery.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/bill_card/check_bill_card.h"

#include <QScrollBar>

#include <memory>

namespace {

// Fills list views with bill cards, all from one data set. The first sample to call seeded() opens
// the database, stores six bills and keeps them in memory with two accounts; later calls reuse
// that data. listOf hands a new model to a callback, which chooses row options or a card factory
// and then sets the bills, and afterwards measures the rows to fix the height of the view. Samples
// that alter bills do so on their own copies, so the shared data stays the same whatever the order
// in which they are built.
struct Seeded
{
    QList<BillBean> bills;
    // Shared with the bills, whose cash and toCash point at these same account objects.
    std::shared_ptr<const CashBean> wallet;
    std::shared_ptr<const CashBean> card;
};

// Takes the first type, in the manager's order, that has the given kind, is top-level and has an
// id below 495. A father id that is unset or below 1 counts as top-level, so 0 passes and 7 does
// not. When nothing matches the result is empty, and the bills built from it have no type.
std::optional<qint64> firstTypeOf(qint64 income)
{
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.income == income && (!type.fatherTid || *type.fatherTid < 1) && type.tid && *type.tid < 495)
            return type.tid;
    }
    return std::nullopt;
}

// Three days of bills in the gallery's own database, newest first.
const Seeded &seeded()
{
    static const Seeded data = [] {
        Seeded result;
        // The database lives in the gallery's private home.
        PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
        // The order matters: the path is settled before the database is opened, and the managers
        // load their data only after that.
        DB::configureDesktopDatabasePath();
        DB::instance().ensureInitialized();
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        BillController::instance().init();
        // Neither account is saved here. They exist for the rows to display, and their ids 1 and 2
        // match the cid and toCid values of the bills below.
        auto wallet = std::make_shared<CashBean>();
        wallet->cid = 1;
        wallet->name = QStringLiteral("钱包");
        auto card = std::make_shared<CashBean>();
        card->cid = 2;
        card->name = QStringLiteral("招商信用卡");
        card->isCredit = true;
        result.wallet = wallet;
        result.card = card;

        const std::optional<qint64> expense = firstTypeOf(BillKind::expense);
        const std::optional<qint64> income = firstTypeOf(BillKind::income);
        // Read once, so the bills count back from the same day even if midnight passes while they
        // are being made.
        const QDate today = Clock::now().date();
        // Saves a bill and returns the stored version with the wallet attached. The wallet has to
        // come last, because assigning the result of createOrUpdateBill replaces the whole bean.
        const auto make = [&](int daysAgo, int hour, int kind, double amount, const QString &remark) {
            BillBean bill;
            bill.bid = 1;
            bill.income = kind;
            bill.tid = kind == BillKind::income ? income : expense;
            bill.amount = amount;
            bill.cid = 1;
            bill.billTime = QDateTime(today.addDays(-daysAgo), QTime(hour, 5));
            if (!remark.isEmpty())
                bill.remark = remark;
            bill = BillController::instance().createOrUpdateBill(bill, false);
            bill.cash = wallet;
            return bill;
        };
        // Nothing here sorts the list, so append in the order to be shown: today at 18:05, 9:05
        // and 8:05, yesterday at 20:30 and 12:05, then three days ago at 10:05. Samples that take
        // the first three bills therefore get today's, and a fourth adds the transfer.
        result.bills.append(make(0, 18, BillKind::expense, 32.5, QStringLiteral("和同事吃晚饭")));
        result.bills.append(make(0, 9, BillKind::income, 100, QString()));
        BillBean discounted = make(0, 8, BillKind::expense, 18, QString());
        // Changes only the copy in memory; the bill was stored without a discount.
        discounted.discount = 2;
        result.bills.append(discounted);
        // Built without make, which knows only one account. This one goes from the card, 2, to the
        // wallet, 1, and both account objects are again attached after saving.
        BillBean transfer;
        transfer.bid = 1;
        transfer.income = BillKind::transfer;
        transfer.tid = expense;
        transfer.amount = 500;
        transfer.cid = 2;
        transfer.toCid = 1;
        transfer.billTime = QDateTime(today.addDays(-1), QTime(20, 30));
        transfer = BillController::instance().createOrUpdateBill(transfer, false);
        transfer.cash = card;
        transfer.toCash = wallet;
        result.bills.append(transfer);
        result.bills.append(make(1, 12, BillKind::expense, 1288, QStringLiteral("换了一副新耳机，音质比原来的好很多")));
        result.bills.append(make(3, 10, BillKind::expense, 6, QString()));
        return result;
    }();
    return data;
}

// A list of the seeded bills, as high as its rows.
QWidget *listOf(const std::function<void(BillListModel &)> &setUp, int width = 400)
{
    auto *view = new BillListView;
    // The model must hold its bills before the rows are measured below.
    setUp(*view->billModel());
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFixedWidth(width);
    view->resize(width, 2000);
    // Lays the rows out at once, at the final width, instead of waiting for the view to be shown,
    // so that the height can be added up now.
    view->doItemsLayout();
    int height = 0;
    for (int row = 0; row < view->billModel()->rowCount(); ++row)
        height += view->sizeHintForRow(row);
    // An empty list still gets a height of 1.
    view->setFixedHeight(std::max(1, height));
    return galleryOnPage(view, width + 16, 8);
}

QWidget *styleList(int style, GroupUnit group)
{
    return listOf([style, group](BillListModel &model) {
        NormalBillCardOptions options;
        options.style = style;
        options.group = group;
        options.decoration = BillRowDecoration {};
        options.showWeek = true;
        // Options go in before the bills, so the rows are set up with the right style and grouping
        // from the start.
        model.setRowOptions(options);
        model.setBills(seeded().bills);
    });
}

const GalleryRegistration style0(QStringLiteral("billrows"), QStringLiteral("默认 (by day, decorated, live totals)"),
                                 [] { return styleList(0, GroupUnit::day); });
const GalleryRegistration style0Month(QStringLiteral("billrows"), QStringLiteral("默认 (by month, day column)"),
                                      [] { return styleList(0, GroupUnit::month); });
const GalleryRegistration style1(QStringLiteral("billrows"), QStringLiteral("极简"),
                                 [] { return styleList(1, GroupUnit::day); });
const GalleryRegistration style2(QStringLiteral("billrows"), QStringLiteral("简约"),
                                 [] { return styleList(2, GroupUnit::day); });
const GalleryRegistration style3(QStringLiteral("billrows"), QStringLiteral("备注优先"),
                                 [] { return styleList(3, GroupUnit::day); });
const GalleryRegistration style4(QStringLiteral("billrows"), QStringLiteral("时间轴"),
                                 [] { return styleList(4, GroupUnit::day); });

const GalleryRegistration cashBills(QStringLiteral("billrows2"), QStringLiteral("CashBillCard (statement cycles)"), [] {
    return listOf([](BillListModel &model) {
        // A copy that the factory captures by value, because the model keeps the factory after
        // this callback has returned.
        CashBean card = *seeded().card;
        model.setCardFactory([card](const BillBean &bill, const std::optional<BillBean> &previous,
                                    const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
            CashBillCardOptions options;
            options.cash = card;
            options.isStatementCycle = true;
            options.startDay = 10;
            options.previousBill = previous;
            options.nextBill = next;
            // Sample figures rather than sums: dayTotal carries just this bill's amount, 32.5 for
            // the first stored bill, and total is the same on every row.
            options.dayTotal = {QString(), 0, bill.amount.value_or(0), 0, 1};
            options.total = {QString(), 500, 1326.5, 0, 4};
            BillBean shown = bill;
            // Set on a copy, since the bill passed in is const. An amount of 32.5 gives a balance
            // of -3167.5, and a missing amount counts as 0.
            shown.balance = -3200 + bill.amount.value_or(0);
            return std::make_unique<CashBillCard>(shown, options);
        });
        QList<BillBean> bills = seeded().bills;
        for (BillBean &bill : bills) {
            // The transfer already belongs to the card. The other bills move over from the wallet,
            // with id and account object changed together so that they agree.
            if (bill.income != BillKind::transfer) {
                bill.cid = 2;
                bill.cash = seeded().card;
            }
        }
        // Copied after the loop, so it already holds the card as its account object. It gets an id
        // of its own, and the card's id moves from cid to bnplPreCid. Prepending it makes seven
        // rows.
        BillBean pending = bills.first();
        pending.rid = 999;
        pending.payState = 1;
        pending.cid.reset();
        pending.bnplPreCid = 2;
        bills.prepend(pending);
        model.setBills(bills);
    });
});

const GalleryRegistration
    collapsedCycle(QStringLiteral("billrows2"), QStringLiteral("CashBillCard (folded cycle)"), [] {
        return listOf([](BillListModel &model) {
            CashBean card = *seeded().card;
            model.setCardFactory([card](const BillBean &bill, const std::optional<BillBean> &previous,
                                        const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
                CashBillCardOptions options;
                options.cash = card;
                options.collapsed = true;
                options.previousBill = previous;
                options.nextBill = next;
                // Fixed figures again, so they do not add up from the three bills set below.
                options.total = {QString(), 0, 1326.5, 0, 4};
                return std::make_unique<CashBillCard>(bill, options);
            });
            model.setBills(seeded().bills.mid(0, 3));
        });
    });

const GalleryRegistration checkRows(QStringLiteral("billrows2"), QStringLiteral("CheckBillCard"), [] {
    return listOf([](BillListModel &model) {
        model.setCardFactory([](const BillBean &bill, const std::optional<BillBean> &previous,
                                const std::optional<BillBean> &next) -> std::unique_ptr<NormalBillCard> {
            CheckBillCardOptions options;
            // Of the four rows, the first and third are expenses and appear ticked; the income and
            // the transfer do not.
            options.isChecked = bill.income == BillKind::expense;
            options.previousBill = previous;
            options.nextBill = next;
            options.decoration = BillRowDecoration {};
            return std::make_unique<CheckBillCard>(bill, options);
        });
        model.setBills(seeded().bills.mid(0, 4));
    });
});

} // namespace
