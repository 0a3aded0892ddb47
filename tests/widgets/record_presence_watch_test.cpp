// Records deleted, archived or moved while their pages are open, in the
// window the application builds: the page closes, and a save tapped before
// the change reached the page writes nothing for the row that went.
#include "widgets/record_presence_watch.h"

#include "app/app_navigator.h"
#include "app/pimo_app.h"
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/fixed_deposit_extra.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/change_stream.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/daos/saving_bank_dao.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/daos/target_day_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_group_manager_page.h"
#include "features/functions/shopping/shopping_viewer.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/home/cash/cash_edit_page.h"
#include "features/home/cash/cash_page.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/response_layouts/responsive_layout_push.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace RecordPresenceWatchTests {

// Tells whether a save added or removed rows: it is read once after a record goes and again after
// the save was tried. The name goes into the SQL as text because a table cannot be bound as a
// parameter.
qint64 rowCount(const QString &table)
{
    return DB::instance()
        .sql()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM `%1`").arg(table))
        .first()
        .integer(QStringLiteral("n"));
}

// The stored row as its table's reader gives it.
template<class Dao> auto storedRow(const char *table, const char *idColumn, qint64 id)
{
    // Reads straight from the database and with no filter, so an archived row is found as well.
    // Only the id is bound; table and column are names and go into the text.
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT * FROM `%1` WHERE `%2` = ?").arg(QLatin1String(table), QLatin1String(idColumn)), {id});
    // The row has to exist, since first() must not be called on an empty list. Openers and
    // removals therefore read it before it is deleted.
    return Dao::fromRow(rows.first());
}

// A page is open while it stands in an open dialog or is shown.
bool isOpen(const QPointer<QWidget> &page)
{
    // The QPointer turns null when Qt deletes the page, so a deleted page counts as closed, like a
    // hidden one.
    return page && (isInZyDialog(page) || page->isVisible());
}

// The page of that class opened last: open, and none of the pages of the
// earlier cases (which may still be fading out).
QWidget *openedPage(const QString &className, const QList<QPointer<QWidget>> &earlier)
{
    // Stays null when the wait runs out, which the tests report as a page that did not open.
    QWidget *found = nullptr;
    processEventsUntil([&] {
        for (QWidget *widget : QApplication::allWidgets()) {
            // The same page class is opened again for the next removal, so a page still fading out
            // would match by name and visibility. The list of earlier pages is what tells the new
            // one apart.
            if (widget->metaObject()->className() == className && isOpen(widget) && !earlier.contains(widget)) {
                found = widget;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Clicks the control `name` of the page or of its dialog's title bar once it
// can be clicked.
void clickNamed(QWidget *page, const QString &name)
{
    // The control may appear late or start out disabled, so it is looked up afresh on every pass,
    // first in the page and then in the whole window, which also holds a dialog's title bar.
    QWidget *button = nullptr;
    processEventsUntil([&] {
        button = page->findChild<QWidget *>(name);
        if (!button)
            button = page->window()->findChild<QWidget *>(name);
        return button && button->isVisible() && button->isEnabled();
    });
    // Two checks, so that a control that was not found reads differently from one that stayed
    // hidden. A failed ASSERT leaves only this function; the caller runs on.
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isVisible()) << name.toStdString();
    // Where a person's click lands: the innermost view under the middle.
    QWidget *under = button->childAt(button->rect().center());
    QWidget *target = under ? under : button;
    // The centre is in the control's coordinates and has to be moved into the child's. For a label
    // at (10, 6) in a 100 by 32 button, a point at (49, 15) becomes (39, 9).
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(button, button->rect().center()));
}

// One kind of record: how it is stored, shown and taken away.
struct RecordKind
{
    // Goes into the failure messages, together with the page and the way of removal.
    const char *name;
    QString table;
    // Stores a new row and gives its id. It runs once for each pair of opener and removal, as each
    // round uses up its row.
    std::function<qint64()> create;
    // Each opener shows one page for the row; with its class name, and the
    // name of its save control (empty: the page does not save).
    struct Opener
    {
        const char *page;
        // Takes an id and not a record, so that the row is read at the moment the page opens.
        std::function<void(qint64)> open;
        QString saveControl;
        // What a person does first for the save control to show, if anything.
        std::function<void(QWidget *)> edit = {};
    };
    QList<Opener> openers;
    // Every way the row leaves its pages through its manager.
    QList<std::pair<const char *, std::function<void(qint64)>>> removals;
};

// The calculator gives a filled-in plan, and the fields set here replace some of its values: 12
// periods, no interest, a date one month from today. The stored copy is returned because it
// carries the insId that create() hands on.
InstallmentBean storedInstallment(qint64 type)
{
    InstallmentBean plan = InstallmentCalculator::from(0, 1200.0, 0, 1);
    plan.type = type;
    plan.periods = 12;
    plan.interest = 0.0;
    plan.name = QStringLiteral("手机");
    plan.date = QDateTime(QDate::currentDate().addMonths(1), QTime(9, 0));
    return RecycleController::instance().storeInstallment(plan, false, std::nullopt);
}

// Serves two kinds, types 0 and 2. They share their pages and their removal; only the label and
// the stored type differ.
RecordKind installmentKind(const char *name, qint64 type)
{
    // Looks the plan up by id at every call and dereferences the result, so the plan has to exist
    // when this runs.
    auto plan = [](qint64 id) { return *RecycleController::instance().installmentNow(id); };
    // The closures outlive this function, so they hold `plan` and `type` by value. The detail page
    // gets an empty save control and is checked only for closing.
    return {name,
            QStringLiteral("installment"),
            [type] { return *storedInstallment(type).insId; },
            {{"InstallmentDetailPage", [plan](qint64 id) { InstallmentDetailPage::show(nullptr, plan(id)); }, {}},
             {"InstallmentEditPage", [plan](qint64 id) { InstallmentEditPage::show(nullptr, plan(id)); },
              QStringLiteral("installmentSave")}},
            {{"deleted", [plan](qint64 id) { RecycleController::instance().deleteInstallment(plan(id)); }}}};
}

// Two pages and two removals make four rounds. Deleting is a task that is waited for, so that the
// loan is gone before the rows are counted; archiving is a plain call that has returned by then.
RecordKind loanKind()
{
    auto loan = [](qint64 id) { return *CashManager::instance().loanOf(id); };
    return {"loan",
            QStringLiteral("loan"),
            [] {
                LoanBean loan;
                loan.name = QStringLiteral("小王");
                loan.amount = 500;
                loan.bid = 1;
                loan.date = QDateTime(QDate::currentDate(), QTime(9, 0));
                return *CashManager::instance().updateLoan(loan).lid;
            },
            {{"LoanDetailPage", [loan](qint64 id) { LoanDetailPage::show(nullptr, loan(id), false); }, {}},
             {"LoanEditPage", [loan](qint64 id) { LoanEditPage::show(nullptr, loan(id)); },
              QStringLiteral("LoanEditConfirm")}},
            {{"deleted", [loan](qint64 id) { awaitTask(CashManager::instance().deleteLoan(loan(id))); }},
             {"archived", [loan](qint64 id) {
                  // The loan is read afresh and written back with its flag set. An archived row
                  // stays in the table, so the count taken afterwards still includes it.
                  LoanBean archived = loan(id);
                  archived.del = 1;
                  CashManager::instance().updateLoan(archived);
              }}}};
}

// Opens a page the way detail and edit pages open over the window.
void pushOver(ResponsivePushPageBuilder builder)
{
    // QCoro starts a coroutine as soon as it is called, so the page opens without an await. The
    // local only receives the task, whose result no caller here needs.
    QCoro::Task<std::optional<QVariant>> opening
        = ResponsiveLayoutPush::pushOrShow(AppNavigator::global(), std::move(builder));
    Q_UNUSED(opening);
}

// A fixed deposit is a `recycle_bill` row of type 1 that keeps its amount and rate in a JSON
// extra. Both pages get the whole row, and the one removal goes through the controller.
RecordKind depositKind()
{
    auto row = [](qint64 id) { return storedRow<RecycleBillDao>("recycle_bill", "rbid", id); };
    return {"deposit",
            QStringLiteral("recycle_bill"),
            [] {
                RecycleBillBean row;
                row.type = 1;
                row.name = QStringLiteral("定期一年");
                row.bill.bid = 1;
                row.startDate = QDateTime(QDate::currentDate(), QTime(9, 0));
                row.state = 0;
                row.setFixedDeposit(FixedDepositExtra(nlohmann::ordered_json {{"amount", 1000.0}, {"rate", 2.0}}));
                return *RecycleController::instance().updateRecycleBill(row).rbid;
            },
            {{"FixedDepositDetailPage",
              [row](qint64 id) { DepositPages::openDetail(AppNavigator::global(), row(id)); },
              {}},
             {"FixedDepositEditPage",
              [row](qint64 id) {
                  // The record is read when the page is asked for and travels inside the closure,
                  // so the builder does not query the database itself, whenever it runs.
                  pushOver([deposit = row(id)](int level, bool isDialog, std::function<void()> close) {
                      return new FixedDepositEditPage(deposit, level, isDialog, std::move(close));
                  });
              },
              QStringLiteral("depositSave")}},
            {{"deleted", [row](qint64 id) { RecycleController::instance().deleteRecycle(row(id), true); }}}};
}

// Three pages and two removals make six rounds. The saving sheet stands beside the edit page
// because it has a save of its own that must be refused too.
RecordKind savingPlanKind()
{
    auto plan = [](qint64 id) { return storedRow<SavingBankDao>("saving_bank", "savingId", id); };
    return {"saving plan",
            QStringLiteral("saving_bank"),
            [] {
                SavingBankBean plan;
                plan.name = QStringLiteral("旅行基金");
                plan.image = QStringLiteral("assets/images/saving/travel.png");
                plan.type = 1;
                plan.times = 12;
                plan.intervalMoney = 100;
                plan.startDate = QDateTime(QDate::currentDate(), QTime(9, 0));
                // The plan goes in with no savingId set; the copy that update() returns has one.
                return *SavingBankManager::instance().update(plan).savingId;
            },
            {{"SavingBankDetailPage",
              [plan](qint64 id) { SavingBankDetailPage::open(AppNavigator::global(), plan(id)); },
              {}},
             {"SavingBankEditPage",
              [plan](qint64 id) {
                  // Not awaited, as in pushOver(): the coroutine has started, and the test must go
                  // on while the page is open.
                  QCoro::Task<std::optional<SavingBankBean>> opening
                      = SavingBankEditPage::open(AppNavigator::global(), plan(id));
                  Q_UNUSED(opening);
              },
              QStringLiteral("savingEditSave")},
             {"SavingRecordSheet",
              [plan](qint64 id) {
                  // Made up on the spot and not stored here; it is just what the sheet is opened
                  // with.
                  SavingRecord record;
                  record.money = 100;
                  QCoro::Task<std::optional<SavingBankBean>> opening
                      = SavingBankSavingSheet::show(AppNavigator::global(), record, plan(id));
                  Q_UNUSED(opening);
              },
              QStringLiteral("savingSheetPrimary")}},
            {{"deleted", [plan](qint64 id) { SavingBankManager::instance().remove(plan(id)); }},
             {"archived", [plan](qint64 id) {
                  // The change is made on a fresh copy, so the page keeps whatever it was opened
                  // with and has to learn of the archiving by itself.
                  SavingBankBean archived = plan(id);
                  archived.del = 1;
                  SavingBankManager::instance().update(archived);
              }}}};
}

// Deleting is the one removal listed here. It is a task, so awaitTask() holds the test until the
// day is gone and the counts can be taken.
RecordKind targetDayKind()
{
    auto day = [](qint64 id) { return storedRow<TargetDayDao>("target_day", "targetId", id); };
    return {
        "target day",
        QStringLiteral("target_day"),
        [] {
            TargetDayBean day;
            day.name = QStringLiteral("结婚纪念日");
            day.date = QDateTime(QDate::currentDate().addDays(30), QTime(0, 0));
            return *TargetDayManager::instance().updateTargetDay(day).targetId;
        },
        {{"TargetDayDetailPage", [day](qint64 id) { TargetDayDetailPage::show(AppNavigator::global(), day(id)); }, {}},
         {"TargetDayEditPage", [day](qint64 id) { TargetDayEditPage::show(AppNavigator::global(), day(id)); },
          QStringLiteral("targetDaySave")}},
        {{"deleted", [day](qint64 id) { awaitTask(TargetDayManager::instance().deleteTargetDay(day(id))); }}}};
}

// Gold (type 1), subscriptions (3) and items (2) share the `assets` table and
// its archive flag.
RecordKind assetKind(const char *name, qint64 type, QList<RecordKind::Opener> openers)
{
    auto asset = [](qint64 id) { return storedRow<AssetBeanDao>("assets", "aid", id); };
    return {name,
            QStringLiteral("assets"),
            [type] {
                AssetBean asset;
                asset.type = type;
                asset.name = QStringLiteral("资产");
                asset.quantity = 1;
                asset.unitPrice = 100;
                asset.totalCost = 100;
                asset.date = QDateTime(QDate::currentDate(), QTime(9, 0));
                // Assets are stored, changed and deleted through the DAO itself, with no manager
                // in between. insertFn() gives the new id directly, so there is no optional to
                // open as for loans or plans.
                return dbInstance().dao<AssetBeanDao>().insertFn(asset);
            },
            std::move(openers),
            {{"deleted", [asset](qint64 id) { dbInstance().dao<AssetBeanDao>().deleteFn(asset(id)); }},
             {"archived", [asset](qint64 id) {
                  AssetBean archived = asset(id);
                  archived.del = 1;
                  dbInstance().dao<AssetBeanDao>().updateFn(archived);
              }}}};
}

// Shared by the asset openers here and the gold and item editors in waitingSaves(). As with
// storedRow(), the asset has to be in the table.
AssetBean assetRow(qint64 id)
{
    return storedRow<AssetBeanDao>("assets", "aid", id);
}

// The kinds differ in type and pages and take storing and removal from assetKind(). Gold has two
// pages that save, its editor and the transaction sheet, and so runs 3 x 2 = 6 rounds;
// subscriptions and items run four each.
QList<RecordKind> assetKinds()
{
    return {
        assetKind(
            "gold", 1,
            {{"GoldDetailSheet", [](qint64 id) { GoldDetailSheet::show(AppNavigator::global(), assetRow(id)); }, {}},
             {"GoldEditPage", [](qint64 id) { GoldEditPage::show(AppNavigator::global(), assetRow(id)); },
              QStringLiteral("goldConfirm")},
             {"GoldTransactionSheet",
              [](qint64 id) { GoldTransactionSheet::show(AppNavigator::global(), assetRow(id), 0); },
              QStringLiteral("goldTransactionConfirm")}}),
        assetKind("subscription", 3,
                  {{"SubscriptionDetailSheet",
                    [](qint64 id) { SubscriptionDetailSheet::show(AppNavigator::global(), assetRow(id)); },
                    {}},
                   {"SubscriptionEditPage",
                    [](qint64 id) { SubscriptionEditPage::open(AppNavigator::global(), assetRow(id)); },
                    QStringLiteral("SubscriptionEditConfirm")}}),
        assetKind(
            "item", 2,
            {{"ItemDetailPage", [](qint64 id) { ItemDetailPage::show(AppNavigator::global(), assetRow(id)); }, {}},
             {"ItemEditPage", [](qint64 id) { ItemEditPage::open(AppNavigator::global(), assetRow(id), {}); },
              QStringLiteral("ItemEditConfirm")}}),
    };
}

// Like assets, invoices go through their DAO. The archived copy differs from the row just read in
// `del` alone, and the row stays in the table.
RecordKind invoiceKind()
{
    auto invoice = [](qint64 id) { return storedRow<InvoiceDao>("invoice", "invId", id); };
    return {"invoice",
            QStringLiteral("invoice"),
            [] {
                InvoiceBean invoice;
                invoice.amount = 88;
                invoice.invoiceTime = QDateTime(QDate::currentDate(), QTime(9, 0));
                return dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
            },
            {{"InvoiceDetailSheet",
              [invoice](qint64 id) { InvoiceDetailSheet::show(AppNavigator::global(), invoice(id)); },
              {}},
             {"InvoiceEditPage", [invoice](qint64 id) { InvoiceEditPage::show(AppNavigator::global(), invoice(id)); },
              QStringLiteral("invoiceSaveButton")}},
            {{"deleted", [invoice](qint64 id) { dbInstance().dao<InvoiceDao>().deleteInvoice(invoice(id)); }},
             {"archived", [invoice](qint64 id) {
                  InvoiceBean archived = invoice(id);
                  archived.del = 1;
                  dbInstance().dao<InvoiceDao>().updateInvoice(archived);
              }}}};
}

// The one kind with an `edit` step. The test runs it after the book is deleted and before the save
// is clicked, so the page is changed while its row is already gone.
RecordKind bookKind()
{
    auto book = [](qint64 id) { return storedRow<BillBookDao>("bill_book", "bid", id); };
    return {"book",
            QStringLiteral("bill_book"),
            [] {
                BillBookBean book;
                book.name = QStringLiteral("旅行账本");
                return *BookManager::instance().updateBillBook(book).bid;
            },
            {{"BookEditPage", [book](qint64 id) { BookEditPage::show(book(id), AppNavigator::global()); },
              QStringLiteral("BookEditSaveAction"),
              [](QWidget *page) {
                  // The save shows once the book is changed: a letter added to its name.
                  auto *name = page->findChild<QLineEdit *>();
                  ASSERT_NE(name, nullptr);
                  // Focus first, then End, so that the typed character goes behind the name and
                  // replaces nothing: 旅行账本 becomes 旅行账本2.
                  name->setFocus();
                  QTest::keyClick(name, Qt::Key_End);
                  QTest::keyClicks(name, QStringLiteral("2"));
              }}},
            {{"deleted", [book](qint64 id) { BookManager::instance().deleteBillBook(book(id)); }}}};
}

RecordKind accountKind()
{
    auto cash = [](qint64 id) { return storedRow<CashDao>("cash", "cid", id); };
    // Makes a removal out of one change to an account: read the row, apply `edit`, store it.
    // `edit` is copied into the closure because the argument given to change() is gone by the time
    // the removal runs.
    auto change = [cash](std::function<void(CashBean &)> edit) {
        return [cash, edit](qint64 id) {
            CashBean changed = cash(id);
            edit(changed);
            CashManager::instance().updateCash(changed);
        };
    };
    // An account leaves its pages in three ways, and only deletion takes the row away. Archiving
    // sets `state` here, where loans and plans set `del`, and moving takes the account from book
    // 1, where it was created, to book 2. The pages have to close although the row still exists.
    return {"account",
            QStringLiteral("cash"),
            [] {
                CashBean cash;
                cash.name = QStringLiteral("零钱");
                cash.ctid = 1;
                cash.bid = 1;
                return *CashManager::instance().updateCash(cash).cid;
            },
            {{"CashPage",
              [cash](qint64 id) {
                  QCoro::Task<> opening = CashPage::pushOrShow(AppNavigator::global(), cash(id));
                  Q_UNUSED(opening);
              },
              {}},
             {"CashEditPage", [cash](qint64 id) { CashEditPage::show(AppNavigator::global(), cash(id)); },
              QStringLiteral("CashEditSave")}},
            {{"deleted", [cash](qint64 id) { CashManager::instance().deleteCash(cash(id)); }},
             {"archived", change([](CashBean &changed) { changed.state = 1; })},
             {"moved", change([](CashBean &changed) { changed.bid = 2; })}}};
}

// Reimbursement projects (type 1) and shopping lists (3) share `common_group`
// and its archive flag.
RecordKind commonGroupKind(const char *name, qint64 type, QList<RecordKind::Opener> openers)
{
    auto group = [](qint64 id) { return storedRow<CommonGroupDao>("common_group", "cmgid", id); };
    // Archiving has a manager call of its own here, so no flag is set by hand as it is for loans
    // or accounts.
    return {name,
            QStringLiteral("common_group"),
            [type] {
                CommonGroupBean group;
                group.type = type;
                group.name = QStringLiteral("出差报销");
                group.date = QDateTime(QDate::currentDate(), QTime(9, 0));
                return *CommonGroupManager::instance().updateGroup(group).cmgid;
            },
            std::move(openers),
            {{"deleted", [group](qint64 id) { CommonGroupManager::instance().deleteGroup(group(id)); }},
             {"archived", [group](qint64 id) { CommonGroupManager::instance().archiveGroup(group(id)); }}}};
}

// An entry of a shopping list, edited in its sheet.
RecordKind shoppingEntryKind()
{
    auto entry = [](qint64 id) { return storedRow<ShoppingBeanDao>("shopping", "sid", id); };
    return {"shopping entry",
            QStringLiteral("shopping"),
            [] {
                ShoppingBean entry;
                entry.name = QStringLiteral("牛奶");
                return dbInstance().dao<ShoppingBeanDao>().insertFn(entry);
            },
            {{"ShoppingEditSheet",
              [entry](qint64 id) {
                  QCoro::Task<> opening = ShoppingEditSheet::show(AppNavigator::global(), entry(id));
                  Q_UNUSED(opening);
              },
              QStringLiteral("ShoppingSaveButton")}},
            {{"deleted", [](qint64 id) {
                  // Raw SQL bypasses the managers and DAOs that the other kinds go through, so the
                  // change to the table is announced by hand on the next line. The open sheet
                  // learns from that notice that its entry may be gone.
                  dbInstance().database().execute(QStringLiteral("DELETE FROM shopping WHERE sid = ?"), {id});
                  dbInstance().changeListener().announce(QStringLiteral("shopping"));
              }}}};
}

// Both group kinds read their row through this when a page opens, so the group has to be in the
// table at that moment.
CommonGroupBean groupRow(qint64 id)
{
    return storedRow<CommonGroupDao>("common_group", "cmgid", id);
}

QList<RecordKind> commonGroupKinds()
{
    return {
        commonGroupKind("reimbursement project", 1,
                        {{"ReimburseGroupDetailPage",
                          [](qint64 id) {
                              // This page takes statistics and not the bare row, so they are
                              // worked out from the stored group first.
                              ReimburseGroupDetailPage::pushOrShow(AppNavigator::global(),
                                                                   ReimburseController::getGroupStats(groupRow(id)));
                          },
                          {}},
                         {"ReimburseGroupEditSheet",
                          [](qint64 id) { ReimburseGroupEditSheet::show(AppNavigator::global(), groupRow(id)); },
                          QStringLiteral("GroupEditSave")}}),
        commonGroupKind("shopping list", 3,
                        {{"ShoppingGroupDetailPage",
                          [](qint64 id) {
                              // This opener names no save control, so the string stays empty and
                              // the page is checked only for closing. The list is built from its
                              // row before the push, as the deposit is.
                              pushOver([group = ShoppingGroup(groupRow(id))](int, bool isDialog,
                                                                             std::function<void()> close) {
                                  return new ShoppingGroupDetailPage(group, isDialog, std::move(close));
                              });
                          }}}),
    };
}

// The stored values of one row; none once it is gone.
QList<SqlValue> rowValues(const QString &table, const QString &idColumn, qint64 id)
{
    // Takes every column in the table's order, so two readings are equal only if nothing in the
    // row changed. A count would not show a save that overwrites an archived row.
    const QList<SqlRow> rows
        = DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM `%1` WHERE `%2` = ?").arg(table, idColumn), {id});
    QList<SqlValue> values;
    // An empty list stands for a row that is gone, so a deleted record that gets written back
    // shows up as a difference.
    if (!rows.isEmpty()) {
        for (int column = 0; column < rows.first().columnCount(); ++column)
            values << rows.first().at(column);
    }
    return values;
}

// The dialog a save opened over its page: a dialog standing that holds
// neither the page nor the earlier pages.
ZyDialogRoute *questionOver(QWidget *page, const QList<QPointer<QWidget>> &earlier)
{
    // Null when the wait runs out, which the test reports as a save that asked nothing. With
    // several candidates the last one met is taken.
    ZyDialogRoute *route = nullptr;
    processEventsUntil([&] {
        route = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *found = qobject_cast<ZyDialogRoute *>(widget);
            // The page may itself stand in a ZyDialogRoute, so the route that holds it must not be
            // taken for the question, nor may one that is already closing.
            if (!found || !found->isVisible() || found->isClosing() || found->isAncestorOf(page))
                continue;
            // Pages of earlier rounds can still be fading out in their dialogs. Entries whose page
            // was deleted are null and are passed over.
            if (std::none_of(earlier.begin(), earlier.end(), [found](const QPointer<QWidget> &before) {
                    return before && found->isAncestorOf(before);
                }))
                route = found;
        }
        return route != nullptr;
    });
    return route;
}

// Types `text` into the dialog's field and confirms with Return.
std::function<void(ZyDialogRoute *)> typeAndConfirm(const QString &text)
{
    // Returns the steps instead of running them, as the dialog does not exist yet when the table
    // of saves is built. `text` is copied for the same reason.
    return [text](ZyDialogRoute *route) {
        auto *field = route->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        // Keys are sent only once the field really has the focus; if it does not get it, the steps
        // end here and nothing is typed.
        ASSERT_TRUE(processEventsUntil([field] { return field->hasFocus(); }));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
}

// Clicks the dialog's button that reads `text`.
std::function<void(ZyDialogRoute *)> clickText(const QString &text)
{
    // The text stands in a label inside the button, so the visible label is found first and its
    // parent is clicked in the middle. The text must match exactly, and hidden labels do not
    // count.
    return [text](ZyDialogRoute *route) {
        QLabel *label = nullptr;
        for (QLabel *candidate : route->findChildren<QLabel *>()) {
            if (candidate->text() == text && candidate->isVisible())
                label = candidate;
        }
        ASSERT_NE(label, nullptr) << text.toStdString();
        QWidget *button = label->parentWidget();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
}

// An editor whose save first waits for a question; the row goes meanwhile.
struct WaitingSave
{
    // The test uses the parts in this order: create the row, open the page, click the save, wait
    // for the question, remove the record, answer. This name only goes into the messages.
    const char *name;
    QString table;
    // Needed here and not in RecordKind, because this test compares the row's values and not just
    // the counts.
    QString idColumn;
    std::function<qint64()> create;
    const char *page;
    std::function<void(qint64)> open;
    QString saveControl;
    std::function<void(qint64)> remove;
    // Runs after the record is gone, and only if the question is still on screen.
    std::function<void(ZyDialogRoute *)> answer;
};

// Like the asset of assetKind() but with no name, which is what makes the gold and item editors
// ask for one when they save.
qint64 unnamedAsset(qint64 type)
{
    AssetBean asset;
    asset.type = type;
    asset.quantity = 1;
    asset.unitPrice = 100;
    asset.totalCost = 100;
    asset.date = QDateTime(QDate::currentDate(), QTime(9, 0));
    return dbInstance().dao<AssetBeanDao>().insertFn(asset);
}

QList<WaitingSave> waitingSaves()
{
    // Gold and items lie in the same table, so one closure archives either.
    const auto archiveAsset = [](qint64 id) {
        AssetBean archived = assetRow(id);
        archived.del = 1;
        dbInstance().dao<AssetBeanDao>().updateFn(archived);
    };
    const auto cash = [](qint64 id) { return storedRow<CashDao>("cash", "cid", id); };
    const auto deposit = [](qint64 id) { return storedRow<RecycleBillDao>("recycle_bill", "rbid", id); };
    return {
        // An account without an icon is asked about one; "取消" goes on.
        {"account", QStringLiteral("cash"), QStringLiteral("cid"),
         [] {
             // Has a name but no icon, so the save stops at the question about the icon and not at
             // one about the name.
             CashBean made;
             made.name = QStringLiteral("零钱");
             made.ctid = 1;
             made.bid = 1;
             return *CashManager::instance().updateCash(made).cid;
         },
         "CashEditPage", [cash](qint64 id) { CashEditPage::show(AppNavigator::global(), cash(id)); },
         QStringLiteral("CashEditSave"),
         [cash](qint64 id) {
             CashBean archived = cash(id);
             archived.state = 1;
             CashManager::instance().updateCash(archived);
         },
         clickText(QStringLiteral("取消"))},
        // Unnamed records are asked for their name first.
        {"gold", QStringLiteral("assets"), QStringLiteral("aid"), [] { return unnamedAsset(1); }, "GoldEditPage",
         [](qint64 id) { GoldEditPage::show(AppNavigator::global(), assetRow(id)); }, QStringLiteral("goldConfirm"),
         archiveAsset, typeAndConfirm(QStringLiteral("Bangle"))},
        {"item", QStringLiteral("assets"), QStringLiteral("aid"), [] { return unnamedAsset(2); }, "ItemEditPage",
         [](qint64 id) { ItemEditPage::open(AppNavigator::global(), assetRow(id), {}); },
         QStringLiteral("ItemEditConfirm"), archiveAsset, typeAndConfirm(QStringLiteral("Camera"))},
        {"deposit", QStringLiteral("recycle_bill"), QStringLiteral("rbid"),
         [] {
             // The same deposit as in depositKind() without its name, so that its save has to ask
             // for one.
             RecycleBillBean row;
             row.type = 1;
             row.bill.bid = 1;
             row.startDate = QDateTime(QDate::currentDate(), QTime(9, 0));
             row.state = 0;
             row.setFixedDeposit(FixedDepositExtra(nlohmann::ordered_json {{"amount", 1000.0}, {"rate", 2.0}}));
             return *RecycleController::instance().updateRecycleBill(row).rbid;
         },
         "FixedDepositEditPage",
         [deposit](qint64 id) {
             pushOver([row = deposit(id)](int level, bool isDialog, std::function<void()> close) {
                 return new FixedDepositEditPage(row, level, isDialog, std::move(close));
             });
         },
         QStringLiteral("depositSave"),
         [deposit](qint64 id) { RecycleController::instance().deleteRecycle(deposit(id), true); },
         typeAndConfirm(QStringLiteral("One year"))},
    };
}

class RecordPresenceWatchTest : public MainWindowTest
{
protected:
    // As the program does at start-up: responsive pages open in the modal
    // dialog outside a layout scope.
    void SetUp() override
    {
        // The base class sets up first and tears down last, so the opener is installed and taken
        // back while the base's surroundings stand.
        MainWindowTest::SetUp();
        installResponsiveDialogOpener();
    }
    void TearDown() override
    {
        // The opener is set for the whole program and would otherwise carry over into the tests
        // that run next.
        setResponsiveDialogOpener({});
        MainWindowTest::TearDown();
    }
};

TEST_F(RecordPresenceWatchTest, APageClosesAndWritesNothingWhenItsRecordGoes)
{
    openMainWindow();
    // The window shows its notices itself; the refusals are read here.
    setToastPresenter(&toasts);
    QList<RecordKind> kinds {
        installmentKind("installment", 0),
        installmentKind("mortgage", 2),
        loanKind(),
        depositKind(),
        savingPlanKind(),
        targetDayKind(),
        invoiceKind(),
        bookKind(),
        accountKind(),
    };
    kinds.append(assetKinds());
    kinds.append(commonGroupKinds());
    kinds.append(shoppingEntryKind());
    // Grows through all the kinds and is not cleared between them, since different kinds of one
    // family open the same page classes.
    QList<QPointer<QWidget>> earlier;
    for (const RecordKind &kind : kinds) {
        // Every page meets every removal of its kind, each time with a row of its own. A saving
        // plan, with three pages and two removals, goes round six times.
        for (const RecordKind::Opener &opener : kind.openers) {
            for (const auto &[how, remove] : kind.removals) {
                const std::string label = std::string(kind.name) + " " + opener.page + " " + how;
                const qint64 id = kind.create();
                // Lets the notices about the new row run out, so that what reaches the page later
                // is about its removal.
                drainEvents();
                opener.open(id);
                const QPointer<QWidget> page = openedPage(QString::fromLatin1(opener.page), earlier);
                // Added before the check below, so the list holds this page from now on; the next
                // round may open the same class while this one is still visible.
                earlier.append(page);
                ASSERT_TRUE(page) << label << ": the page did not open";
                remove(id);
                // Counted after the removal and not before, so the figures already lack a deleted
                // row and still hold an archived one. A later difference means that something was
                // written.
                const qint64 bills = rowCount(QStringLiteral("bill_record"));
                const qint64 rows = rowCount(kind.table);
                if (!opener.saveControl.isEmpty()) {
                    // Tapped before the change stream told the page: the save
                    // itself has to find the row gone.
                    if (opener.edit)
                        opener.edit(page);
                    clickNamed(page, opener.saveControl);
                    drainEvents();
                    EXPECT_EQ(rowCount(QStringLiteral("bill_record")), bills) << label;
                    EXPECT_EQ(rowCount(kind.table), rows) << label;
                    // The toast shows that the save ran and was refused. Unchanged counts alone
                    // would also come from a click that did nothing.
                    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("记录不存在")))
                        << label << " " << toasts.messages.join(u'|').toStdString();
                }
                EXPECT_TRUE(processEventsUntil([&] { return !isOpen(page); })) << label << ": the page stayed open";
                // Counted again because a write could also come while the page closes, and because
                // pages without a save are checked only here.
                EXPECT_EQ(rowCount(QStringLiteral("bill_record")), bills) << label;
                EXPECT_EQ(rowCount(kind.table), rows) << label;
                // The refusal of one round must not answer for the next.
                toasts.messages.clear();
            }
        }
    }
}

// Here the record goes after the save has begun: page and row both exist when the save is clicked,
// and the question holds it up while the row is taken away. A look at the database before the
// question is therefore not enough; the save has to look again after the answer.
TEST_F(RecordPresenceWatchTest, ASaveWaitingForAnAnswerWritesNothingForARecordThatWentMeanwhile)
{
    openMainWindow();
    setToastPresenter(&toasts);
    // The questions are asked in the window's dialogs, as the program asks them.
    installStandardDialogPresenters();
    // Runs on every way out, including a failed ASSERT, which returns from the test at once. The
    // presenters are set for the whole program and would otherwise serve the next test as well.
    const auto restore = qScopeGuard([] {
        setTipDialogPresenter({});
        setConfirmDialogPresenter({});
        setActionSheetPresenter({});
        setPinCodeConfirmPresenter({});
    });
    QList<QPointer<QWidget>> earlier;
    for (const WaitingSave &save : waitingSaves()) {
        const qint64 id = save.create();
        drainEvents();
        save.open(id);
        const QPointer<QWidget> page = openedPage(QString::fromLatin1(save.page), earlier);
        earlier.append(page);
        ASSERT_TRUE(page) << save.name << ": the page did not open";
        clickNamed(page, save.saveControl);
        // Waiting for the question makes sure that the save is under way before the record is
        // removed; removed earlier, it would only repeat the case of the test above.
        ZyDialogRoute *question = questionOver(page, earlier);
        ASSERT_NE(question, nullptr) << save.name << ": the save asked nothing";
        save.remove(id);
        // The row as the removal left it: for the account an archived row with `state` 1, for the
        // deleted deposit an empty list. The comparison at the end is with this and not with the
        // row as it was created.
        const QList<SqlValue> left = rowValues(save.table, save.idColumn, id);
        const qint64 bills = rowCount(QStringLiteral("bill_record"));
        const qint64 rows = rowCount(save.table);
        // The page may close on the removal and take its question along. Then there is nothing to
        // answer, and the checks below have to hold all the same.
        if (QPointer<ZyDialogRoute> standing(question); standing && standing->isVisible())
            save.answer(standing);
        EXPECT_TRUE(processEventsUntil([&] { return !isOpen(page); })) << save.name << ": the page stayed open";
        // Whatever the answered save still has queued gets its turn before the row is read again.
        drainEvents();
        // Shows a save that puts the old record back over the archived one: for the account
        // `state` would no longer be 1, while the number of rows stayed the same.
        EXPECT_EQ(rowValues(save.table, save.idColumn, id), left) << save.name;
        EXPECT_EQ(rowCount(save.table), rows) << save.name;
        EXPECT_EQ(rowCount(QStringLiteral("bill_record")), bills) << save.name;
        toasts.messages.clear();
    }
}

} // namespace RecordPresenceWatchTests
