// The side ledgers' detail pages as a person meets them in a real window:
// a page left open while the record it shows is changed from another page,
// or while the theme is switched from the title bar, must look as the same
// page opened afresh afterwards.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/bill_edit/bill_time_popup.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/item_hide_page.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/loan/loan_pages.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/calendar/app_calendar_page.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/number_input.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/recycle_date_sheet.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

const QDateTime kHandsOnDay(QDate(2026, 3, 2), QTime(9, 30));

// One detail page: how it opens over the window and how it is found.
struct HandsOnDetail
{
    QString name;
    std::function<QCoro::Task<>(QWidget *)> show;
    std::function<QWidget *(QWidget *)> find;
    // A change to the shown record, as another page makes it.
    std::function<void()> changeElsewhere;
    // The record deleted, as another page deletes it.
    std::function<void()> deleteElsewhere = {};
    // The part of the page the pointer rests on while it is grabbed; none:
    // the pointer is off the window.
    std::function<QWidget *(QWidget *page)> pointedAt = {};
};

template<class Page> std::function<QWidget *(QWidget *)> handsOnFind()
{
    return [](QWidget *window) -> QWidget * { return visibleChild<Page>(window); };
}

class HandsOnDetailScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        installResponsiveDialogOpener();
    }

    void TearDown() override
    {
        opening_.clear();
        setResponsiveDialogOpener({});
        AppearanceScreenTest::TearDown();
    }

    static AssetBean storeAsset(qint64 type, const QString &name, double price, const QString &extra = QString())
    {
        AssetBean asset;
        asset.type = type;
        asset.name = name;
        asset.quantity = type == 1 ? 10 : 1;
        asset.unitPrice = price;
        asset.totalCost = price * asset.quantity;
        asset.date = kHandsOnDay;
        asset.createTime = kHandsOnDay;
        asset.bid = 1;
        asset.remark = QStringLiteral("出差常用");
        if (!extra.isEmpty())
            asset.extra = extra;
        asset.aid = dbInstance().dao<AssetBeanDao>().insertFn(asset);
        return asset;
    }

    // A loan lent to the contact 李四 (7).
    static LoanBean storeContactLoan()
    {
        DB::instance().sql().execute(
            QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (7, 2, '李四')"));
        LoanBean loan;
        loan.name = QStringLiteral("7");
        loan.loanType = 2;
        loan.amount = 1000;
        loan.bid = 1;
        loan.date = kHandsOnDay;
        loan.remark = QStringLiteral("房租押金");
        return CashManager::instance().updateLoan(loan);
    }

    static SavingBankBean storeSavingPlan()
    {
        SavingBankBean saving;
        saving.name = QStringLiteral("trip");
        saving.type = 2;
        saving.intervalMoney = 5000;
        saving.startMoney = 300;
        saving.startDate = QDateTime(QDate(2026, 3, 15), QTime(0, 0));
        return SavingBankManager::instance().update(saving);
    }

    // Another page renames the asset and changes its price.
    static std::function<void()> renameAsset(qint64 aid)
    {
        return [aid] {
            AssetBean asset = *dbInstance().dao<AssetBeanDao>().assetOf(aid);
            asset.name = QStringLiteral("改名之后");
            asset.remark = QStringLiteral("新的备注");
            dbInstance().dao<AssetBeanDao>().updateFn(asset);
        };
    }

    static std::function<void()> deleteAsset(qint64 aid)
    {
        return [aid] { dbInstance().dao<AssetBeanDao>().deleteFn(*dbInstance().dao<AssetBeanDao>().assetOf(aid)); };
    }

    QList<HandsOnDetail> seedDetails()
    {
        QList<HandsOnDetail> details;
        const AssetBean gold = storeAsset(1, QStringLiteral("手镯"), 500);
        details.append({QStringLiteral("gold-detail"),
                        [gold](QWidget *over) { return GoldDetailSheet::show(over, gold); },
                        handsOnFind<GoldDetailSheet>(), renameAsset(*gold.aid), deleteAsset(*gold.aid)});
        const AssetBean item = storeAsset(2, QStringLiteral("降噪耳机"), 1299);
        details.append({QStringLiteral("item-detail"),
                        [item](QWidget *over) { return ItemDetailPage::show(over, item); },
                        handsOnFind<ItemDetailPage>(), renameAsset(*item.aid), deleteAsset(*item.aid)});
        const AssetBean subscription
            = storeAsset(3, QStringLiteral("Notes"), 98, QStringLiteral(R"({"type":1,"category":"生产力"})"));
        details.append({QStringLiteral("subscription-detail"),
                        [subscription](QWidget *over) { return SubscriptionDetailSheet::show(over, subscription); },
                        handsOnFind<SubscriptionDetailSheet>(), renameAsset(*subscription.aid),
                        deleteAsset(*subscription.aid)});
        TargetDayBean day;
        day.name = QStringLiteral("旅行出发");
        day.date = QDateTime(QDate::currentDate().addDays(45), QTime(0, 0));
        day.createDate = day.date;
        day.isNongli = false;
        day = TargetDayManager::instance().updateTargetDay(day);
        day_ = day;
        details.append({QStringLiteral("target-day-detail"),
                        [day](QWidget *over) { return TargetDayDetailPage::show(over, day); },
                        handsOnFind<TargetDayDetailPage>(),
                        [id = day.targetId] {
                            for (TargetDayBean stored : TargetDayManager::instance().targetDays().get()) {
                                if (stored.targetId != id)
                                    continue;
                                stored.name = QStringLiteral("改名之后");
                                TargetDayManager::instance().updateTargetDay(stored);
                            }
                        },
                        [day] { awaitTask(TargetDayManager::instance().deleteTargetDay(day)); }});
        return details;
    }

    // The editors of the seeded records (and the gold sale sheet), each on
    // its stored record.
    QList<HandsOnDetail> seedEditors()
    {
        seedDetails();
        const AssetBean gold = *dbInstance().dao<AssetBeanDao>().assetOf(1);
        const TargetDayBean day = day_;
        const LoanBean loan = storeContactLoan();
        return {
            {QStringLiteral("loan-pay-sheet"),
             [loan](QWidget *over) -> QCoro::Task<> { co_await LoanPayPage::pushOrShow(over, loan); },
             handsOnFind<LoanBillPage>(),
             {}},
            {QStringLiteral("loan-editor"),
             [loan](QWidget *over) -> QCoro::Task<> { co_await LoanEditPage::show(over, loan); },
             handsOnFind<LoanEditPage>(),
             {}},
            {QStringLiteral("gold-sale-sheet"),
             [gold](QWidget *over) -> QCoro::Task<> { co_await GoldTransactionSheet::show(over, gold, 1); },
             handsOnFind<GoldTransactionSheet>(),
             {}},
            {QStringLiteral("gold-editor"),
             [gold](QWidget *over) -> QCoro::Task<> { co_await GoldEditPage::show(over, gold); },
             handsOnFind<GoldEditPage>(),
             {}},
            {QStringLiteral("item-editor"),
             [](QWidget *over) -> QCoro::Task<> {
                 co_await ItemEditPage::open(over, *dbInstance().dao<AssetBeanDao>().assetOf(2), {});
             },
             handsOnFind<ItemEditPage>(),
             {}},
            {QStringLiteral("subscription-editor"),
             [](QWidget *over) -> QCoro::Task<> {
                 co_await SubscriptionEditPage::open(over, dbInstance().dao<AssetBeanDao>().assetOf(3));
             },
             handsOnFind<SubscriptionEditPage>(),
             {}},
            {QStringLiteral("target-day-editor"),
             [day](QWidget *over) -> QCoro::Task<> { co_await TargetDayEditPage::show(over, day); },
             handsOnFind<TargetDayEditPage>(),
             {}},
        };
    }

    // The choosers a bill and the bill filter open, over a few accounts,
    // contacts and members.
    QList<HandsOnDetail> seedChoosers()
    {
        SqlConnection &sql = DB::instance().sql();
        sql.execute(QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon) VALUES "
                                   "(8, '招商银行', 1, 500, 0, 1), (9, '钱包', 1, 20, 0, 1)"));
        sql.execute(
            QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三'), (4, 2, 'Alice')"));
        sql.execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (5, '妈妈'), (6, '小明')"));
        const auto chooser = [](const QString &name, std::function<QCoro::Task<>(QWidget *)> show,
                                std::function<QWidget *(QWidget *)> find) {
            return HandsOnDetail {name, std::move(show), std::move(find), {}};
        };
        return {
            chooser(
                QStringLiteral("account-chooser"),
                [](QWidget *over) -> QCoro::Task<> { co_await CashChooseSheet::show(over, {}); },
                handsOnFind<CashChoosePanel>()),
            chooser(
                QStringLiteral("contact-chooser"),
                [](QWidget *over) -> QCoro::Task<> { co_await ContactChooseSheet::show(over, std::nullopt); },
                handsOnFind<ContactChooseSheet>()),
            chooser(
                QStringLiteral("member-chooser"),
                [](QWidget *over) -> QCoro::Task<> { co_await MemberChooseSheet::show(over, {}); },
                handsOnFind<MemberChooseSheet>()),
            chooser(
                QStringLiteral("filter-types"),
                [](QWidget *over) -> QCoro::Task<> { co_await FilterBillTypeChooseSheet::show(over); },
                handsOnFind<FilterBillTypeChooseSheet>()),
            chooser(
                QStringLiteral("filter-accounts"),
                [](QWidget *over) -> QCoro::Task<> { co_await FilterCashChooseSheet::show(over); },
                handsOnFind<FilterCashChooseSheet>()),
            chooser(
                QStringLiteral("filter-members"),
                [](QWidget *over) -> QCoro::Task<> { co_await FilterMemberChooseSheet::show(over); },
                handsOnFind<FilterMemberChooseSheet>()),
            chooser(
                QStringLiteral("filter-contacts"),
                [](QWidget *over) -> QCoro::Task<> { co_await FilterContactChooseSheet::show(over); },
                handsOnFind<FilterContactChooseSheet>()),
        };
    }

    // A contact with a loan, a saving plan and an archived item, with the
    // pages that list them.
    QList<HandsOnDetail> seedItemViewLists()
    {
        seedDetails();
        AssetBean archived = *dbInstance().dao<AssetBeanDao>().assetOf(2);
        archived.del = 1;
        dbInstance().dao<AssetBeanDao>().updateFn(archived);
        storeContactLoan();
        const SavingBankBean saving = storeSavingPlan();
        return {
            {QStringLiteral("contact-loans"),
             [](QWidget *over) -> QCoro::Task<> {
                 co_await ContactPage::show(over, Contact(*CommonGroupManager::instance().groupOf(7)));
             },
             handsOnFind<ContactPage>(),
             {}},
            {QStringLiteral("saving-plan-detail"),
             [saving](QWidget *over) -> QCoro::Task<> {
                 SavingBankDetailPage::open(over, saving);
                 co_return;
             },
             handsOnFind<SavingBankDetailPage>(),
             {},
             [saving] { SavingBankManager::instance().remove(saving); }},
            {QStringLiteral("archived-items"),
             [](QWidget *over) -> QCoro::Task<> { co_await ItemArchivedPage::open(over, {}); },
             handsOnFind<ItemArchivedPage>(),
             {}},
        };
    }

    std::vector<QCoro::Task<>> opening_;
    TargetDayBean day_;

    QWidget *open(const HandsOnDetail &detail)
    {
        QWidget *over = shownMorePage();
        if (!over)
            return nullptr;
        // The pointer off the window: a row under it would show its hover in
        // one build of the page and not in the other.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        // The page lives as long as its task.
        opening_.push_back(detail.show(over));
        QWidget *page = detail.find(app.get());
        drainEvents();
        return page;
    }

    void close(QWidget *page)
    {
        const QPointer<QWidget> closing(page);
        QTest::keyClick(page, Qt::Key_Escape);
        processEventsUntil([closing] { return !closing || !closing->isVisible(); });
        drainEvents();
    }

    // The share of pixels in which the live page differs from a fresh one;
    // both are kept when they differ.
    static double differs(const QImage &live, const QImage &fresh, const QString &what)
    {
        const double share = live.size() == fresh.size() ? differingShare(live, fresh, live.rect()) : 1.0;
        if (share >= 0.002) {
            keepPicture(live, QStringLiteral("hands-on-") + what + QStringLiteral("-live"));
            keepPicture(fresh, QStringLiteral("hands-on-") + what + QStringLiteral("-fresh"));
        }
        return share;
    }

    // Moves the pointer onto the part of `page` that `detail` points at, as
    // a person's mouse does, and waits until it shows its hover.
    static void pointAt(const HandsOnDetail &detail, QWidget *page)
    {
        if (!detail.pointedAt)
            return;
        QWidget *part = detail.pointedAt(page);
        ASSERT_NE(part, nullptr);
        const QPoint centre = part->rect().center();
        QCursor::setPos(part->mapToGlobal(centre));
        QTest::mouseMove(part, centre);
        processEventsUntil([part] { return part->underMouse(); });
        drainEvents();
    }

    // The page open while `change` runs, against the page opened afresh.
    void expectLiveAsFresh(const HandsOnDetail &detail, const QString &what, const std::function<void()> &change)
    {
        SCOPED_TRACE((detail.name + QLatin1Char(' ') + what).toStdString());
        QWidget *page = open(detail);
        ASSERT_NE(page, nullptr);
        settledGrab(page);
        change();
        drainEvents();
        page = detail.find(app.get());
        ASSERT_NE(page, nullptr);
        pointAt(detail, page);
        const QImage live = settledGrab(page);
        close(page);
        page = open(detail);
        ASSERT_NE(page, nullptr);
        pointAt(detail, page);
        const QImage fresh = settledGrab(page);
        close(page);
        EXPECT_LT(differs(live, fresh, detail.name + QLatin1Char('-') + what), 0.002);
    }

    // Each page open while the title bar's switch turns the theme and turns
    // it back, against the page opened afresh each time.
    void expectEachFollowsTheSwitch(const QList<HandsOnDetail> &pages)
    {
        for (const HandsOnDetail &detail : pages) {
            expectLiveAsFresh(detail, QStringLiteral("switched"), [this] { clickThemeSwitch(app.get()); });
            expectLiveAsFresh(detail, QStringLiteral("switched-back"), [this] { clickThemeSwitch(app.get()); });
        }
    }

    // The parts `grabParts` shows in the open window, the switch made while
    // they show, against the same parts of a window opened afresh in the
    // theme switched to (parts too small to tell in a grab of a whole page).
    void expectPartsFollowTheSwitch(const QString &name, const std::function<QList<QImage>()> &grabParts)
    {
        grabParts();
        clickThemeSwitch(app.get());
        const QList<QImage> live = grabParts();
        app.reset();
        drainEvents();
        openMainWindow();
        const QList<QImage> fresh = grabParts();
        ASSERT_EQ(live.size(), fresh.size());
        for (int index = 0; index < live.size(); ++index) {
            ASSERT_FALSE(live.at(index).isNull()) << name.toStdString() << " part " << index;
            EXPECT_LT(differs(live.at(index), fresh.at(index), name + QStringLiteral("-part-%1").arg(index)), 0.002);
        }
    }

    // Each page that has a record to delete closes when another page
    // deletes it while it is open.
    void expectEachClosesWhenDeleted(const QList<HandsOnDetail> &pages)
    {
        for (const HandsOnDetail &detail : pages) {
            if (!detail.deleteElsewhere)
                continue;
            SCOPED_TRACE(detail.name.toStdString());
            const QPointer<QWidget> page = open(detail);
            ASSERT_NE(page, nullptr);
            detail.deleteElsewhere();
            EXPECT_TRUE(processEventsUntil([page] { return !page || !page->isVisible(); }));
            drainEvents();
        }
    }
};

TEST_P(HandsOnDetailScreenTest, ADetailPageOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QList<HandsOnDetail> details = seedDetails();
    openMainWindow();
    expectEachFollowsTheSwitch(details);
}

TEST_P(HandsOnDetailScreenTest, AChooserOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QList<HandsOnDetail> choosers = seedChoosers();
    openMainWindow();
    expectEachFollowsTheSwitch(choosers);
}

// The text a focused field shows, and whether it takes typed text.
std::optional<QString> handsOnFieldText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field); line && !line->isReadOnly())
        return line->text();
    if (auto *number = qobject_cast<NumberCustomInput *>(field))
        return number->text();
    return std::nullopt;
}

TEST_P(HandsOnDetailScreenTest, AValueTypedOverAFilledFieldOfAnEditorReplacesIt)
{
    const QList<HandsOnDetail> editors = seedEditors();
    openMainWindow();
    for (const HandsOnDetail &editor : editors) {
        // The sale and repayment sheets open with their fields blank; the loan
        // editor's amount is typed in a number dialog that opens empty.
        if (editor.name.endsWith(QLatin1String("-sheet")) || editor.name == QStringLiteral("loan-editor"))
            continue;
        SCOPED_TRACE(editor.name.toStdString());
        QWidget *page = open(editor);
        ASSERT_NE(page, nullptr);
        page->activateWindow();
        QWidget *first = nullptr;
        int filled = 0;
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
            drainEvents();
            QWidget *field = QApplication::focusWidget();
            if (!field || !page->isAncestorOf(field))
                continue;
            if (field == first)
                break;
            if (!first)
                first = field;
            const std::optional<QString> before = handsOnFieldText(field);
            if (!before || before->isEmpty())
                continue;
            ++filled;
            QTest::keyClicks(field, QStringLiteral("7"));
            drainEvents();
            EXPECT_EQ(handsOnFieldText(field).value_or(QString()), QStringLiteral("7"))
                << field->metaObject()->className() << " " << field->objectName().toStdString() << " held "
                << before->toStdString();
        }
        EXPECT_GT(filled, 0);
        // A fresh window for the next editor: this one holds unsaved changes.
        opening_.clear();
        app.reset();
        drainEvents();
        openMainWindow();
    }
}

TEST_P(HandsOnDetailScreenTest, AnEditorOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QList<HandsOnDetail> editors = seedEditors();
    openMainWindow();
    expectEachFollowsTheSwitch(editors);
}

// The ledgers' lists holding the seeded records, with the switch made while
// each is open, against the window built afresh in the theme switched to.
TEST_P(HandsOnDetailScreenTest, ALedgerListOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    seedDetails();
    SqlConnection &sql = DB::instance().sql();
    sql.execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三')"));
    LoanBean loan;
    loan.name = QStringLiteral("3");
    loan.loanType = 2;
    loan.amount = 1000;
    loan.bid = 1;
    loan.date = kHandsOnDay;
    loan.backDate = QDateTime(QDate::currentDate().addDays(3), QTime(0, 0));
    CashManager::instance().updateLoan(loan);
    storeSavingPlan();
    openMainWindow();
    for (const MoreEntry entry : {MoreEntry::goldPrice, MoreEntry::itemManager, MoreEntry::subscriptionManager,
                                  MoreEntry::targetDay, MoreEntry::loan, MoreEntry::savingBank, MoreEntry::reimburse}) {
        SCOPED_TRACE(MoreEntries::name(entry).toStdString());
        const auto show = [this, entry] {
            opening_.push_back(HomeShellController::goToMore(entry));
            drainEvents();
            return settledGrab(app.get());
        };
        show();
        clickThemeSwitch(app.get());
        const QImage live = settledGrab(app.get());
        opening_.clear();
        app.reset();
        drainEvents();
        openMainWindow();
        const QImage fresh = show();
        EXPECT_LT(differs(live, fresh, QStringLiteral("list-") + MoreEntries::name(entry)), 0.002);
    }
}

// The dialogs whose buttons take their fill and text from the theme, and the
// calendar of the overview, with the switch made while each is open.
TEST_P(HandsOnDetailScreenTest, AThemedDialogOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 30));
    const QList<HandsOnDetail> dialogs {
        {QStringLiteral("repeat-rule-sheet"),
         [](QWidget *over) -> QCoro::Task<> {
             co_await RecycleDateSheet::show(over, RecycleDate {RecycleUnit::week, {1, 3}});
         },
         handsOnFind<RecycleDateSheet>(),
         {},
         {},
         [](QWidget *page) -> QWidget * { return static_cast<RecycleDateSheet *>(page)->confirmButton(); }},
        {QStringLiteral("date-time-panel"),
         [start](QWidget *over) -> QCoro::Task<> { co_await showBillTimePopup(over, start); },
         handsOnFind<DatePickerFluentDialog>(),
         {},
         {},
         [](QWidget *page) -> QWidget * { return static_cast<DatePickerFluentDialog *>(page)->confirmButton(); }},
        {QStringLiteral("tip-dialog"),
         [](QWidget *) -> QCoro::Task<> {
             TipDialogOptions options;
             options.showService = true;
             co_await showTipDialog(QStringLiteral("提示"), QStringLiteral("同步已完成"), options);
         },
         handsOnFind<TipDialogView>(),
         {}},
        {QStringLiteral("action-sheet"),
         [](QWidget *over) -> QCoro::Task<> {
             co_await showActionSheetDialog(over, QStringLiteral("排序方式"),
                                            {QStringLiteral("按时间"), QStringLiteral("按金额")});
         },
         handsOnFind<ActionSheetView>(),
         {}},
    };
    openMainWindow();
    expectEachFollowsTheSwitch(dialogs);
}

// The calendar of the overview and its month summary (the summary's swap
// mark is too small to show in a grab of the whole page).
TEST_P(HandsOnDetailScreenTest, TheCalendarOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    openMainWindow();
    expectPartsFollowTheSwitch(QStringLiteral("calendar"), [this] {
        HomeShellController::goToTab(Shell::AppPage::overview);
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        auto *page = visibleChild<AppCalendarPage>(app.get());
        auto *summary = page ? page->findChild<QWidget *>(QStringLiteral("calendarSummaryTap")) : nullptr;
        return QList<QImage> {page ? settledGrab(page) : QImage(), summary ? settledGrab(summary) : QImage()};
    });
}

// The lists drawn by item views: a contact's loans, a saving plan's slots
// and the archived items, with the switch made while each is open.
TEST_P(HandsOnDetailScreenTest, AnItemViewListOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QList<HandsOnDetail> lists = seedItemViewLists();
    openMainWindow();
    expectEachFollowsTheSwitch(lists);
}

TEST_P(HandsOnDetailScreenTest, AnItemViewListOpenWhileAnotherPageDeletesItsRecordCloses)
{
    const QList<HandsOnDetail> lists = seedItemViewLists();
    openMainWindow();
    expectEachClosesWhenDeleted(lists);
}

// A contact's loans reached with Tab alone and opened with Enter.
TEST_P(HandsOnDetailScreenTest, AContactsLoanOpensFromTheKeyboardAlone)
{
    const QList<HandsOnDetail> lists = seedItemViewLists();
    openMainWindow();
    QWidget *page = open(lists.first());
    ASSERT_NE(page, nullptr);
    page->activateWindow();
    auto *loans = page->findChild<ContactLoanList *>();
    ASSERT_NE(loans, nullptr);
    for (int step = 0; step < 40 && QApplication::focusWidget() != loans; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
        drainEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), loans);
    QTest::keyClick(loans, Qt::Key_Down);
    QTest::keyClick(loans, Qt::Key_Return);
    EXPECT_NE(visibleChild<LoanDetailPage>(app.get()), nullptr);
}

// Parts of the settings page too small to show in a grab of the whole window:
// the line between the list and the open panel, and the backup panel's help
// mark beside "自动同步".
TEST_P(HandsOnDetailScreenTest, TheSettingsDividerAndHelpMarkFollowATheThemeSwitch)
{
    openMainWindow();
    const auto grabParts = [this] {
        HomeShellController::goToTab(Shell::AppPage::setting);
        drainEvents();
        QList<QImage> parts;
        for (const QString &name : {QStringLiteral("settingPageDivider"), QStringLiteral("backupAutoSyncHelp")}) {
            QWidget *part = nullptr;
            processEventsUntil([&] {
                part = app->findChild<QWidget *>(name);
                return part && part->isVisible();
            });
            parts.append(part ? settledGrab(part) : QImage());
        }
        return parts;
    };
    expectPartsFollowTheSwitch(QStringLiteral("settings"), grabParts);
}

TEST_P(HandsOnDetailScreenTest, ADetailPageOpenWhileAnotherPageDeletesItsRecordCloses)
{
    const QList<HandsOnDetail> details = seedDetails();
    openMainWindow();
    expectEachClosesWhenDeleted(details);
}

TEST_P(HandsOnDetailScreenTest, ADetailPageOpenWhileAnotherPageChangesItsRecordShowsTheChange)
{
    const QList<HandsOnDetail> details = seedDetails();
    openMainWindow();
    for (const HandsOnDetail &detail : details)
        expectLiveAsFresh(detail, QStringLiteral("changed"), detail.changeElsewhere);
}

INSTANTIATE_TEST_SUITE_P(Appearance, HandsOnDetailScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
