// The shared bill form rows: what each chooser's answer (a value, its "不选择"
// entry, a dismissal) leaves in the bill, the per-form settings, and the
// amounts and rates recomputed after every change.
#include "widgets/bill_form/bill_template_mixin.h"

#include "app/data_center.h"
#include "common/action_sheet_dialog.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/record_equality.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/scoped_time_zone.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/my_list_tile.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <memory>

namespace BillTemplateMixinTests {

using namespace DictionaryBuilders;
using Json = nlohmann::ordered_json;

// Used by answerRate() and by the handler in RatesFromTheServer, so both answer the same request.
const QString kRatePath = QStringLiteral("/common/exchangerate");

// Works on a copy of the profile and writes it back with set(). The own currency is set to CNY as
// well, because the expected rates and pay codes depend on it. The profile outlives a test, so
// TearDown() calls this again with false.
void setMultiCurrency(bool on)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.currency = QStringLiteral("CNY");
    profile.ext_setting.currencyEnable = on;
    DataCenter::instance().profile().set(profile);
}

// Gives each test a fresh database and a small fixed world of books, types, accounts and one tag,
// and takes these out again in TearDown(). A test replaces choosers in BillFormServices, runs a
// row's handler to its end with awaitTask() and then reads formBill.
class BillTemplateMixinTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The services are copied as a whole before a test overwrites some of them. Assigning the
        // copy back in TearDown() also drops lambdas that refer to locals of the finished test.
        saved = BillFormServices::instance();
        // The presenter is a pointer to a member of this fixture, so TearDown() has to reset it
        // before the fixture is destroyed.
        setToastPresenter(&toasts);
        // Books 1 and 3 are local, 5 and 6 have a shared id. Bills start in book 1, so 3 serves
        // for a move between local books and 5 for a move to a shared one.
        BillBookBean daily = makeBook(1);
        daily.name = QStringLiteral("日常");
        BillBookBean work = makeBook(3);
        BillBookBean shared = makeBook(5, QStringLiteral("S5"));
        BillBookBean otherShared = makeBook(6, QStringLiteral("S6"));
        BookManager::instance().setBookListForTest({daily, work, shared, otherShared});
        BillTypeManager::instance().setTypesForTest({makeType(20, 2), makeType(21, 1)});
        // Account 7 pays in CNY and account 9 in USD, which gives the currency tests a home and a
        // foreign account.
        CashBean wallet = makeCash(7);
        wallet.name = QStringLiteral("钱包");
        CashBean dollars = makeCash(9);
        dollars.currency = QStringLiteral("USD");
        CashManager::instance().setCashes({wallet, dollars});
        TagBean lunch(QStringLiteral("午餐"));
        lunch.tagId = 3;
        TagManager::instance().setTags({lunch});
        setMultiCurrency(false);
        HttpController::instance().setBaseUrl(server.baseUrl());
    }

    void TearDown() override
    {
        BillFormServices::instance() = saved;
        setToastPresenter(nullptr);
        TagManager::instance().setTags({});
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        setMultiCurrency(false);
        // Runs while server, a member, still exists, so a reply that is left over is noticed
        // before its server goes away.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
        FreshDatabaseTest::TearDown();
    }

    // A bill with every field the rows touch set.
    static BillBean fullBill()
    {
        BillBean bill;
        bill.income = BillKind::expense;
        bill.bid = 1;
        bill.tid = 20;
        bill.cid = 7;
        bill.amount = 10;
        bill.payer = QStringLiteral("4");
        bill.contact = 11;
        bill.merchantId = 12;
        bill.tags = QStringLiteral("3");
        bill.photos = QStringLiteral("file:a.png");
        // 27'000'000 ms are 7.5 hours, which is 07:30 UTC on the day of the epoch, the form in
        // which the time of day is kept.
        bill.billTime = QDateTime::fromMSecsSinceEpoch(27'000'000);
        // The one member carries the whole amount of 10, so the split is complete from the start.
        bill.members = BillMembers::fromMember(4, 10);
        return bill;
    }

    // An id of 0 makes the group that stands for the "不选择" entry.
    static CommonGroupBean group(qint64 id)
    {
        CommonGroupBean made;
        made.cmgid = id;
        return made;
    }

    // The rate is captured by value because the handler stays registered after this call has
    // returned.
    void answerRate(double rate)
    {
        server.on(QStringLiteral("GET"), kRatePath, [rate](const FakeRequest &) {
            return FakeResponse {.body = FakeServer::envelope(QStringLiteral("ok"), Json {{"r", rate}})};
        });
    }

    BillFormServices saved;
    RecordingToasts toasts;
    FakeServer server;
};

// Every chooser answered with nothing: the bill stays as it was.
TEST_F(BillTemplateMixinTest, ADismissedChooserChangesNothing)
{
    BillFormServices &services = BillFormServices::instance();
    services.choosePayer
        = [](QWidget *, auto, auto, auto, bool) -> QCoro::Task<std::optional<MemberBean>> { co_return std::nullopt; };
    // Contact and merchant choosers have the same signature, so one lambda serves both.
    const auto noGroup = [](QWidget *, std::optional<qint64>) -> QCoro::Task<std::optional<CommonGroupBean>> {
        co_return std::nullopt;
    };
    services.chooseContact = noGroup;
    services.chooseMerchant = noGroup;
    services.chooseTimeOfDay
        = [](QWidget *, QTime) -> QCoro::Task<std::optional<TimeOfDayChoice>> { co_return std::nullopt; };
    services.chooseCash
        = [](QWidget *, CashChooseSheet::Inputs) -> QCoro::Task<std::optional<CashBean>> { co_return std::nullopt; };
    services.chooseMembers
        = [](QWidget *, auto, bool, double) -> QCoro::Task<std::optional<BillMembers>> { co_return std::nullopt; };
    services.choosePhotos
        = [](QWidget *, QStringList) -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; };
    services.chooseDate
        = [](QWidget *, auto, bool) -> QCoro::Task<std::optional<QDateTime>> { co_return std::nullopt; };
    services.chooseBook
        = [](QWidget *, ChooseType, auto) -> QCoro::Task<std::optional<BillBookBean>> { co_return std::nullopt; };
    services.chooseType
        = [](QWidget *, qint64, auto, auto) -> QCoro::Task<std::optional<BillTypeBean>> { co_return std::nullopt; };
    // No answers are queued, so the number dialogs of the amount and discount rows count as
    // dismissed too.
    QueuedNumberDialog numbers;

    // Each entry returns its task without awaiting it, so the loop below can run the same tap on a
    // new form for each kind of bill.
    const struct
    {
        const char *row;
        std::function<QCoro::Task<>(BillTemplateMixin &)> tap;
    } cases[] = {
        {"payer", [](BillTemplateMixin &form) { return form.onPayerTap(nullptr); }},
        {"contact", [](BillTemplateMixin &form) { return form.onContactTap(nullptr); }},
        {"merchant", [](BillTemplateMixin &form) { return form.onMerchantTap(nullptr); }},
        {"time of day", [](BillTemplateMixin &form) { return form.onTimeTap(nullptr); }},
        {"account", [](BillTemplateMixin &form) { return form.onCashTap(nullptr); }},
        {"target account", [](BillTemplateMixin &form) { return form.onToCashTap(nullptr); }},
        {"members", [](BillTemplateMixin &form) { return form.onMembersTap(nullptr); }},
        {"pictures", [](BillTemplateMixin &form) { return form.onPhotoTap(nullptr); }},
        {"date", [](BillTemplateMixin &form) { return form.onDateTap(nullptr); }},
        {"book", [](BillTemplateMixin &form) { return form.onBookTap(nullptr); }},
        {"type", [](BillTemplateMixin &form) { return form.onTypeTap(nullptr); }},
        {"amount", [](BillTemplateMixin &form) { return form.onAmountTap(form.formBill, QStringLiteral("金额")); }},
        {"discount", [](BillTemplateMixin &form) { return form.onDiscountTap(); }},
    };
    for (const bool transfer : {false, true}) {
        for (const auto &entry : cases) {
            BillTemplateMixin form(BillFormHost::templateEdit);
            BillBean start = fullBill();
            // The second round adds a target account and a foreign currency, fields that the
            // expense round leaves empty and in which a wrong write would go unseen.
            if (transfer) {
                start.income = BillKind::transfer;
                start.toCid = 9;
                start.currencyCode = QStringLiteral("USD");
            }
            form.formBill.replace(start);
            awaitTask(entry.tap(form));
            // The whole bill is compared, not just the tapped row's field, so a handler that
            // touches a neighbouring field is caught as well.
            EXPECT_EQ(form.formBill.get(), start) << entry.row << (transfer ? " (transfer)" : "");
        }
    }
    // Checked after all 26 taps: a dismissal is no error and must not show a message.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

// The "不选择" entries clear; a value is written as the row says.
TEST_F(BillTemplateMixinTest, ChosenValuesAndNotSelectedEntries)
{
    BillFormServices &services = BillFormServices::instance();
    // The choosers below capture these locals by reference, so assigning a variable between two
    // taps changes the next answer without installing a new lambda.
    std::optional<MemberBean> payer;
    QList<QList<qint64>> offered;
    services.choosePayer = [&](QWidget *, auto, QList<qint64> selected, QString title,
                               bool mustChoose) -> QCoro::Task<std::optional<MemberBean>> {
        offered.append(selected);
        EXPECT_FALSE(mustChoose);
        EXPECT_FALSE(title.isEmpty());
        co_return payer;
    };
    std::optional<CommonGroupBean> picked;
    services.chooseContact
        = [&](QWidget *, std::optional<qint64>) -> QCoro::Task<std::optional<CommonGroupBean>> { co_return picked; };
    // The copied function still refers to picked, so contact and merchant get the same group.
    services.chooseMerchant = services.chooseContact;
    std::optional<TimeOfDayChoice> time;
    services.chooseTimeOfDay = [&](QWidget *, QTime) -> QCoro::Task<std::optional<TimeOfDayChoice>> { co_return time; };
    std::optional<QStringList> photos;
    services.choosePhotos
        = [&](QWidget *, QStringList) -> QCoro::Task<std::optional<QStringList>> { co_return photos; };

    BillTemplateMixin form(BillFormHost::templateEdit);
    form.formBill.replace(fullBill());
    MemberBean member;
    member.mid = 8;
    payer = member;
    awaitTask(form.onPayerTap(nullptr));
    EXPECT_EQ(form.formBill.get().payer, std::optional<QString>(QStringLiteral("8")));
    // A member with id 0 is the "不选择" entry. It is an answer and clears the payer, unlike
    // std::nullopt, which means dismissed and leaves the bill alone.
    member.mid = 0;
    payer = member;
    awaitTask(form.onPayerTap(nullptr));
    EXPECT_EQ(form.formBill.get().payer, std::nullopt) << "不选择";
    // The first tap offers 4 from fullBill(), the second offers 8, which the first tap wrote; the
    // payer's text has been turned back into an id.
    EXPECT_EQ(offered, (QList<QList<qint64>> {{4}, {8}})) << "the current payer is marked";

    picked = group(15);
    awaitTask(form.onContactTap(nullptr));
    awaitTask(form.onMerchantTap(nullptr));
    EXPECT_EQ(form.formBill.get().contact, std::optional<qint64>(15));
    EXPECT_EQ(form.formBill.get().merchantId, std::optional<qint64>(15));
    picked = group(0);
    awaitTask(form.onContactTap(nullptr));
    awaitTask(form.onMerchantTap(nullptr));
    EXPECT_EQ(form.formBill.get().contact, std::nullopt);
    EXPECT_EQ(form.formBill.get().merchantId, std::nullopt);

    time = TimeOfDayChoice {QTime(9, 5)};
    awaitTask(form.onTimeTap(nullptr));
    // 9 hours are 32'400'000 ms and 5 minutes are 300'000, so 09:05 is stored as 32'700'000.
    EXPECT_EQ(form.formBill.get().billTime->toMSecsSinceEpoch(), 9 * 3'600'000 + 5 * 60'000);
    // A choice without a time differs from no choice: this one clears the time, while std::nullopt
    // from the chooser would keep it.
    time = TimeOfDayChoice {};
    awaitTask(form.onTimeTap(nullptr));
    EXPECT_EQ(form.formBill.get().billTime, std::nullopt) << "the picker's 不选择";

    // An empty list is an answer as well, and it is stored as null. The tags row differs here: it
    // stores an empty text.
    photos = QStringList {};
    awaitTask(form.onPhotoTap(nullptr));
    EXPECT_EQ(form.formBill.get().photos, std::nullopt) << "every picture removed";
}

TEST_F(BillTemplateMixinTest, TagsRowShowsOnlyKnownTagsAndStoresTheChoiceAsText)
{
    BillBean bill;
    // One usable id among bad parts: x is no number, 99 and -2 name no tag in the manager, and one
    // part is empty. shownTags() skips these and keeps 3.
    bill.tags = QStringLiteral("3,x,99,,-2");
    const QList<TagBean> shown = BillTemplateMixin::shownTags(bill);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().tagId, std::optional<qint64>(3));

    QList<TagBean> answer;
    QList<TagBean> offered;
    // This chooser hands its answer to the report callback and returns nothing, so the form has to
    // write the bill from inside that callback.
    BillFormServices::instance().chooseTags = [&](QWidget *, auto, std::function<void(const QList<TagBean> &)> report,
                                                  QList<TagBean> tags) -> QCoro::Task<> {
        offered = tags;
        report(answer);
        co_return;
    };
    BillTemplateMixin form(BillFormHost::templateEdit);
    form.formBill.replace(bill);
    awaitTask(form.onTagsTap(nullptr));
    // The chooser is offered the one known tag and not the five parts of the stored text. answer
    // stays empty, as if that tag had been deselected.
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(form.formBill.get().tags, std::optional<QString>(QString())) << "no tag is an empty text, not null";
}

// Chips are known by number. Among these cases chip 2 appears just for a local expense in the
// template form, and a bill with a shared id gets none, although the same expense without it gets
// three.
TEST_F(BillTemplateMixinTest, MoreChipsPerKindAndForm)
{
    const struct
    {
        BillFormHost host;
        int income;
        bool shared;
        QList<int> chips;
    } cases[] = {
        {BillFormHost::templateEdit, BillKind::expense, false, {0, 1, 2}},
        {BillFormHost::systemBillEdit, BillKind::expense, false, {0, 1}},
        {BillFormHost::templateEdit, BillKind::income, false, {0, 1}},
        {BillFormHost::templateEdit, BillKind::loan, false, {0}},
        {BillFormHost::templateEdit, BillKind::auxiliary, false, {0}},
        {BillFormHost::templateEdit, BillKind::transfer, false, {}},
        {BillFormHost::templateEdit, BillKind::expense, true, {}},
    };
    for (const auto &entry : cases) {
        BillTemplateMixin form(entry.host);
        BillBean bill;
        bill.income = entry.income;
        if (entry.shared)
            bill.sBid = QStringLiteral("S5");
        EXPECT_EQ(form.moreChips(bill), entry.chips) << int(entry.host) << " kind " << entry.income;
    }
    BillTemplateMixin form(BillFormHost::templateEdit);
    // Chip 2 switches canReimbursement. Switching it off stores false and does not go back to
    // null.
    form.toggleChip(2);
    EXPECT_EQ(form.formBill.get().canReimbursement, std::optional<bool>(true));
    form.toggleChip(2);
    EXPECT_EQ(form.formBill.get().canReimbursement, std::optional<bool>(false));
}

// What a new book clears, per form.
TEST_F(BillTemplateMixinTest, BookRowPerForm)
{
    std::optional<BillBookBean> next;
    std::optional<ChooseType> asked;
    BillFormServices::instance().chooseBook
        = [&](QWidget *, ChooseType type, auto) -> QCoro::Task<std::optional<BillBookBean>> {
        asked = type;
        co_return next;
    };
    // One row per form: which books the chooser may offer, and whether account and type survive a
    // move to another book. The target account is dropped in each of these cases.
    const struct
    {
        BillFormHost host;
        ChooseType mode;
        bool keepsCash;
        bool keepsType;
    } cases[] = {
        {BillFormHost::installmentTemplate, ChooseType::local, true, true},
        {BillFormHost::recycleEdit, ChooseType::local, false, false},
        {BillFormHost::templateEdit, ChooseType::all, false, false},
        {BillFormHost::shoppingTemplate, ChooseType::local, false, true},
        {BillFormHost::systemBillEdit, ChooseType::local, false, true},
    };
    for (const auto &entry : cases) {
        BillTemplateMixin form(entry.host);
        BillBean start = fullBill();
        // fullBill() sets no target account, so it is added here; otherwise the check that it was
        // cleared would prove nothing.
        start.toCid = 9;
        form.formBill.replace(start);
        next = BookManager::instance().bookOf(3);
        awaitTask(form.onBookTap(nullptr));
        const BillBean &after = form.formBill.get();
        EXPECT_EQ(asked, entry.mode);
        EXPECT_EQ(after.bid, std::optional<qint64>(3));
        EXPECT_EQ(after.toCid, std::nullopt);
        EXPECT_EQ(after.cid.has_value(), entry.keepsCash) << int(entry.host);
        EXPECT_EQ(after.tid.has_value(), entry.keepsType) << int(entry.host);
        EXPECT_TRUE(after.members.has_value()) << "local to local keeps the members";
    }

    // A shared book turns a transfer into an expense and clears what a
    // shared book does not carry; another shared book clears the members.
    BillTemplateMixin form(BillFormHost::templateEdit);
    BillBean transfer = fullBill();
    transfer.income = BillKind::transfer;
    // Currency and rate are filled in so that the null checks below show that the move cleared
    // them.
    transfer.currencyCode = QStringLiteral("USD");
    transfer.exchangerate = 7;
    form.formBill.replace(transfer);
    next = BookManager::instance().bookOf(5);
    awaitTask(form.onBookTap(nullptr));
    BillBean after = form.formBill.get();
    EXPECT_EQ(after.sBid, std::optional<QString>(QStringLiteral("S5")));
    EXPECT_EQ(after.income, BillKind::expense);
    EXPECT_EQ(after.tags, std::nullopt);
    EXPECT_EQ(after.merchantId, std::nullopt);
    EXPECT_EQ(after.contact, std::nullopt);
    EXPECT_EQ(after.currencyCode, std::nullopt);
    EXPECT_EQ(after.exchangerate, std::nullopt);
    EXPECT_EQ(after.members, std::nullopt);
}

TEST_F(BillTemplateMixinTest, BookRowOfTheInstallmentAndSystemFormsNeedsTwoLocalBooks)
{
    BillTemplateMixin system(BillFormHost::systemBillEdit);
    BillTemplateMixin recycle(BillFormHost::recycleEdit);
    EXPECT_TRUE(system.showsBookRow());
    // Leaves one local and one shared book. The shared one does not count, so the row disappears.
    // The forms already exist at this point, which shows that showsBookRow() looks at the current
    // list and not at the one from construction.
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(5, QStringLiteral("S5"))});
    EXPECT_FALSE(system.showsBookRow());
    EXPECT_FALSE(BillTemplateMixin(BillFormHost::installmentTemplate).showsBookRow());
    EXPECT_TRUE(recycle.showsBookRow());

    // The installment sheet's account row: new bills of a type other than
    // the repayment only.
    BillTemplateMixin installment(BillFormHost::installmentTemplate);
    BillBean bill = fullBill();
    EXPECT_TRUE(installment.cashEnabled(bill));
    bill.tid = 498;
    EXPECT_FALSE(installment.cashEnabled(bill));
    // The type goes back to an allowed one, so rid alone is what disables the row in the next
    // check.
    bill.tid = 20;
    bill.rid = 5;
    EXPECT_FALSE(installment.cashEnabled(bill));
    // The same bill is accepted here: the limits on type and rid belong to the installment form.
    EXPECT_TRUE(recycle.cashEnabled(bill));
}

TEST_F(BillTemplateMixinTest, MembersRefusedSplitIsNotWrittenAndAFixedSplitFillsAZeroAmount)
{
    BillTemplateMixin form(BillFormHost::templateEdit);
    BillBean bill = fullBill();
    bill.amount = 100;
    form.formBill.replace(bill);
    // With calcType 2 the members have fixed amounts. 30 + 30 covers 60 of the 100, so
    // onMembersChanged() shows the message and the split from fullBill() stays in the bill.
    BillMembers unfinished = BillMembers::fromMembers({4, 5}, 100);
    unfinished.calcType = 2;
    unfinished.members[0].amount = 30;
    unfinished.members[1].amount = 30;
    form.onMembersChanged(unfinished);
    EXPECT_EQ(form.formBill.get().members, bill.members) << "the refused split stays out";
    ASSERT_FALSE(toasts.messages.isEmpty());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("金额未分摊完成，请重新设置"));
    const BillMembers even = BillMembers::fromMembers({4, 5}, 100);
    form.onMembersChanged(even);
    EXPECT_EQ(form.formBill.get().members->members.size(), 2);

    BillMembers fixed = BillMembers::fromMember(4, 30);
    fixed.calcType = 2;
    BillFormServices::instance().chooseMembers
        = [fixed](QWidget *, auto, bool, double) -> QCoro::Task<std::optional<BillMembers>> {
        const std::optional<BillMembers> answer = fixed;
        co_return answer;
    };
    // The same fixed split of 30 answers a bill with amount 0 in two forms. The template form
    // takes 30 over as the amount, the installment form keeps 0, and both store the members.
    for (const auto &[host, amount] :
         {std::pair {BillFormHost::templateEdit, 30.0}, std::pair {BillFormHost::installmentTemplate, 0.0}}) {
        BillTemplateMixin zero(host);
        BillBean empty;
        empty.income = BillKind::expense;
        empty.amount = 0;
        zero.formBill.replace(empty);
        awaitTask(zero.onMembersTap(nullptr));
        // The fallback of -1 keeps a null amount from passing as the expected 0.
        EXPECT_DOUBLE_EQ(zero.formBill.get().amount.value_or(-1), amount) << int(host);
        EXPECT_TRUE(zero.formBill.get().members.has_value());
    }
}

// The account, the rate and the amount rows recompute through setAmount.
TEST_F(BillTemplateMixinTest, AmountsFollowEveryChangeWithAndWithoutMultiCurrency)
{
    QueuedNumberDialog numbers;
    // The chooser captures this by reference, so each later assignment decides what the next
    // account tap returns.
    std::optional<CashBean> account;
    BillFormServices::instance().chooseCash
        = [&](QWidget *, CashChooseSheet::Inputs inputs) -> QCoro::Task<std::optional<CashBean>> {
        EXPECT_FALSE(inputs.mustChoose) << "its 不选择账户 clears the account";
        co_return account;
    };

    // Off: the currency fields are cleared, the amounts follow the entry.
    BillTemplateMixin plain(BillFormHost::templateEdit);
    BillBean bill;
    bill.income = BillKind::expense;
    // A currency is set although multi-currency is off, so that the entry of an amount can be seen
    // to clear it.
    bill.currencyCode = QStringLiteral("USD");
    plain.formBill.replace(bill);
    numbers.answers = {12.5};
    awaitTask(plain.onAmountTap(plain.formBill, QStringLiteral("账单金额")));
    EXPECT_DOUBLE_EQ(plain.formBill.get().amount.value_or(0), 12.5);
    EXPECT_DOUBLE_EQ(plain.formBill.get().payAmount.value_or(0), 12.5);
    EXPECT_EQ(plain.formBill.get().currencyCode, std::nullopt);
    // The discount comes off the entered amount: 12.5 - 2.5 leaves 10.
    numbers.answers = {2.5};
    awaitTask(plain.onDiscountTap());
    EXPECT_DOUBLE_EQ(plain.formBill.get().amount.value_or(0), 10);
    EXPECT_DOUBLE_EQ(plain.formBill.get().discount.value_or(0), 2.5);

    // On: 10 USD paid from a CNY account at 7.1 is 71 CNY.
    setMultiCurrency(true);
    // The reply has to be registered before the account is tapped, because that tap requests the
    // rate.
    answerRate(7.1);
    BillTemplateMixin foreign(BillFormHost::templateEdit);
    // This local bill still holds USD; the clearing above happened in the copy inside the plain
    // form.
    bill.amount = 10;
    bill.currencyAmount = 10;
    foreign.formBill.replace(bill);
    account = CashManager::instance().cashOf(7);
    awaitTask(foreign.onCashTap(nullptr));
    BillBean after = foreign.formBill.get();
    EXPECT_EQ(after.cid, std::optional<qint64>(7));
    EXPECT_EQ(after.payCode, std::optional<QString>(QStringLiteral("CNY")));
    EXPECT_EQ(after.exchangerate, std::optional<double>(7.1));
    EXPECT_DOUBLE_EQ(after.currencyAmount.value_or(0), 10);
    EXPECT_DOUBLE_EQ(after.payAmount.value_or(0), 71);
    EXPECT_DOUBLE_EQ(after.amount.value_or(0), 71);
    EXPECT_EQ(BillTemplateMixin::rateRefusal(after), std::nullopt);

    // The new entry is in USD and is converted at the rate of 7.1, so 20 becomes 142.
    numbers.answers = {20};
    awaitTask(foreign.onAmountTap(foreign.formBill, QStringLiteral("账单金额")));
    EXPECT_DOUBLE_EQ(foreign.formBill.get().payAmount.value_or(0), 142);

    // "不选择账户": no account, no currencies.
    account = CashBean();
    // A CashBean without an id is the chooser's clearing entry. The pay currency came from the
    // account, so it has to go with it.
    awaitTask(foreign.onCashTap(nullptr));
    EXPECT_EQ(foreign.formBill.get().cid, std::nullopt);
    EXPECT_EQ(foreign.formBill.get().payCode, std::nullopt);
}

// A rate the server does not give is shown as failed and left unset, so the
// form refuses to save rather than convert at 1.
TEST_F(BillTemplateMixinTest, RatesFromTheServer)
{
    setMultiCurrency(true);
    // asked counts the requests that reach the server, and mode selects the reply: 0 gives a rate,
    // 1 an error envelope, 2 an HTTP status of 500. The handler reads both by reference, so they
    // can be changed between calls.
    int asked = 0;
    int mode = 0;
    server.on(QStringLiteral("GET"), kRatePath, [&](const FakeRequest &request) {
        ++asked;
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("USD"));
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("CNY"));
        if (mode == 1)
            return FakeResponse {.body = FakeServer::envelope(QStringLiteral("error"), nullptr, QStringLiteral("no"))};
        if (mode == 2)
            return FakeResponse {.status = 500, .body = "down"};
        return FakeResponse {.body = FakeServer::envelope(QStringLiteral("ok"), Json {{"r", 7.2}})};
    });
    EXPECT_EQ(awaitTask(BillTemplateMixin::fetchRate(QStringLiteral("USD"), QStringLiteral("CNY"), false)),
              std::optional<double>(7.2));
    for (const int failing : {1, 2}) {
        mode = failing;
        // Emptied for each kind of failure, so the count below covers just the one request.
        toasts.messages.clear();
        EXPECT_EQ(awaitTask(BillTemplateMixin::fetchRate(QStringLiteral("USD"), QStringLiteral("CNY"), false)),
                  std::nullopt);
        EXPECT_EQ(toasts.messages.size(), 1) << "the failure is shown";
    }
    const int before = asked;
    // mode is still 2, so a request made here would fail; 1.0 can only come from comparing the
    // codes first.
    EXPECT_EQ(awaitTask(BillTemplateMixin::fetchRate(QStringLiteral("CNY"), QStringLiteral("CNY"), false)),
              std::optional<double>(1.0));
    EXPECT_EQ(asked, before) << "equal codes ask nothing";

    // The account row after a failed request: no rate, and no save.
    BillFormServices::instance().chooseCash
        = [](QWidget *, CashChooseSheet::Inputs) -> QCoro::Task<std::optional<CashBean>> {
        co_return CashManager::instance().cashOf(7);
    };
    // The server still answers with status 500, so the rate request behind the account tap fails.
    BillTemplateMixin form(BillFormHost::templateEdit);
    BillBean bill;
    bill.income = BillKind::expense;
    bill.currencyCode = QStringLiteral("USD");
    bill.amount = 10;
    // An earlier rate must not survive the failed request, or the form would convert the new
    // account's amount at the old rate and accept it.
    bill.exchangerate = 6.0;
    form.formBill.replace(bill);
    awaitTask(form.onCashTap(nullptr));
    EXPECT_EQ(form.formBill.get().exchangerate, std::nullopt);
    EXPECT_EQ(BillTemplateMixin::rateRefusal(form.formBill.get()), std::optional<QString>(QStringLiteral("无效汇率")));
}

TEST_F(BillTemplateMixinTest, TimeOfDayIsKeptAsUtcMillisecondsInEveryZone)
{
    for (const char *zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        // Going through local time would shift the result: 07:30 in Shanghai, 8 hours ahead of
        // UTC, would be stored as -1'800'000 ms.
        ScopedTimeZone scoped(zone);
        const QDateTime stored = BillTemplateMixin::timeOfDay(QTime(7, 30));
        EXPECT_EQ(stored.toMSecsSinceEpoch(), 27'000'000) << zone;
        EXPECT_EQ(BillTemplateMixin::timeOfDayText(stored), QStringLiteral("07:30")) << zone;
    }
    EXPECT_EQ(BillTemplateMixin::timeOfDayText(std::nullopt), QStringLiteral("不选择"));
}

TEST_F(BillTemplateMixinTest, DateRowAddsTheTimeOnlyOffWholeDays)
{
    // The zone is pinned because days are counted from the epoch in UTC. At 8 hours ahead, 08:00
    // local is 00:00 UTC and so a whole number of days, while 08:01 is one minute past it.
    ScopedTimeZone scoped("Asia/Shanghai");
    const QDate day(2026, 3, 5);
    const QDateTime eight(day, QTime(8, 0));
    const QDateTime eightOne(day, QTime(8, 1));
    const QDateTime midnight(day, QTime(0, 0));
    EXPECT_FALSE(BillTemplateMixin::dateShowsTime(eight)) << "a whole number of days since the epoch";
    EXPECT_TRUE(BillTemplateMixin::dateShowsTime(eightOne));
    EXPECT_EQ(BillTemplateMixin::dateText(eight), formatDate(eight, false));
    EXPECT_EQ(BillTemplateMixin::dateText(eightOne), formatDate(eightOne, true));
    // The two checks above compare with formatDate() itself; this one makes sure that its flag
    // really changes the text.
    EXPECT_NE(BillTemplateMixin::dateText(eightOne), BillTemplateMixin::dateText(eight));
    // Local midnight is no whole day here, but hour and minute are 0.
    EXPECT_TRUE(BillTemplateMixin::dateShowsTime(midnight));
    // dateShowsTime() is true for this value, yet the text has no time, so dateText() must also
    // look at the local hour and minute.
    EXPECT_EQ(BillTemplateMixin::dateText(midnight), formatDate(midnight, false));
}

TEST_F(BillTemplateMixinTest, KindChangeClearsTheTypeOnlyForAnotherKind)
{
    // Read by reference in the presenter, so each assignment below sets what the next sheet
    // returns.
    std::optional<int> chosen;
    setActionSheetPresenter(
        [&](const QString &, const QList<ActionSheetItem> &items) -> QCoro::Task<std::optional<int>> {
            EXPECT_EQ(items.size(), 3);
            co_return chosen;
        });
    BillTemplateMixin form(BillFormHost::templateEdit);
    form.formBill.replace(fullBill());
    // The bill is already an expense, so choosing that kind again must keep type 20.
    chosen = BillKind::expense;
    awaitTask(form.onIncomeTap());
    EXPECT_EQ(form.formBill.get().tid, std::optional<qint64>(20));
    chosen = BillKind::income;
    awaitTask(form.onIncomeTap());
    EXPECT_EQ(form.formBill.get().income, BillKind::income);
    EXPECT_EQ(form.formBill.get().tid, std::nullopt);
    // TearDown() of this fixture does not reset the presenter, and the lambda refers to chosen, so
    // it has to be removed before the test returns.
    setActionSheetPresenter({});
}


// The remark's title row opens the full-window editor from anywhere on it,
// with the expand glyph in place of a forward arrow.
TEST_F(BillTemplateMixinTest, RemarkTitleRowHasNoForwardArrow)
{
    // Declared before remark, so it is destroyed after it. Should the row be a child of context,
    // deleting it first takes it off the parent's list and it is not deleted twice.
    QWidget context;
    BillTemplateMixin form(BillFormHost::templateEdit);
    std::unique_ptr<QWidget> remark(form.remarkWidget(&context));
    // Finds the row by its object name, so this text has to match the name that remarkWidget()
    // sets.
    auto *title = remark->findChild<MyListTile *>(QStringLiteral("BillFormRemarkTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->options().showArrow);
    EXPECT_TRUE(bool(title->options().onTap));
}

} // namespace BillTemplateMixinTests
