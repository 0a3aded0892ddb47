// The target-day pages on a real database: the list's three orders, its
// two-tap delete and reorder, the editor's save steps and back question, the
// repeat picker's consistency rules and cancel, the big days of a day, and
// the detail page's paging, deletion and slider debounce.
#include "features/functions/target_day/big_days_card.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/functions/target_day/target_day_face_view.h"
#include "features/functions/target_day/target_day_manager_page.h"

#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "common/keyed_timers.h"
#include "common/own_image_files.h"
#include "core/controllers/calendar_notification.h"
#include "core/controllers/notification_helper.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/sql_connection.h"
#include "core/managers/target_day_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_calendar.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/theme_appearance.h"
#include "support/widget_actions.h"
#include "widgets/auto_size_label.h"
#include "widgets/capture_widget.h"
#include "widgets/carousel_view.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/flip_card.h"
#include "widgets/number_wheel.h"
#include "widgets/page_dots.h"
#include "widgets/picker_image.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace TargetDayPageTests {

// Target days are built at midnight while most clocks below stand at 10:00, so the expected counts
// go by calendar date, not by elapsed hours. From 10 June 10:00 to 15 June 00:00 is 4 days and 14
// hours, yet the list has to say 5 days.
QDateTime at(int y, int m, int d, int hour = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// The bean comes back without a targetId or a sort value. A test that needs the id takes the bean
// returned by store(), or sets an id by hand when the day never reaches the database.
TargetDayBean makeDay(const QString &name, const QDateTime &date, std::optional<RepeatBean> repeat = std::nullopt)
{
    TargetDayBean day;
    day.name = name;
    day.date = date;
    day.repeat = repeat;
    day.isNongli = false;
    day.createDate = date;
    return day;
}

// Fixture that joins the real manager and database to recorders for toasts, picture uploads and
// picture removals. The hooks it installs live in singletons or static state and several capture
// `this`, so whatever SetUp installs has to be taken out again in TearDown before the fixture's
// members are destroyed.
class TargetDayPagesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // The sort mode lives in the key-value store, not in the list of days. A mode left behind
        // by another test would change the order of the rows and break the tests that expect the
        // default order, so the key goes before and after each test.
        KeyValueStore::instance().remove(QString::fromLatin1(TargetDayManagerPage::kSortKey));
        manager().setBackgroundDeleter([this](const QString &uri) { deletedPictures.append(uri); });
        // Replaces the deletion of reminders with a coroutine that finishes at once, so deleting a
        // day touches no calendar. The reminder test drops this stub again.
        manager().setReminderDeleter([](std::optional<QString>) -> QCoro::Task<> { co_return; });
        // The whole set of services is copied before any of it is replaced. This also covers
        // `compress`, which SetUp leaves alone but the picture test overrides.
        savedServices = TargetDayEditPage::pictureServices();
        // Each upload is noted as "tag:bytes", so four bytes sent under the tag "day" read
        // "day:4". The answer is taken from uploadAnswer when the upload runs, which lets a test
        // turn it into a failed upload by clearing the string.
        TargetDayEditPage::pictureServices().upload = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append(tag + QLatin1Char(':') + QString::number(bytes.size()));
            co_return uploadAnswer;
        };
        // A missing reference is noted as "none", so a removal asked for without a picture still
        // leaves a trace in the list.
        TargetDayEditPage::pictureServices().remove = [this](std::optional<QString> reference) -> QCoro::Task<> {
            removedPictures.append(reference.value_or(QStringLiteral("none")));
            co_return;
        };
        // The manager starts after the hooks are in place, so nothing it does from here on can
        // reach the services they replace.
        awaitTask(manager().init());
    }
    void TearDown() override
    {
        // Runs in roughly the reverse order of SetUp: the hooks that point into this fixture go
        // first, then the manager's list, and the base class comes last.
        TargetDayEditPage::pictureServices() = savedServices;
        KeyValueStore::instance().remove(QString::fromLatin1(TargetDayManagerPage::kSortKey));
        manager().setBackgroundDeleter({});
        manager().setReminderDeleter({});
        // The manager is a singleton, so days left in its list would otherwise still be there for
        // the next test's counts.
        manager().clear();
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }
    static TargetDayManager &manager() { return TargetDayManager::instance(); }
    // Stores the days and waits until the manager's list holds them all.
    static QList<TargetDayBean> store(const QList<TargetDayBean> &days)
    {
        // The size of this list is later handed to settle() as the total number of days. The
        // helper therefore fits a table that is empty beforehand; with one day already stored,
        // adding two would wait for 2 while the list holds 3.
        QList<TargetDayBean> stored;
        for (const TargetDayBean &day : days)
            stored.append(manager().updateTargetDay(day));
        settle(stored.size());
        return stored;
    }
    // Waits in three stages: the list has `count` days, the two delayed jobs are no longer
    // pending, and each day has its next date. A stage that fails is reported by EXPECT and the
    // test goes on. With a count of 0 the last stage holds at once, because all_of is true for an
    // empty list.
    static void settle(qsizetype count)
    {
        drainEvents();
        EXPECT_TRUE(processEventsUntil([&] { return manager().targetDays().get().size() == count; }));
        // When a test updates days without adding any, the count is right from the start and this
        // wait does the work. The two keys have to be spelled exactly as where the timers are
        // started, or nothing would seem to be pending.
        EXPECT_TRUE(processEventsUntil([] {
            return !KeyedTimers::isPending(QStringLiteral("calcuateNextDate"))
                && !KeyedTimers::isPending(QStringLiteral("reloadDayOfTargets"));
        }));
        // The next occurrences are computed a moment after the table changed.
        EXPECT_TRUE(processEventsUntil([] {
            // The list is taken once into a local, so begin() and end() belong to the same list
            // even if the manager replaces its own.
            const QList<TargetDayBean> days = manager().targetDays().get();
            return std::all_of(days.begin(), days.end(),
                               [](const TargetDayBean &day) { return day.calculatedNextDate.has_value(); });
        }));
        drainEvents();
    }
    static QStringList namesOf(const QList<TargetDayBean> &days)
    {
        QStringList names;
        for (const TargetDayBean &day : days)
            names.append(day.name);
        return names;
    }
    // Sorts by date, so the result depends neither on the stored sort mode nor on the order in
    // which the database returns the rows.
    static QStringList storedNames()
    {
        return namesOf(TargetDayManagerPage::sorted(manager().targetDays().get(), TargetDayManagerPage::byTime));
    }

    RecordingToasts toasts;
    // Copy of the picture services as they were before SetUp, put back whole in TearDown.
    TargetDayEditPage::PictureServices savedServices;
    QStringList uploads;
    QStringList removedPictures;
    QStringList deletedPictures;
    // What the stubbed upload returns as the new address; an empty string plays a failed upload.
    QString uploadAnswer = QStringLiteral("https://img.example/new.webp");
};

// ---- the list ----

TEST_F(TargetDayPagesTest, ListOrdersComingTodayPassedAndRepeatingDays)
{
    ScopedFixedClock clock(at(2025, 6, 10, 10));
    QList<TargetDayBean> stored = store({makeDay(QStringLiteral("coming"), at(2025, 6, 15)),
                                         makeDay(QStringLiteral("today"), at(2025, 6, 10)),
                                         makeDay(QStringLiteral("yesterday"), at(2025, 6, 9)),
                                         makeDay(QStringLiteral("yearly"), at(2020, 6, 20), RepeatBean {1, RepeatUnit::Year})});
    // A custom order apart from the order of adding.
    const QList<qint64> custom {2, 0, 1, 3};
    // Gives coming 2, today 0, yesterday 1 and yearly 3, which reads today, yesterday, coming,
    // yearly. That differs from both other orders, so no mode can pass by showing another mode's
    // result.
    for (qsizetype index = 0; index < stored.size(); ++index)
        stored[index].sort = custom[index];
    manager().updateTargetDays(stored);
    settle(4);
    // The yearly day shows which date each order uses. By default it counts with its next
    // occurrence, 20 June 2025, and comes after 15 June; by time it counts with its own date in
    // 2020 and comes first.
    const struct
    {
        int mode;
        QStringList expected;
    } cases[] = {
        // Coming days nearest first, then the passed one-off day.
        {TargetDayManagerPage::byDefault, {"today", "coming", "yearly", "yesterday"}},
        {TargetDayManagerPage::byCustom, {"today", "yesterday", "coming", "yearly"}},
        {TargetDayManagerPage::byTime, {"yearly", "yesterday", "today", "coming"}},
    };
    for (const auto &c : cases) {
        // The mode is stored before the page is built, so each round checks what a freshly opened
        // page reads from the store.
        TargetDayManagerPage::setSortMode(c.mode);
        TargetDayManagerPage page;
        drainEvents();
        EXPECT_EQ(namesOf(page.shownDays()), c.expected) << c.mode;
        ASSERT_EQ(page.rows().size(), 4);
        ASSERT_NE(page.header(), nullptr);
    }
    // No stored mode is the default order.
    KeyValueStore::instance().remove(QString::fromLatin1(TargetDayManagerPage::kSortKey));
    EXPECT_EQ(TargetDayManagerPage::sortMode(), TargetDayManagerPage::byDefault);

    TargetDayManagerPage page;
    drainEvents();
    // A passed day counts its own date as day one: 9 June is the first day and 10 June the second,
    // hence "已经 2 天" for yesterday. The yearly day counts down to 20 June, ten days away.
    QStringList lines;
    for (SwipeActionCell *row : page.rows())
        lines.append(static_cast<TargetDayItem *>(row->content())->countLine());
    EXPECT_EQ(lines, QStringList({QStringLiteral("今天"), QStringLiteral("还有 5 天"), QStringLiteral("还有 10 天"),
                                  QStringLiteral("已经 2 天")}));
    // A change of the stored mode redraws the page that is open.
    TargetDayManagerPage::setSortMode(TargetDayManagerPage::byTime);
    drainEvents();
    EXPECT_EQ(page.shownDays().first().name, QStringLiteral("yearly"));
}

TEST_F(TargetDayPagesTest, EmptyListShowsTheEmptyScreen)
{
    TargetDayManagerPage page;
    drainEvents();
    // Without days there is no header at all, not an empty one, so code that uses header() has to
    // expect nullptr.
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_EQ(page.header(), nullptr);
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("targetDayEmpty")), nullptr);
}

TEST_F(TargetDayPagesTest, SwipeDeleteAsksForASecondTapAndTheHeaderMovesOn)
{
    ScopedFixedClock clock(at(2025, 6, 10, 10));
    store({makeDay(QStringLiteral("first"), at(2025, 6, 11)), makeDay(QStringLiteral("second"), at(2025, 6, 12))});
    TargetDayManagerPage page;
    drainEvents();
    ASSERT_EQ(page.shownDays().first().name, QStringLiteral("first"));
    SwipeActionCell *row = page.rows().first();
    // The first run of the action merely arms it: armedAction() becomes 0, the index of the delete
    // button, and the button grows to make room for the question.
    row->runAction(0);
    EXPECT_EQ(row->armedAction(), 0);
    EXPECT_GT(row->actionButtons().first()->width(), SwipeActionCell::kButtonSize);
    // Events are drained before the count is checked, so a deletion wrongly started by the first
    // tap would have had its chance to show.
    drainEvents();
    EXPECT_EQ(manager().targetDays().get().size(), 2);
    row->runAction(0);
    // Once the deletion has settled, the list is expected to be redrawn, so the rows are fetched
    // from the page again instead of using `row` any further.
    settle(1);
    EXPECT_EQ(page.shownDays().size(), 1);
    EXPECT_EQ(page.shownDays().first().name, QStringLiteral("second"));
    // Closing the row takes the question back.
    SwipeActionCell *left = page.rows().first();
    left->runAction(0);
    // Hiding the actions disarms the button, shown by the index -1 and the normal width. A later
    // swipe then starts again with the first tap.
    left->setActionsShown(false);
    EXPECT_EQ(left->armedAction(), -1);
    EXPECT_EQ(left->actionButtons().first()->width(), SwipeActionCell::kButtonSize);
}

TEST_F(TargetDayPagesTest, ReorderStoresPositionsAndChoosesTheCustomOrder)
{
    ScopedFixedClock clock(at(2025, 6, 10, 10));
    DialogTestWindow window;
    store({makeDay(QStringLiteral("a"), at(2025, 6, 20)), makeDay(QStringLiteral("b"), at(2025, 6, 11)),
           makeDay(QStringLiteral("c"), at(2025, 6, 15))});
    auto *page = new TargetDayManagerPage;
    // The layout reparents the page into the window, which then owns it. The page also needs this
    // window as the place where the reorder dialog is looked for below.
    window.get()->layout()->addWidget(page);
    drainEvents();
    ASSERT_EQ(namesOf(page->shownDays()), QStringList({"b", "c", "a"}));
    // The task is kept and not awaited yet, because it stays suspended while the dialog is open.
    // Awaiting it here would wait for a tap that comes two lines later.
    QCoro::Task<> reordering = page->reorder(page->rows().first());
    ASSERT_TRUE(processEventsUntil([&] { return window.get()->findChild<ReorderDialogView *>() != nullptr; }));
    // Nothing is dragged, so the dialog hands back the order it was opened with: b, c, a.
    // Confirming it is enough to store positions and switch the mode.
    clickCentre(window.get()->findChild<ReorderDialogView *>()->doneButton());
    awaitTask(std::move(reordering));
    drainEvents();
    EXPECT_EQ(TargetDayManagerPage::sortMode(), TargetDayManagerPage::byCustom);
    QList<TargetDayBean> custom = TargetDayManagerPage::sorted(manager().targetDays().get(), TargetDayManagerPage::byCustom);
    EXPECT_EQ(namesOf(custom), QStringList({"b", "c", "a"}));
    // The positions have to be 0, 1, 2 without gaps: b 0, c 1, a 2. The fallback -1 matches no
    // index, so a day left without a position fails.
    for (qsizetype index = 0; index < custom.size(); ++index)
        EXPECT_EQ(custom[index].sort.value_or(-1), index);
    EXPECT_EQ(namesOf(page->shownDays()), QStringList({"b", "c", "a"}));
}

TEST_F(TargetDayPagesTest, ReorderOfOneDayHasNothingToSort)
{
    store({makeDay(QStringLiteral("only"), at(2030, 1, 1))});
    TargetDayManagerPage page;
    drainEvents();
    // The task is awaited directly, with no dialog to answer: for a single day reorder() shows its
    // toast and ends. The stored mode must stay as it was, since nothing was sorted.
    awaitTask(page.reorder(page.rows().first()));
    EXPECT_EQ(toasts.messages, QStringList({QStringLiteral("无需排序")}));
    EXPECT_EQ(TargetDayManagerPage::sortMode(), TargetDayManagerPage::byDefault);
}

// ---- the repeat picker ----

TEST_F(TargetDayPagesTest, RepeatPickerKeepsCountAndUnitConsistent)
{
    // Both wheels use row 0 for "不重复", and the rule is that they stand on 0 together or not at
    // all. The unit rows are 1 day, 2 week, 3 month and 4 year; each wheel corrects the other when
    // it breaks the rule.
    RepeatPicker picker(std::nullopt);
    EXPECT_EQ(picker.countWheel()->count(), RepeatPicker::kCountRows);
    EXPECT_EQ(picker.unitWheel()->count(), 5);
    // A count on "不重复" moves the unit to "天".
    picker.countWheel()->setValue(3);
    EXPECT_EQ(picker.left(), 3);
    EXPECT_EQ(picker.unitWheel()->value(), 1);
    // With both wheels off row 0 no correction is due: the unit goes from day to month and the
    // count stays 3.
    picker.unitWheel()->setValue(3);
    EXPECT_EQ(picker.confirmedRule(), (RepeatBean {3, RepeatUnit::Month}));
    // The unit on "不重复" moves the count there too, and no rule comes back.
    picker.unitWheel()->setValue(0);
    EXPECT_EQ(picker.countWheel()->value(), 0);
    EXPECT_FALSE(picker.confirmedRule().has_value());
    // A unit chosen with the count on "不重复" sets the count to 1.
    picker.unitWheel()->setValue(4);
    EXPECT_EQ(picker.countWheel()->value(), 1);
    EXPECT_EQ(picker.confirmedRule(), (RepeatBean {1, RepeatUnit::Year}));
    // The count back on "不重复" takes the unit along.
    picker.countWheel()->setValue(0);
    EXPECT_EQ(picker.unitWheel()->value(), 0);

    // A picker opened with a rule starts on that rule's rows: two weeks gives count row 2 and unit
    // row 2. The count row equals the number itself, so row 7 reads "每7".
    RepeatPicker given(RepeatBean {2, RepeatUnit::Week});
    EXPECT_EQ(given.countWheel()->value(), 2);
    EXPECT_EQ(given.unitWheel()->value(), 2);
    EXPECT_EQ(given.countWheel()->textOf(0), QStringLiteral("不重复"));
    EXPECT_EQ(given.countWheel()->textOf(7), QStringLiteral("每7"));
}

TEST_F(TargetDayPagesTest, RepeatPickerCancelDiffersFromAConfirmedNoRepeat)
{
    DialogTestWindow window;
    // Opens the picker on "every 2 months", turns the count wheel and ends it by emitting the
    // signal directly. The answer has two levels: an empty outer optional means cancelled, while a
    // RepeatChoice with an empty `repeat` means that no repeat was confirmed.
    const auto open = [&](bool confirm, int count) {
        QCoro::Task<std::optional<RepeatChoice>> asking
            = showRepeatPicker(window.get(), RepeatBean {2, RepeatUnit::Month});
        EXPECT_TRUE(processEventsUntil([&] { return window.get()->findChild<RepeatPicker *>() != nullptr; }));
        EXPECT_NE(window.settledTop(), nullptr);
        auto *picker = window.get()->findChild<RepeatPicker *>();
        picker->countWheel()->setValue(count);
        Q_EMIT(confirm ? picker->confirmed() : picker->cancelled());
        std::optional<RepeatChoice> answer = awaitTask(std::move(asking));
        // The old picker has to be gone before the next call, or findChild could return it instead
        // of the new one.
        EXPECT_TRUE(processEventsUntil([&] { return window.get()->findChild<RepeatPicker *>() == nullptr; }));
        return answer;
    };
    // The count was turned to 5 before the cancel, so this also shows that a cancelled change is
    // thrown away.
    EXPECT_FALSE(open(false, 5).has_value());
    // Turning the count to 0 takes the unit from month to "不重复" as well, so the confirmed choice
    // carries no rule.
    const std::optional<RepeatChoice> none = open(true, 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->repeat.has_value());
    const std::optional<RepeatChoice> five = open(true, 5);
    ASSERT_TRUE(five && five->repeat);
    EXPECT_EQ(*five->repeat, (RepeatBean {5, RepeatUnit::Month}));
    EXPECT_EQ(TargetDayEditPage::repeatDesc(RepeatBean {2, RepeatUnit::Month}), QStringLiteral("每2月"));
    EXPECT_EQ(TargetDayEditPage::repeatDesc(std::nullopt), QStringLiteral("不重复"));
}

// ---- the editor ----

TEST_F(TargetDayPagesTest, EditorSavesANameOfSpacesLastInTheCustomOrder)
{
    store({makeDay(QStringLiteral("one"), at(2030, 1, 1)), makeDay(QStringLiteral("two"), at(2030, 2, 1))});
    int closed = 0;
    TargetDayEditPage page(std::nullopt, 0, true, [&] { ++closed; });
    // A page built without a day is in adding mode; one built from a stored day reports
    // isModify().
    EXPECT_FALSE(page.isModify());
    // An empty name stops with its toast.
    EXPECT_FALSE(awaitTask(page.onSave()));
    // value(0) gives an empty string when no toast came, so the check fails cleanly where first()
    // would read past an empty list.
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("请输入纪念日名称"));
    page.nameField()->setText(QStringLiteral("   "));
    EXPECT_TRUE(awaitTask(page.onSave()));
    settle(3);
    EXPECT_EQ(closed, 1);
    // The new day is dated before both 2030 days, so it is the first one by time.
    const TargetDayBean added = TargetDayManagerPage::sorted(manager().targetDays().get(), TargetDayManagerPage::byTime).first();
    EXPECT_EQ(added.name, QStringLiteral("   "));
    // Two days are stored already, so the new one gets 2, the place after positions 0 and 1.
    EXPECT_EQ(added.sort.value_or(-1), 2);
}

TEST_F(TargetDayPagesTest, EditorBackAsksNothingForAnAddOrAPictureAlone)
{
    const TargetDayBean stored = store({makeDay(QStringLiteral("kept"), at(2030, 1, 1))}).first();
    int closed = 0;
    {
        TargetDayEditPage adding(std::nullopt, 0, true, [&] { ++closed; });
        // The typed name is simply dropped on going back. The awaited onBack() ends without anyone
        // answering a dialog, which is what shows that no question was asked.
        adding.nameField()->setText(QStringLiteral("typed"));
        awaitTask(adding.onBack());
        EXPECT_EQ(closed, 1);
    }
    {
        TargetDayEditPage editing(stored, 0, true, [&] { ++closed; });
        EXPECT_TRUE(editing.isModify());
        // A newly picked picture by itself does not count as a change worth asking about, even
        // when a stored day is being edited.
        editing.setPickedBackground(QStringLiteral("https://img.example/picked.jpg"));
        awaitTask(editing.onBack());
        EXPECT_EQ(closed, 2);
    }
    // Events are drained first so that a store or upload started by either page would be visible
    // in the checks that follow.
    drainEvents();
    EXPECT_EQ(storedNames(), QStringList({"kept"}));
    EXPECT_FALSE(manager().targetDays().get().first().backgroundUri.has_value());
    EXPECT_TRUE(uploads.isEmpty());
}

TEST_F(TargetDayPagesTest, EditorPictureStepsKeepThePageOrTheBackground)
{
    TargetDayBean day = makeDay(QStringLiteral("pictured"), at(2030, 1, 1));
    day.backgroundUri = QStringLiteral("https://img.example/old.webp");
    const TargetDayBean stored = store({day}).first();
    // A picture of our own in the temporary folder.
    const QString picked = FileUtil::generateCacheFilePath(QStringLiteral("png"));
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picked));
        // Marks the file as one the app made itself. Without this the editor would treat it like
        // the foreign file at the end of this test and never reach compression or upload.
        OwnImageFiles::remember(picked);
    }
    int closed = 0;
    // Compression gives nothing: the page stays, nothing is stored.
    TargetDayEditPage::pictureServices().compress = [](const QString &, const QSizeF &) {
        return std::optional<QByteArray>();
    };
    // A failed compression stops the save: onSave() gives false, the page stays open and the
    // picked path is kept, so the user can try again without choosing the picture anew.
    TargetDayEditPage failing(stored, 0, true, [&] { ++closed; });
    failing.setPickedBackground(picked);
    EXPECT_FALSE(awaitTask(failing.onSave()));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片处理失败"));
    EXPECT_EQ(failing.pickedBackground(), picked);

    // An empty upload saves the day with its old background.
    TargetDayEditPage::pictureServices().compress = [](const QString &, const QSizeF &target) {
        EXPECT_EQ(target, QSizeF(1000, 1000));
        return std::optional<QByteArray>(QByteArray("jpeg"));
    };
    uploadAnswer.clear();
    // A failed upload is treated more mildly than a failed compression: the save goes through and
    // returns true, and the toast alone tells that the picture was not taken over.
    TargetDayEditPage emptyUpload(stored, 0, true, [&] { ++closed; });
    emptyUpload.setPickedBackground(picked);
    EXPECT_TRUE(awaitTask(emptyUpload.onSave()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片上传失败"));
    EXPECT_EQ(uploads, QStringList({QStringLiteral("day:4")}));
    drainEvents();
    EXPECT_EQ(manager().targetDayOf(*stored.targetId)->backgroundUri, day.backgroundUri);
    // The old background is still in use after the failed upload, so removing it here would leave
    // the day pointing at a picture that is gone.
    EXPECT_TRUE(removedPictures.isEmpty());

    // A web address is taken as it is; the old picture goes after the store.
    TargetDayEditPage web(stored, 0, true, [&] { ++closed; });
    web.setPickedBackground(QStringLiteral("https://img.example/online.jpg"));
    EXPECT_TRUE(awaitTask(web.onSave()));
    drainEvents();
    // Still 1, left from the failed upload before: the web address added no upload of its own.
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(manager().targetDayOf(*stored.targetId)->backgroundUri, QStringLiteral("https://img.example/online.jpg"));
    // The old picture is removed once the day no longer refers to it. Removed earlier, it would be
    // lost to the day if the store then failed.
    EXPECT_EQ(removedPictures, QStringList({QStringLiteral("https://img.example/old.webp")}));

    // A file that is not one of ours is never uploaded.
    TargetDayEditPage foreign(stored, 0, true, [&] { ++closed; });
    // This path was never passed to OwnImageFiles::remember(), so the save goes on without a new
    // picture and says so in a toast.
    foreign.setPickedBackground(QStringLiteral("/etc/hostname"));
    EXPECT_TRUE(awaitTask(foreign.onSave()));
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("设置图片失败"));
    QFile::remove(picked);
}

// ---- big days ----

TEST_F(TargetDayPagesTest, BigDaysOfAComingDayStartWithItsCountdowns)
{
    const QDateTime now = at(2025, 1, 1, 10);
    ScopedFixedClock clock(now);
    // 1 May is 120 days after 1 January, so even the earliest countdown, 100 days before on 21
    // January, is still to come.
    const TargetDayBean day = makeDay(QStringLiteral("soon"), at(2025, 5, 1));
    const QList<BigDaysCard::BigDay> entries = BigDaysCard::entries(day, now);
    ASSERT_GE(entries.size(), 12);
    QList<int> offsets;
    for (int index = 0; index < 12; ++index)
        offsets.append(entries[index].offset);
    // Offsets count days from the target day: negative ones are countdowns before it, 0 is the day
    // itself and positive ones come after it.
    EXPECT_EQ(offsets, QList<int>({-100, -99, -88, -50, 0, 50, 88, 99, 100, 199, 200, 300}));
    EXPECT_FALSE(entries[12].isDayCount);
    // Anniversaries are mixed in by their distance in days. From 1 May 2025 to 1 May 2026 is 365
    // days, which puts the first anniversary right behind day 300.
    EXPECT_EQ(entries[12].offset, 365);
    // The 4 stands for the countdowns and the 1 for the day itself, 119 entries in all. A day
    // without countdowns has 115, as the next test expects.
    EXPECT_EQ(entries.size(), 4 + 1 + 14 + 100);
    EXPECT_EQ(BigDaysCard::bigDayDesc(entries[0]), QStringLiteral("倒数 100 天"));
    EXPECT_EQ(BigDaysCard::bigDayDesc(entries[4]), QStringLiteral("纪念日"));
    EXPECT_EQ(BigDaysCard::bigDayDesc(entries[5]), QStringLiteral("第50天"));
    EXPECT_EQ(BigDaysCard::bigDayDesc(entries[12]), QStringLiteral("1周年"));
    // Equal neighbours are allowed, since a day count and an anniversary may fall on the same
    // offset.
    for (qsizetype index = 1; index < entries.size(); ++index)
        EXPECT_LE(entries[index - 1].offset, entries[index].offset);
}

TEST_F(TargetDayPagesTest, BigDaysOfPassedRepeatingAndLeapDays)
{
    const QDateTime now = at(2025, 1, 1, 10);
    ScopedFixedClock clock(now);
    // Passed one-off day and a repeating day that started in the past: no countdowns.
    for (const TargetDayBean &day : {makeDay(QStringLiteral("passed"), at(2024, 6, 1)),
                                     makeDay(QStringLiteral("yearly"), at(2024, 6, 1), RepeatBean {1, RepeatUnit::Year})}) {
        const QList<BigDaysCard::BigDay> entries = BigDaysCard::entries(day, now);
        EXPECT_EQ(entries.first().offset, 0) << day.name.toStdString();
        EXPECT_EQ(entries.size(), 1 + 14 + 100);
    }
    // 29 February falls on 1 March in a common year.
    const TargetDayBean leap = makeDay(QStringLiteral("leap"), at(2024, 2, 29));
    const QList<BigDaysCard::BigDay> leapEntries = BigDaysCard::entries(leap, now);
    const auto first = std::find_if(leapEntries.begin(), leapEntries.end(),
                                    [](const BigDaysCard::BigDay &e) { return e.years == 1; });
    ASSERT_NE(first, leapEntries.end());
    // QDate::addYears() would give 28 February 2025 here, so it cannot be used alone to get the
    // expected 1 March. In 2028, a leap year, the date is 29 February again.
    EXPECT_EQ(BigDaysCard::dateOf(leap, *first), QDate(2025, 3, 1));
    const auto fourth = std::find_if(leapEntries.begin(), leapEntries.end(),
                                     [](const BigDaysCard::BigDay &e) { return e.years == 4; });
    EXPECT_EQ(BigDaysCard::dateOf(leap, *fourth), QDate(2028, 2, 29));

    // A day of 2023's leap second month lands on 2024's ordinary second month.
    const std::optional<LunarDate> leapMonthDay = LunarCalendar::fromLunar(2023, 2, true, 10);
    ASSERT_TRUE(leapMonthDay.has_value());
    // A lunar day is stored by its solar date; isNongli is what makes the anniversaries follow the
    // lunar calendar.
    TargetDayBean lunar = makeDay(QStringLiteral("lunar"), QDateTime(leapMonthDay->solar, QTime(0, 0)));
    lunar.isNongli = true;
    const QList<BigDaysCard::BigDay> lunarEntries = BigDaysCard::entries(lunar, now);
    const auto lunarFirst = std::find_if(lunarEntries.begin(), lunarEntries.end(),
                                         [](const BigDaysCard::BigDay &e) { return e.years == 1; });
    ASSERT_NE(lunarFirst, lunarEntries.end());
    // Lunar 2024 has no leap second month, so the first anniversary keeps month 2 and day 10 and
    // drops the leap flag.
    EXPECT_EQ(BigDaysCard::dateOf(lunar, *lunarFirst), LunarCalendar::fromLunar(2024, 2, false, 10)->solar);

    // Rows read "还有 今天" on the day itself and count days otherwise.
    EXPECT_EQ(BigDaysCard::countLine(QDate(2025, 1, 1), QDate(2025, 1, 1)), QStringLiteral("还有 今天"));
    // The first argument is the big day, the second is today. Passed days are a plain difference
    // here, 30 December to 1 January being 2, unlike the list's rows, where yesterday already
    // reads 2.
    EXPECT_EQ(BigDaysCard::countLine(QDate(2024, 12, 30), QDate(2025, 1, 1)), QStringLiteral("已经 2 天"));
    EXPECT_EQ(BigDaysCard::countLine(QDate(2025, 1, 4), QDate(2025, 1, 1)), QStringLiteral("还有 3 天"));
}

// ---- the detail page ----

TEST_F(TargetDayPagesTest, DetailOpensAtTheTappedDayAndDeletesByIndex)
{
    ScopedFixedClock clock(at(2025, 1, 1, 10));
    QList<TargetDayBean> days;
    for (int index = 0; index < 6; ++index)
        days.append(makeDay(QStringLiteral("day%1").arg(index), at(2025, 2, 1 + index)));
    // The stored beans replace the plain ones because the detail page finds the tapped day in its
    // list by targetId.
    days = store(days);
    int closed = 0;
    TargetDayDetailPage fifth(days[4], days, [&] { ++closed; });
    EXPECT_EQ(fifth.currentIndex(), 4);
    EXPECT_EQ(fifth.carousel()->currentIndex(), 4);
    EXPECT_TRUE(fifth.dots()->isVisibleTo(&fifth));
    // Moving the carousel has to move the page's own index with it, from 4 to 3; otherwise edit
    // and delete would act on a day that is not in view.
    fifth.carousel()->previous();
    EXPECT_EQ(fifth.currentDay()->name, QStringLiteral("day3"));

    TargetDayBean stranger = makeDay(QStringLiteral("stranger"), at(2025, 3, 1));
    // No day in the list has this id, so the page falls back to the first one instead of failing.
    stranger.targetId = 999;
    TargetDayDetailPage first(stranger, days, [&] { ++closed; });
    EXPECT_EQ(first.currentIndex(), 0);

    // The last of several moves to the new last; a middle one keeps the index.
    fifth.moveTo(5);
    // Six days with index 5 in view become five, so the index drops to 4, which is day4.
    fifth.deleteCurrent();
    EXPECT_EQ(fifth.currentIndex(), 4);
    EXPECT_EQ(fifth.currentDay()->name, QStringLiteral("day4"));
    fifth.moveTo(1);
    // Deleting day1 at index 1 moves the later days forward, so the same index now shows day2.
    // Left are day0, day2, day3 and day4, the four that settle() waits for.
    fifth.deleteCurrent();
    EXPECT_EQ(fifth.currentIndex(), 1);
    EXPECT_EQ(fifth.currentDay()->name, QStringLiteral("day2"));
    EXPECT_EQ(closed, 0);
    settle(4);

    const QList<TargetDayBean> left = manager().targetDays().get();
    // The page works on the list it is given: the database still holds four days, but this page
    // knows of one. It therefore hides the dots, and deleting its last day closes it.
    TargetDayDetailPage one(left.first(), QList<TargetDayBean> {left.first()}, [&] { ++closed; });
    EXPECT_FALSE(one.dots()->isVisibleTo(&one));
    one.deleteCurrent();
    EXPECT_EQ(closed, 1);
}

TEST_F(TargetDayPagesTest, SliderStoresTheMovedDayAfterASecond)
{
    ScopedFixedClock clock(at(2025, 1, 1, 10));
    const QList<TargetDayBean> days
        = store({makeDay(QStringLiteral("moved"), at(2025, 2, 1)), makeDay(QStringLiteral("next"), at(2025, 2, 2))});
    // Created after store(), whose waits need the timers to run by themselves. From here on time
    // moves by advance() alone.
    ScopedManualTimers timers;
    TargetDayDetailPage page(days[0], days, [] {});
    page.onOpacityChanged(0.5);
    // The face's day keeps its old value while the change is waiting; an unset opacity reads as 0.
    EXPECT_EQ(page.faceOf(*days[0].targetId)->day()->opacity.value_or(0), 0);
    // The page turns to the other day before the second is over. The waiting store has to remember
    // the day it was started for, or 0.5 would end up on "next".
    page.moveTo(1);
    // 999 ms must store nothing and the one millisecond after it completes the 1000 ms delay,
    // which pins the limit from both sides.
    timers.advance(999);
    drainEvents();
    EXPECT_FALSE(manager().targetDayOf(*days[0].targetId)->opacity.has_value());
    timers.advance(1);
    drainEvents();
    EXPECT_DOUBLE_EQ(manager().targetDayOf(*days[0].targetId)->opacity.value_or(-1), 0.5);
    EXPECT_FALSE(manager().targetDayOf(*days[1].targetId)->opacity.has_value());
    // The slider of the day in view starts from its own value.
    EXPECT_EQ(page.opacitySlider()->value(), 0);
}

TEST_F(TargetDayPagesTest, SharedPictureHasSquareCornersAndTheSignature)
{
    TargetDayBean day = makeDay(QStringLiteral("shared"), at(2030, 1, 1));
    // The day is never stored, so it gets an id by hand.
    day.targetId = 1;
    auto *face = new TargetDayFaceView(day);
    CaptureController key;
    CaptureWidget region(face, &key);
    region.resize(240, 180);
    region.show();
    drainEvents();
    // Takes the picture once with and once without the sharing look. Both go through the same
    // capture at scale 1 and end in the same pixel format, so they can be compared pixel by pixel.
    const auto captured = [&](bool sharing) {
        face->setSharing(sharing);
        drainEvents();
        QImage image;
        EXPECT_TRUE(image.loadFromData(key.capture(1), "PNG"));
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage onScreen = captured(false);
    const QImage shared = captured(true);
    // The loops below use one pair of coordinates for both pictures, so their sizes have to match
    // first.
    ASSERT_EQ(shared.size(), onScreen.size());
    // Round corners on screen leave the corner clear; the shared picture fills it.
    EXPECT_EQ(qAlpha(onScreen.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shared.pixel(0, 0)), 255);
    // The signature sits at the bottom right only in the shared picture.
    int differing = 0;
    // Compares a block of 80 by 20 pixels near the bottom right. It stays 10 pixels off the edges,
    // away from the corner itself, which differs between the two pictures anyway.
    for (int y = shared.height() - 30; y < shared.height() - 10; ++y)
        for (int x = shared.width() - 90; x < shared.width() - 10; ++x)
            differing += shared.pixel(x, y) != onScreen.pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20);
}

// ---- reminders, the lunar date row and a failed store ----

TEST_F(TargetDayPagesTest, EditorRemindsOnTheNextOccurrenceAndSaysWhenTheStoreFails)
{
    const QDateTime now = at(2025, 6, 1, 10);
    ScopedFixedClock clock(now);
    auto calendar = std::make_shared<FakeCalendar>();
    PlatformRegistry::instance().registerPlugin(calendar);
    CalendarNotification::resetForTest();
    // The notification helper has a clock of its own, apart from the one fixed above. Both must
    // show the same moment, or the reminder would be computed for another day than the page shows.
    NotificationHelper::setClockForTest([now] { return now; });
    manager().setReminderDeleter({});
    NotifyBean sameDay;
    sameDay.type = NotifyType::SameDay;

    // A yearly solar day from 2020 rings next on its 2026 date, yearly.
    TargetDayBean solar = makeDay(QStringLiteral("solar"), at(2020, 3, 10), RepeatBean {1, RepeatUnit::Year});
    solar.notification = sameDay;
    // A yearly lunar day (the first of the first month, 10 Feb 2024) rings
    // once, on its next solar date: 17 Feb 2026.
    TargetDayBean lunar = makeDay(QStringLiteral("lunar"), at(2024, 2, 10), RepeatBean {1, RepeatUnit::Year});
    lunar.isNongli = true;
    lunar.notification = sameDay;
    const QList<TargetDayBean> days = store({solar, lunar});
    // On 1 June 2025 the solar date of 10 March has passed, so the next one is in 2026. The lunar
    // day has no recurrence because a yearly solar rule would miss it: the date moves from 10
    // February 2024 to 17 February 2026.
    const struct
    {
        TargetDayBean day;
        QDate start;
        std::optional<CalendarRecurrence::Frequency> repeats;
    } cases[] = {{days[0], QDate(2026, 3, 10), CalendarRecurrence::Frequency::yearly},
                 {days[1], QDate(2026, 2, 17), std::nullopt}};
    for (const auto &c : cases) {
        // Cleared for each case, so the size of 1 below counts the event of this save alone.
        calendar->events.clear();
        TargetDayEditPage page(c.day, 0, true, [] {});
        EXPECT_TRUE(awaitTask(page.onSave())) << c.day.name.toStdString();
        ASSERT_EQ(calendar->events.size(), 1) << c.day.name.toStdString();
        EXPECT_EQ(calendar->events.first().start.date(), c.start) << c.day.name.toStdString();
        EXPECT_EQ(calendar->events.first().recurrence.has_value(), c.repeats.has_value()) << c.day.name.toStdString();
        if (c.repeats && calendar->events.first().recurrence)
            EXPECT_EQ(calendar->events.first().recurrence->frequency, *c.repeats);
    }
    drainEvents();
    // Saving also writes the id of the calendar event back into the stored day, which ties the two
    // together.
    EXPECT_TRUE(manager().targetDayOf(*days[0].targetId)->notification->notifyId.has_value());

    // The lunar day's date row names the lunar day.
    TargetDayEditPage lunarPage(days[1], 0, true, [] {});
    auto *dateText = lunarPage.findChild<AutoSizeLabel *>(QStringLiteral("targetDayDateText"));
    ASSERT_NE(dateText, nullptr);
    EXPECT_TRUE(dateText->text().contains(QStringLiteral("初一"))) << dateText->text().toStdString();

    // A store that fails says so and keeps the page.
    int closed = 0;
    TargetDayEditPage failing(days[0], 0, true, [&] { ++closed; });
    failing.nameField()->setText(QStringLiteral("renamed"));
    // Dropping the table makes the real database refuse the store. It comes last because no later
    // step could read or write target days, and after the page was built, so that the save is what
    // fails.
    sql().execute(QStringLiteral("DROP TABLE target_day"));
    toasts.messages.clear();
    EXPECT_FALSE(awaitTask(failing.onSave()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败")});
    EXPECT_EQ(closed, 0);

    // TearDown knows nothing of this clock or of the fake calendar, so the test puts both back
    // itself.
    NotificationHelper::setClockForTest(nullptr);
    PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
}

// Keeps what is handed to the share sheet.
class RecordingTargetDayShare : public ShareSheet
{
public:
    // Reports success at once, so the page's share step runs to its end without a system sheet.
    QCoro::Task<ShareResult> share(ShareRequest request) override
    {
        requests.append(std::move(request));
        co_return ShareResult {ShareStatus::success};
    }
    QList<ShareRequest> requests;
};

TEST_F(TargetDayPagesTest, ShareWritesThePictureAndAWebBackgroundUploadsNothing)
{
    // The fixed clock also decides the name of the shared file, which is what makes the name
    // predictable below.
    ScopedFixedClock clock(at(2025, 1, 1, 10));
    TargetDayBean day = makeDay(QStringLiteral("shared"), at(2025, 5, 1));
    day.backgroundUri = QStringLiteral("https://img.example/old.webp");
    const QList<TargetDayBean> days = store({day, makeDay(QStringLiteral("other"), at(2025, 6, 1))});
    auto sheet = std::make_shared<RecordingTargetDayShare>();
    PlatformRegistry::instance().registerPlugin(sheet);
    DialogTestWindow window(QSize(700, 800));
    auto *page = new TargetDayDetailPage(days[0], days, [] {}, window.get());
    page->resize(700, 800);
    // The qualified call makes sure that QWidget's own show() runs, whatever the page class
    // declares under that name.
    page->QWidget::show();
    drainEvents();

    // The big-days button turns the card; Escape turns it back first.
    page->flip();
    EXPECT_TRUE(page->isFlipped());
    auto *card = page->findChild<FlipCard *>();
    ASSERT_NE(card, nullptr);
    // The back is checked after the turn has ended, since the card shows its sides differently
    // while it moves.
    ASSERT_TRUE(processEventsUntil([card] { return !card->isTurning(); }));
    EXPECT_TRUE(card->back()->isVisible());
    // With the card turned, Escape is used up by turning it back and the page stays open.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(page->isFlipped());
    ASSERT_TRUE(processEventsUntil([card] { return !card->isTurning(); }));

    // Sharing writes "<ms>.png" into the private temporary folder and hands
    // it to the share sheet, anchored on the page.
    awaitTask(page->onShareBtn());
    ASSERT_EQ(sheet->requests.size(), 1);
    ASSERT_EQ(sheet->requests.first().files.size(), 1);
    const QString path = sheet->requests.first().files.first();
    EXPECT_EQ(QFileInfo(path).fileName(), QString::number(at(2025, 1, 1, 10).toMSecsSinceEpoch()) + QStringLiteral(".png"));
    EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(QFileInfo(appTemporaryPath()).absoluteFilePath()))
        << path.toStdString();
    QImage shared;
    ASSERT_TRUE(shared.load(path, "PNG"));
    EXPECT_FALSE(shared.isNull());
    // The origin is given in screen coordinates: the page's top left corner mapped to the screen,
    // with the page's size.
    EXPECT_EQ(sheet->requests.first().origin, QRect(page->mapToGlobal(QPoint(0, 0)), page->size()));
    QFile::remove(path);

    // A web picture from the picker becomes the background as it is: nothing
    // is compressed or uploaded, and the old picture goes after the store.
    const PickerImageHooks savedHooks = pickerImageHooks();
    // Stands in for the favourites screen and answers at once with a web address.
    pickerImageHooks().favorites = [](QWidget *, int) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("https://img.example/picked.jpg");
    };
    QCoro::Task<> picking = page->onBackgroundImageTap();
    PickActions *chooser = window.settledView<PickActions>();
    ASSERT_NE(chooser, nullptr);
    chooser->choose(ImagePickerType::Favorite);
    // Waits on the stored day, not on the page, so the check proves that the new background has
    // reached the manager. The picking task is awaited afterwards to let its remaining steps
    // finish.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<TargetDayBean> stored = manager().targetDayOf(*days[0].targetId);
        return stored && stored->backgroundUri == QStringLiteral("https://img.example/picked.jpg");
    }));
    awaitTask(std::move(picking));
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_EQ(removedPictures, QStringList {QStringLiteral("https://img.example/old.webp")});
    EXPECT_EQ(page->currentDay()->backgroundUri, QStringLiteral("https://img.example/picked.jpg"));
    // These hooks are shared by the whole program and are not among the things TearDown restores.
    pickerImageHooks() = savedHooks;
    // Deleting a child widget also takes it out of its parent, so the window does not delete the
    // page a second time.
    delete page;
}

TEST_F(TargetDayPagesTest, AnOpenListFollowsTheNextDatesComputedAfterASave)
{
    ScopedFixedClock clock(at(2025, 6, 10, 10));
    TargetDayManagerPage page;
    drainEvents();
    ASSERT_TRUE(page.shownDays().isEmpty());
    // A monthly day from 31 May comes next on 30 June, the month's last day;
    // the list that was open before the save shows that, not ten days passed.
    store({makeDay(QStringLiteral("rent"), at(2025, 5, 31), RepeatBean {1, RepeatUnit::Month})});
    // store() waits for the manager's list; this waits for the page's own copy, which has to pick
    // up the computed date as well as the new row.
    ASSERT_TRUE(processEventsUntil([&page] {
        return page.shownDays().size() == 1 && page.shownDays().first().calculatedNextDate.has_value();
    }));
    // June has no 31st, so the monthly step ends on the 30th. From 10 June that is 20 days ahead.
    EXPECT_EQ(page.shownDays().first().nextDate().date(), QDate(2025, 6, 30));
    EXPECT_EQ(page.shownDays().first().days(), 20);
}

} // namespace TargetDayPageTests

namespace TargetDayPageTests {

// The focused widget after Tab presses from `start` until `target` holds the
// focus (or 40 presses went by).
QWidget *tabFrom(QWidget *start, const QWidget *target)
{
    start->setFocus(Qt::OtherFocusReason);
    // Each key goes to the widget that has the focus at that moment, or to `start` when none has
    // it. The limit of 40 ends the search when the target cannot be reached; callers compare the
    // result with the target, so a miss fails there.
    for (int step = 0; step < 40 && QApplication::focusWidget() != target; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : start, Qt::Key_Tab);
    return QApplication::focusWidget();
}

TEST_F(TargetDayPagesTest, DetailBarAnswersTheKeyboardStaysWhiteInBothThemesAndFollowsItsDay)
{
    ScopedFixedClock clock(at(2025, 1, 1, 10));
    const QList<TargetDayBean> days
        = store({makeDay(QStringLiteral("first"), at(2025, 5, 1)), makeDay(QStringLiteral("second"), at(2025, 6, 1))});
    // Sets a known appearance before the page is built; the loop below then switches it while the
    // page is open.
    useDarkAppearance(false);
    int closed = 0;
    DialogTestWindow window(QSize(700, 800));
    auto *page = new TargetDayDetailPage(
        days[0], days, [&] { ++closed; }, window.get());
    page->resize(700, 800);
    page->QWidget::show();
    drainEvents();
    const auto named = [page](const char *name) { return page->findChild<QWidget *>(QString::fromLatin1(name)); };
    for (const char *name :
         {"targetDayBack", "targetDayDelete", "targetDayEdit", "targetDayBigDays", "targetDayOptions"})
        ASSERT_TRUE(named(name)) << name;

    // The bar is white over the picture whatever the theme; the text of a
    // theme would vanish into a light picture.
    QLabel *title = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("纪念日"))
            title = label;
    ASSERT_NE(title, nullptr);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useDarkAppearance(dark);
        drainEvents();
        EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The colour is resolved against the page, so a theme colour would give different results
        // in the two rounds. Asking for white in both shows that the button does not follow the
        // theme.
        for (const char *name : {"targetDayBack", "targetDayDelete", "targetDayEdit"})
            EXPECT_EQ(static_cast<ZyIconButton *>(named(name))->options().color.at(page), QColor(Qt::white)) << name;
    }
    useDarkAppearance(false);

    // Tab reaches the card's and the bar's actions; Space and Enter run them.
    ASSERT_EQ(tabFrom(page, named("targetDayBigDays")), named("targetDayBigDays"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(page->isFlipped());
    auto *card = page->findChild<FlipCard *>();
    // The turn has to end before the card is flipped back, and again before Tab goes looking for
    // the options button on the front.
    ASSERT_TRUE(processEventsUntil([card] { return !card->isTurning(); }));
    page->flip();
    ASSERT_TRUE(processEventsUntil([card] { return !card->isTurning(); }));
    ASSERT_EQ(tabFrom(page, named("targetDayOptions")), named("targetDayOptions"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(page->optionsShown());

    // Renamed elsewhere, the day in view shows its new name.
    TargetDayBean renamed = *manager().targetDayOf(*days[0].targetId);
    renamed.name = QStringLiteral("renamed");
    // The change goes through the manager and not through the page, so the face can learn of it
    // solely by following the stored data.
    manager().updateTargetDay(renamed);
    TargetDayFaceView *face = page->faceOf(*days[0].targetId);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(processEventsUntil([face] { return face->day() && face->day()->name == QStringLiteral("renamed"); }));

    // The delete button asks first; confirmed, the page moves to the other day.
    ASSERT_EQ(tabFrom(page, named("targetDayDelete")), named("targetDayDelete"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->okButton());
    // Index 0 of two days is deleted and stays in place, so the second day moves into view. The
    // page's list shrinks first, and the manager's list is waited for separately.
    ASSERT_TRUE(processEventsUntil([page] { return page->days().size() == 1; }));
    EXPECT_EQ(page->currentDay()->targetId, days[1].targetId);
    EXPECT_TRUE(processEventsUntil([&] { return !manager().targetDayOf(*days[0].targetId); }));
    // The dialog has to be gone completely before the next key presses, or it could still hold the
    // focus and Tab would not reach the bar.
    window.waitUntilClear();

    // Back from the keyboard closes the page.
    ASSERT_EQ(tabFrom(page, named("targetDayBack")), named("targetDayBack"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Exactly 1 also shows that neither the flips nor the deletion of one of two days had closed
    // the page before.
    EXPECT_EQ(closed, 1);
    delete page;
}

} // namespace TargetDayPageTests
