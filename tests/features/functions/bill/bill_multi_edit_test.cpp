// The batch edit dialog: the fields a selection offers, the choosers it
// opens with the current value, the columns the choices write, and a save
// that fails (the dialog and its choices stay) or succeeds.
#include "features/functions/bill/bill_multi_edit.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

namespace BillMultiEditTests {

using P = MultiParam;

// Builds a bill in memory, without the database. The rid is fixed at 1, so the cases differ just
// in kind, insId, combine and extend2. The optional arguments are positional: a case that needs
// extend2 alone passes std::nullopt for the two before it.
BillBean bill(int income, std::optional<qint64> insId = std::nullopt, std::optional<QString> combine = std::nullopt,
              std::optional<QString> extend2 = std::nullopt)
{
    BillBean made;
    made.rid = 1;
    made.income = income;
    made.insId = insId;
    made.combine = combine;
    made.extend2 = extend2;
    made.canReimbursement = false;
    return made;
}

TEST(BillMultiEditOffer, FieldsOfferedForATableOfSelections)
{
    // QList equality compares order as well as content, so this list and the fields appended to it
    // also pin the order in which fields are offered.
    const QList<P> common = {P::book, P::cash, P::member, P::tag, P::billTime, P::remark, P::payer, P::contact};
    const auto with = [&](QList<P> more) { return common + more; };
    const auto without = [](QList<P> params, QList<P> gone) {
        // params is a by-value copy, so removing from it leaves common intact for the cases that
        // follow.
        for (const P param : gone)
            params.removeAll(param);
        return params;
    };
    // The kinds are 1 income, 2 expense, 3 transfer and 4 loan movement. A single bill can narrow
    // the offer for the whole selection: one transfer beside an expense leaves book, member, tag,
    // billTime and remark, and one installment beside a plain expense removes cash and billTime.
    const struct
    {
        const char *name;
        QList<BillBean> bills;
        QList<P> expected;
    } cases[] = {
        {"incomes and expenses: no type, budget or reimbursement", {bill(1), bill(2)}, with({P::noStatistics})},
        {"expenses only: all three",
         {bill(2), bill(2)},
         with({P::noStatistics, P::billType, P::excludeBudget, P::canReimbursement})},
        {"incomes only: the type", {bill(1)}, with({P::noStatistics, P::billType})},
        {"an expense with refunds takes reimbursement away",
         {bill(2), bill(2, std::nullopt, std::nullopt, QStringLiteral("9"))},
         with({P::noStatistics, P::billType, P::excludeBudget})},
        {"a transfer: no account, payer or contact",
         {bill(2), bill(3)},
         without(common, {P::cash, P::payer, P::contact})},
        {"loan movements alone", {bill(4)}, without(common, {P::cash, P::payer, P::contact})},
        {"an installment: no account, type, reimbursement or time",
         {bill(2, 5), bill(2)},
         without(with({P::noStatistics, P::excludeBudget}), {P::cash, P::billTime})},
        {"a combined payment: no account or member",
         {bill(2, std::nullopt, QStringLiteral("1,2"))},
         without(with({P::noStatistics, P::billType, P::excludeBudget, P::canReimbursement}), {P::cash, P::member})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BillMultiEditState::offeredParams(c.bills), c.expected);
    }
}

// Columns are expected in the order the fields were chosen, not the order they are offered: payer
// is chosen before tag here, while the offer lists tag first.
TEST(BillMultiEditOffer, ChoicesBecomeTheirColumns)
{
    BillMultiEditState state({bill(2)});
    // The bean is given a name but no id, and the expected column is still bid 1.
    MultiValue book;
    book.book.name = QStringLiteral("no id");
    state.choose(P::book, book);
    // A cid of 0 stands for no account and becomes NULL rather than a stored 0. The contact's
    // cmgid of 0 below is treated the same way.
    MultiValue noCash;
    noCash.cash.cid = 0;
    state.choose(P::cash, noCash);
    MultiValue member;
    member.members = BillMembers::fromMember(7, 0);
    state.choose(P::member, member);
    // Choosing a field with an untouched value still counts as a choice: payer is written as NULL,
    // which clears it, instead of being left out of the update.
    MultiValue payer;
    state.choose(P::payer, payer);
    // The tags give two results: the text column "3,8" and the id list {3, 8}, both in the order
    // given.
    MultiValue tags;
    TagBean tag(QStringLiteral("t"));
    tag.tagId = 3;
    TagBean other(QStringLiteral("u"));
    other.tagId = 8;
    tags.tags = {tag, other};
    state.choose(P::tag, tags);
    MultiValue flag;
    flag.flag = true;
    state.choose(P::noStatistics, flag);
    MultiValue contact;
    contact.contact.cmgid = 0;
    state.choose(P::contact, contact);
    MultiValue remark;
    remark.remark = QStringLiteral("r");
    state.choose(P::remark, remark);

    const BillMultiEditValues values = state.writeValues();
    const SqlRecord expected = {
        {QStringLiteral("bid"), qint64(1)},
        {QStringLiteral("cid"), std::nullopt},
        {QStringLiteral("members"), qint64(7)},
        {QStringLiteral("payer"), std::nullopt},
        {QStringLiteral("tags"), QStringLiteral("3,8")},
        {QStringLiteral("noStatistics"), true},
        {QStringLiteral("contact"), std::nullopt},
        {QStringLiteral("remark"), QStringLiteral("r")},
    };
    // An assertion rather than an expectation, because the loop indexes values.columns by the
    // expected size.
    ASSERT_EQ(values.columns.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(values.columns.at(index).column, expected.at(index).column);
        // EXPECT_TRUE prints neither operand, so the column name is streamed to show which value
        // differed.
        EXPECT_TRUE(values.columns.at(index).value == expected.at(index).value) << expected.at(index).column.toStdString();
    }
    EXPECT_TRUE(values.setsMembers);
    EXPECT_EQ(values.memberId, 7);
    EXPECT_TRUE(values.setsTags);
    EXPECT_EQ(values.tagIds, (QList<qint64> {3, 8}));

    // No member: the column and the links are cleared.
    MultiValue none;
    none.members = BillMembers::fromMember(0, 0);
    state.choose(P::member, none);
    EXPECT_FALSE(state.writeValues().memberId.has_value());
    // Book is at 0 and cash at 1, so member stays at 2 instead of moving behind remark.
    EXPECT_EQ(state.chosen().indexOf(P::member), 2) << "chosen again, it keeps its place";
}

// Replaces the process-wide chooser and toast presenter with recording ones, so a test can script
// what the user picks and then read back what was opened, toasted and published.
class BillMultiEditTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // chooser() hands out a reference to shared state, so the previous function is kept for
        // TearDown to put back.
        saved_ = BillMultiEdit::chooser();
        // Each chooser records the value it was opened with and answers
        // with what the test queued, or none.
        BillMultiEdit::chooser() = [this](QWidget *, MultiParam param, std::optional<MultiValue> current,
                                          const QList<BillBean> &) -> QCoro::Task<std::optional<MultiValue>> {
            // Recorded before the answer is looked up, so a dismissed chooser counts as opened
            // too.
            opened.append({param, current});
            std::optional<MultiValue> answer;
            if (!answers.isEmpty())
                answer = answers.takeFirst();
            co_return answer;
        };
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events.append(event); });
    }

    void TearDown() override
    {
        // The installed lambda captures this and the presenter points at a member, so both must be
        // replaced before the fixture is destroyed.
        BillMultiEdit::chooser() = saved_;
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    static MultiValue remark(const QString &text)
    {
        MultiValue value;
        value.remark = text;
        return value;
    }

    RecordingToasts toasts;
    QList<std::pair<MultiParam, std::optional<MultiValue>>> opened;
    // Taken from the front, one per opened chooser. A queued std::nullopt and an empty queue both
    // act as a dismissal.
    QList<std::optional<MultiValue>> answers;
    QList<EventBill> events;

private:
    MultiParamChooser saved_;
    // Context of the EventBill listener. Being declared last, it is destroyed before the events
    // list that the listener appends to.
    QObject context_;
};

TEST_F(BillMultiEditTest, ChoosersOpenPresetAndAFailedSaveKeepsTheDialog)
{
    BillBean made;
    made.bid = 1;
    made.income = 2;
    made.amount = 5;
    const qint64 first = saveBill(made);
    const qint64 second = saveBill(made);
    // Read back through the controller, so the beans passed to the dialog carry the rids that the
    // final event is compared with.
    const QList<BillBean> bills
        = {*BillController::instance().billOf(first), *BillController::instance().billOf(second)};
    DialogTestWindow window;
    // The task is held and not awaited here, since it finishes when the dialog is done. The test
    // works the dialog in between and awaits the result at the end.
    QCoro::Task<std::optional<bool>> shown = BillMultiEdit::show(window.get(), bills);
    auto *dialog = window.settledView<BillMultiEdit>();
    ASSERT_NE(dialog, nullptr);

    // Confirming with nothing chosen gives a toast, and the dialog stays usable for the steps
    // below.
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("请添加要批量修改的属性"));

    // Consumed in order by the four taps below: the chip sets "first", the row is dismissed, the
    // chip sets "second", and the tag chip takes the value appended last.
    answers = {remark(QStringLiteral("first")), std::nullopt, remark(QStringLiteral("second"))};
    MultiValue tagged;
    TagBean tag(QStringLiteral("t"));
    // This id is the one the trigger below refuses.
    tag.tagId = 99;
    tagged.tags = {tag};
    answers.append(tagged);
    clickCentre(dialog->chipOf(P::remark));
    ASSERT_TRUE(processEventsUntil([&] { return dialog->rowOf(P::remark) != nullptr; }));
    clickCentre(dialog->rowOf(P::remark));
    // A dismissal changes nothing in the dialog's state, so the number of opened choosers is the
    // sign to wait for.
    processEventsUntil([&] { return opened.size() == 2; });
    EXPECT_EQ(dialog->state().valueOf(P::remark)->remark, QStringLiteral("first")) << "a dismissed chooser keeps it";
    clickCentre(dialog->chipOf(P::remark));
    ASSERT_TRUE(
        processEventsUntil([&] { return dialog->state().valueOf(P::remark)->remark == QStringLiteral("second"); }));
    clickCentre(dialog->chipOf(P::tag));
    ASSERT_TRUE(processEventsUntil([&] { return dialog->state().isChosen(P::tag); }));
    ASSERT_EQ(opened.size(), 4);
    EXPECT_FALSE(opened.at(0).second.has_value()) << "not chosen yet";
    EXPECT_EQ(opened.at(1).second->remark, QStringLiteral("first")) << "opened with the current value";
    EXPECT_EQ(opened.at(2).second->remark, QStringLiteral("first"));
    // Remark was answered twice but is listed once, still ahead of tag.
    EXPECT_EQ(dialog->state().chosen(), (QList<P> {P::remark, P::tag}));

    // The save fails at the tag link, not at the bill itself. This shows that the remark chosen
    // alongside is not left behind when a later part of the same save is refused.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_tag BEFORE INSERT ON bill_tag_rel WHEN NEW.tagId = 99 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    toasts.messages.clear();
    // Events still queued from saving the two bills are delivered first and then cleared,
    // otherwise they could be mistaken for events of the failed edit.
    drainEvents();
    events.clear();
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("批量修改失败")}));
    ASSERT_EQ(window.top()->content(), dialog) << "the dialog stays with its choices";
    EXPECT_EQ(dialog->state().chosen(), (QList<P> {P::remark, P::tag}));
    EXPECT_FALSE(BillController::instance().billOf(first)->remark.has_value());
    // Draining gives a wrongly published event the chance to arrive before the list is checked for
    // being empty.
    drainEvents();
    EXPECT_TRUE(events.isEmpty());

    // With the trigger gone, the same dialog is confirmed again without choosing anything anew,
    // which proves the kept choices can still be saved.
    sql().execute(QStringLiteral("DROP TRIGGER refuse_tag"));
    toasts.messages.clear();
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), true);
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("批量修改完成")}));
    for (const qint64 rid : {first, second}) {
        EXPECT_EQ(BillController::instance().billOf(rid)->remark, QStringLiteral("second"));
        EXPECT_EQ(BillController::instance().billOf(rid)->tags, QStringLiteral("99"));
    }
    ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
    // The first event names both bills in selection order.
    EXPECT_EQ(events.first().kind, BillChange::broad);
    EXPECT_EQ(events.first().rids, (QList<qint64> {first, second}));
}

TEST_F(BillMultiEditTest, AnEmptySelectionOnlyToasts)
{
    // The null parent is enough here because an empty selection ends with a toast and no result.
    EXPECT_EQ(awaitTask(BillMultiEdit::show(nullptr, {})), std::nullopt);
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请选择账单")}));
}

} // namespace BillMultiEditTests
