// The search page on the test clock: the debounced search, the body states,
// the taps below the bar and the close that pops what lies above.
#include "features/functions/search/zy_search_page.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QLabel>
#include <QCoro/QCoroSignal>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records each search; a search completes when the case says so.
class RecordingDelegate : public ZySearchDelegate
{
    Q_OBJECT
public:
    // The hint handed to the base class is what the first case reads back as the field's
    // placeholder text.
    RecordingDelegate()
        : ZySearchDelegate(QStringLiteral("请输入搜索关键词"))
    {
    }

    // The label quotes the last recorded search. With nothing recorded the index is -1, for which
    // value() returns an empty string where at() would assert.
    QWidget *buildResults(QWidget *) override
    {
        auto *label = new QLabel(QStringLiteral("results for ") + searched.value(searched.size() - 1));
        label->setObjectName(QStringLiteral("results"));
        return label;
    }
    QList<QWidget *> buildActions(QWidget *) override { return {}; }
    QWidget *buildSearching(QWidget *) override
    {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("progressLine"));
        line->setFixedHeight(2);
        return line;
    }
    // The query is recorded before the first suspension, so a case can see it while the search is
    // still pending. The loop tests the flag again after each signal; with the flag already true
    // the search completes without waiting.
    QCoro::Task<> search(QString query) override
    {
        searched.append(query);
        while (!finishSearches)
            co_await qCoro(this, &RecordingDelegate::released);
    }
    void finish()
    {
        // The flag goes up before the signal, since a search woken by the signal tests it at once
        // and would otherwise go back to waiting.
        finishSearches = true;
        Q_EMIT released();
    }

    QStringList searched;
    // True lets searches complete by themselves; a case sets it to false to hold the page in its
    // searching state until finish().
    bool finishSearches = true;

Q_SIGNALS:
    void released();
};

// What the search completed with; shared with the awaiting coroutine, which
// may finish only once the window of the case is gone.
struct SearchOutcome
{
    std::optional<QString> result;
    // Tells a page still open from one closed without an answer, as result is empty in both.
    bool closed = false;
};

// The outcome is taken by value, so the coroutine keeps its own share of it. closed is set last,
// so whoever sees it true finds the result already in place.
QCoro::Task<> awaitSearch(QWidget *context, ZySearchDelegate *delegate, std::shared_ptr<SearchOutcome> outcome)
{
    outcome->result = co_await showZySearch(context, delegate);
    outcome->closed = true;
}

class ZySearchPageTest : public ::testing::Test
{
protected:
    // ASSERT macros need a function returning void, so the page is handed over through the member.
    // The outcome must exist before the coroutine starts, because it is passed in.
    void open()
    {
        outcome = std::make_shared<SearchOutcome>();
        searching.emplace(awaitSearch(window.get(), &delegate, outcome));
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        page = route->findChild<ZySearchPage *>();
        ASSERT_NE(page, nullptr);
    }
    // Return only starts the quiet time; the search runs once the case has moved the clock on by
    // 300.
    void submit(const QString &text)
    {
        page->field()->setText(text);
        QTest::keyClick(page->field(), Qt::Key_Return);
    }
    void tapBelow() { QTest::mouseClick(page->bodyArea(), Qt::LeftButton, {}, QPoint(20, 200)); }

    ScopedManualTimers timers;
    DialogTestWindow window;
    RecordingDelegate delegate;
    ZySearchPage *page = nullptr;
    std::optional<QCoro::Task<>> searching;
    std::shared_ptr<SearchOutcome> outcome;
    // Reads through outcome, which is null until open() has run.
    bool closed() const { return outcome->closed; }
};

TEST_F(ZySearchPageTest, TwoSubmitsWithinTheQuietTimeRunOneSearchForTheLastText)
{
    open();
    EXPECT_EQ(delegate.currentBody().get(), SearchBody::suggestions);
    EXPECT_EQ(page->field()->placeholderText(), QStringLiteral("请输入搜索关键词"));
    EXPECT_TRUE(processEventsUntil([&] { return page->field()->hasFocus(); })) << "focused once the page opened";
    delegate.finishSearches = false;
    submit(QStringLiteral("餐"));
    timers.advance(200);
    submit(QStringLiteral("餐饮"));
    // The second submit restarts the wait: this is 499 after the first submit but only 299 after
    // the second, so neither may have searched yet.
    timers.advance(299);
    EXPECT_TRUE(delegate.searched.isEmpty());
    EXPECT_FALSE(page->field()->hasFocus()) << "submitting takes the focus from the field";
    timers.advance(1);
    EXPECT_EQ(delegate.searched, QStringList {QStringLiteral("餐饮")});
    EXPECT_EQ(delegate.currentBody().get(), SearchBody::searching);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("progressLine")), nullptr);
    delegate.finish();
    ASSERT_TRUE(processEventsUntil([&] { return delegate.currentBody().get() == SearchBody::results; }));
    // Moves well past any wait the first submit could have left behind, to show that it adds no
    // second search.
    timers.advance(1000);
    EXPECT_EQ(delegate.searched.size(), 1);
}

TEST_F(ZySearchPageTest, ResultsGiveWayToSuggestionsOnClearingAndTapsBelowOnlyTakeTheFocus)
{
    open();
    submit(QStringLiteral("咖啡"));
    timers.advance(300);
    ASSERT_TRUE(processEventsUntil([&] { return delegate.currentBody().get() == SearchBody::results; }));
    // Awaited apart from the state, which alone does not prove that the results widget was built.
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<QLabel *>(QStringLiteral("results")) != nullptr; }));

    tapBelow();
    EXPECT_FALSE(closed()) << "with results shown a tap below only hides the keyboard focus";
    EXPECT_EQ(delegate.currentBody().get(), SearchBody::results);
    page->field()->setFocus();
    // Checked without processing events, so the body has to change within the focus change itself.
    EXPECT_EQ(delegate.currentBody().get(), SearchBody::suggestions) << "focusing the field hides the results";

    submit(QStringLiteral("咖啡豆"));
    timers.advance(300);
    ASSERT_TRUE(processEventsUntil([&] { return delegate.currentBody().get() == SearchBody::results; }));
    // The submit took the focus away, so the field having it below shows that clearing gives it
    // back.
    page->field()->clear();
    EXPECT_EQ(delegate.currentBody().get(), SearchBody::suggestions);
    EXPECT_TRUE(page->field()->hasFocus());
    tapBelow();
    ASSERT_TRUE(processEventsUntil([&] { return closed(); })) << "without results a tap below closes";
}

TEST_F(ZySearchPageTest, AKeywordLongerThanASearchTakesIsNotedUnderTheField)
{
    open();
    auto *note = page->findChild<QLabel *>(QStringLiteral("zySearchKeywordCut"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisibleTo(page));
    page->field()->setText(QString(100'000, QLatin1Char('k')));
    EXPECT_TRUE(note->isVisibleTo(page));
    EXPECT_TRUE(note->text().contains(QStringLiteral("200")));
    // Exactly at the limit, where the note has to disappear again.
    page->field()->setText(QString(200, QLatin1Char('k')));
    EXPECT_FALSE(note->isVisibleTo(page)) << "200 characters are taken whole";
    tapBelow();
    ASSERT_TRUE(processEventsUntil([&] { return closed(); }));
}

TEST_F(ZySearchPageTest, ATapBelowBeforeAnySearchClosesWithNothing)
{
    open();
    tapBelow();
    ASSERT_TRUE(processEventsUntil([&] { return closed(); }));
    // An empty optional, not an empty string, stands for closing without an answer.
    EXPECT_FALSE(outcome->result.has_value());
    EXPECT_FALSE(delegate.currentBody().get().has_value());
    EXPECT_FALSE(delegate.isOpen());
    EXPECT_TRUE(delegate.searched.isEmpty());
}

TEST_F(ZySearchPageTest, CloseTakesDownTheDialogsAboveAndAnswersTheQuery)
{
    open();
    // Set without Return, so the answer below comes from the field's text and not from a search.
    page->field()->setText(QStringLiteral("早餐"));
    auto *above = new QLabel(QStringLiteral("above"));
    std::optional<QCoro::Task<std::optional<QVariant>>> aboveDialog;
    aboveDialog.emplace(showZyDialog(page, above));
    processEventsUntil([&] { return window.routes().size() == 2; });
    ASSERT_EQ(window.routes().size(), 2);
    // The context is the label in the upper dialog, yet the search page beneath must close too and
    // give the query as its answer.
    delegate.close(above, delegate.query());
    ASSERT_TRUE(processEventsUntil([&] { return closed(); }));
    EXPECT_EQ(outcome->result, QStringLiteral("早餐"));
    window.waitUntilClear();
    EXPECT_TRUE(window.routes().isEmpty());
}

} // namespace

#include "zy_search_page_test.moc"
