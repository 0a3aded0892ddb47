/*
 * Drives a LoadMore list through its footer's requests, with a clock moved by hand and a pager
 * whose answers are released by hand. make() builds the list, advancing the clock lets the notice
 * and the debounce run out, and the callback then waits inside Pager until answer() emits its
 * signal. A flush after a change or an answer brings the stored status to the footer before it is
 * read. One pager and one model serve a whole case, so request counts carry on when the list is
 * rebuilt.
 */
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/animation/bouncing_dots_indicator.h"
#include "widgets/loadmore_widget.h"
#include "widgets/zy_end.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTest>

namespace {

// The page's answers to its requests, handed out when the case likes.
class Pager : public QObject
{
    Q_OBJECT
public:
    // Raised when a request starts, not when it is answered, so a pending request already counts.
    int requests = 0;
    // Requests still waiting for their answer.
    int waiting = 0;
    // Read only after the answer arrives, and it stays in force until the case clears it.
    bool throwsNext = false;

    LoadMore::OnLoadMore callback()
    {
        // The lambda is no coroutine itself: the waiting frame belongs to request() and holds the
        // Pager, so it does not depend on the lambda staying alive.
        return [this]() -> QCoro::Task<bool> { return request(); };
    }

    // The awaiting request resumes from the event loop.
    void answer(bool loaded)
    {
        // Every request waiting at this moment gets the same value, since they all await this one
        // signal.
        Q_EMIT answered(loaded);
        QCoreApplication::processEvents();
    }

Q_SIGNALS:
    void answered(bool loaded);

private:
    QCoro::Task<bool> request()
    {
        ++requests;
        ++waiting;
        // The signal's argument becomes the result. An emission made before a request reaches this
        // line is not kept for it.
        const bool loaded = co_await qCoro(this, &Pager::answered);
        // Lowered before the throw, so a failing request also leaves the count and the fixture's
        // teardown loop can end.
        --waiting;
        if (throwsNext)
            throw std::runtime_error("network down");
        co_return loaded;
    }
};

QStringList rows(int count)
{
    QStringList texts;
    for (int index = 0; index < count; ++index)
        texts.append(QStringLiteral("row %1").arg(index));
    return texts;
}

// Builds and shows a list of `count` rows in a LoadMore under the case's
// manual timers.
class LoadMoreTest : public ::testing::Test
{
protected:
    // A second call in a case replaces the list: the old LoadMore still exists while the model
    // gets its rows and the new one is built, and goes with the assignment.
    LoadMore *make(int count, LoadMore::Options options = {}, bool withModel = true)
    {
        auto *list = new QListView;
        // Without this step the view has no model at all, which is a different case from a model
        // with no rows.
        if (withModel) {
            model.setStringList(rows(count));
            list->setModel(&model);
        }
        loadMore = std::make_unique<LoadMore>(list, pager.callback(), options);
        loadMore->resize(300, 400);
        loadMore->show();
        timers.flush();
        return loadMore.get();
    }

    // The footer's 16 ms notice and the 120 ms debounce, and the status
    // stores after them.
    void settle(qint64 ms = 136) { timers.advance(ms); }

    QListView *list() const { return loadMore->listView(); }
    // Counts through the view's model, not `model`, so the footer row is included: 5 items give 6.
    int shownRows() const { return list()->model()->rowCount(); }

    void tapFooter()
    {
        // A missing footer fails the case but returns from this helper only; the caller's next
        // lines still run.
        DefaultLoadMoreView *footer = loadMore->footer();
        ASSERT_NE(footer, nullptr);
        QTest::mouseClick(footer, Qt::LeftButton, {}, footer->rect().center());
    }

    ~LoadMoreTest() override
    {
        // A request left waiting would keep its frame for ever: answer it.
        loadMore.reset();
        // One answer reaches all waiting requests, and the limit of ten rounds keeps teardown
        // finite if one does not resume.
        for (int round = 0; pager.waiting > 0 && round < 10; ++round)
            pager.answer(false);
    }

    // Destroyed in reverse order, so the timers, the model and the pager outlast the LoadMore that
    // uses them.
    ScopedManualTimers timers;
    QStringListModel model;
    Pager pager;
    std::unique_ptr<LoadMore> loadMore;
};

TEST_F(LoadMoreTest, EmptyListAsksOnlyWhenLoadingWhenEmpty)
{
    LoadMore::Options eager;
    eager.loadWhenEmpty = true;
    make(0, eager);
    EXPECT_EQ(shownRows(), 1);
    EXPECT_TRUE(loadMore->hasFooterRow());
    settle();
    EXPECT_EQ(pager.requests, 1);

    // The pager is the same one, so the 1 expected below is still the first list's unanswered
    // request.
    make(0);
    EXPECT_EQ(shownRows(), 0);
    EXPECT_FALSE(loadMore->hasFooterRow());
    settle(1000);
    EXPECT_EQ(pager.requests, 1);

    // Items arriving bring the footer, which asks for the next page.
    model.setStringList(rows(3));
    timers.flush();
    EXPECT_EQ(shownRows(), 4);
    settle();
    EXPECT_EQ(pager.requests, 2);
}

// With default options a view without a model still gets a footer and asks, whereas an empty model
// gets neither.
TEST_F(LoadMoreTest, ListWithoutModelIsTheFooterAlone)
{
    make(0, {}, false);
    EXPECT_EQ(shownRows(), 1);
    settle();
    EXPECT_EQ(pager.requests, 1);
}

TEST_F(LoadMoreTest, RequestsRunIdleLoadingIdleThenFail)
{
    make(5);
    EXPECT_EQ(shownRows(), 6);
    ASSERT_NE(loadMore->footer(), nullptr);
    EXPECT_EQ(loadMore->footer()->status(), LoadMoreStatus::idle);
    EXPECT_EQ(loadMore->footer()->height(), 40);

    // The notice comes 16 ms after the build, the request 120 ms after that.
    timers.advance(16 + 119);
    EXPECT_EQ(pager.requests, 0);
    timers.advance(1);
    EXPECT_EQ(pager.requests, 1);
    // The request has begun by now, but its status is stored afterwards, hence the flush before
    // reading it.
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::loading);
    ASSERT_NE(loadMore->footer(), nullptr);
    EXPECT_EQ(loadMore->footer()->status(), LoadMoreStatus::loading);
    EXPECT_NE(loadMore->footer()->content()->findChild<BouncingDotsIndicator *>(), nullptr);

    // Loaded: idle again, and the footer still in reach asks once more.
    pager.answer(true);
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::idle);
    settle();
    EXPECT_EQ(pager.requests, 2);

    // Failed: nothing more is asked until the footer is tapped.
    pager.answer(false);
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::fail);
    EXPECT_EQ(loadMore->footer()->status(), LoadMoreStatus::fail);
    settle(2000);
    EXPECT_EQ(pager.requests, 2);
    // The count must rise with no time advanced, so the retry does not pass through the debounce.
    tapFooter();
    EXPECT_EQ(pager.requests, 3);
}

TEST_F(LoadMoreTest, TapsRetryFromIdleAndFailButNotWhileLoading)
{
    make(5);
    // A tap on "standing by" asks at once, before any debounce.
    tapFooter();
    EXPECT_EQ(pager.requests, 1);
    timers.flush();
    ASSERT_EQ(loadMore->footer()->status(), LoadMoreStatus::loading);
    EXPECT_EQ(loadMore->footer()->cursor().shape(), Qt::ArrowCursor);
    // The first request is still unanswered, so this tap must leave the count at 1.
    tapFooter();
    EXPECT_EQ(pager.requests, 1);

    pager.answer(false);
    timers.flush();
    EXPECT_EQ(loadMore->footer()->cursor().shape(), Qt::PointingHandCursor);
    tapFooter();
    EXPECT_EQ(pager.requests, 2);
}

TEST_F(LoadMoreTest, ThrowingRequestFailsWithRetryInsteadOfLoadingForEver)
{
    make(5);
    settle();
    ASSERT_EQ(pager.requests, 1);
    pager.throwsNext = true;
    // The answer itself is true: the failure comes only from the exception thrown once the request
    // resumes.
    pager.answer(true);
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::fail);
    EXPECT_EQ(loadMore->footer()->status(), LoadMoreStatus::fail);

    // Left set, it would make the retry throw as well.
    pager.throwsNext = false;
    tapFooter();
    EXPECT_EQ(pager.requests, 2);
    pager.answer(true);
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::idle);
}

TEST_F(LoadMoreTest, FinishedShowsTheEndMarkerAndAsksAgainOnceReopened)
{
    LoadMore::Options finished;
    finished.finished = true;
    make(5, finished);
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::nomore);
    ASSERT_NE(loadMore->footer(), nullptr);
    EXPECT_NE(qobject_cast<ZyEnd *>(loadMore->footer()->content()), nullptr);
    EXPECT_EQ(list()->visualRect(loadMore->footerIndex()).height(), 40);
    settle(1000);
    EXPECT_EQ(pager.requests, 0);

    // Reopening starts the usual cycle afresh: no tap is needed, only the 136 ms of notice and
    // debounce.
    loadMore->setFinished(false);
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::idle);
    settle();
    EXPECT_EQ(pager.requests, 1);
}

TEST_F(LoadMoreTest, RepeatedBuildsAskOnceAfterTheLastOne)
{
    make(5);
    // The page rebuilds its list every 10 ms: each build restarts the
    // footer's notice, so nothing is asked meanwhile.
    for (int step = 0; step < 20; ++step) {
        // The 20 steps last 200 ms in all, longer than the 136 ms one undisturbed build needs, so
        // a notice that did not restart would have asked by then.
        model.insertRows(model.rowCount(), 1);
        timers.advance(10);
    }
    EXPECT_EQ(pager.requests, 0);
    settle();
    EXPECT_EQ(pager.requests, 1);
    // Still exactly one footer row after all the changes.
    EXPECT_EQ(shownRows(), 5 + 20 + 1);
}

TEST_F(LoadMoreTest, LeavingTheScreenDropsThePendingRequest)
{
    make(5);
    // 76 ms is past the notice and halfway through the debounce, so a request is pending but not
    // yet sent.
    timers.advance(16 + 60);
    EXPECT_TRUE(timers.source.isDebouncePending(loadMore->debounceTag()));
    // The pending debounce must be gone as soon as hide() returns; no flush comes between.
    loadMore->hide();
    EXPECT_FALSE(timers.source.isDebouncePending(loadMore->debounceTag()));
    settle(1000);
    EXPECT_EQ(pager.requests, 0);
}

TEST_F(LoadMoreTest, FooterOutOfReachAsksOnlyOnceScrolledNear)
{
    // 2000 rows reach far below the 400-high view, so the footer's row exists but no footer widget
    // is built for it.
    make(2000);
    EXPECT_EQ(loadMore->footer(), nullptr);
    settle(1000);
    EXPECT_EQ(pager.requests, 0);

    list()->scrollToBottom();
    timers.flush();
    ASSERT_NE(loadMore->footer(), nullptr);
    settle();
    EXPECT_EQ(pager.requests, 1);
    // No time is advanced between this answer and the scroll to the top, so the follow-up request
    // cannot have been sent yet.
    pager.answer(true);
    timers.flush();

    // Back at the top the footer is out of reach: its notice goes with it.
    list()->scrollToTop();
    timers.flush();
    EXPECT_EQ(loadMore->footer(), nullptr);
    settle(1000);
    EXPECT_EQ(pager.requests, 1);
}

TEST_F(LoadMoreTest, OtherViewsShowWithoutFooterAndNeverAsk)
{
    // Built without make(), which would wrap a QListView; the label leaves listView() null.
    loadMore = std::make_unique<LoadMore>(new QLabel(QStringLiteral("chart")), pager.callback());
    loadMore->show();
    settle(1000);
    EXPECT_EQ(loadMore->listView(), nullptr);
    EXPECT_FALSE(loadMore->hasFooterRow());
    EXPECT_EQ(pager.requests, 0);
}

// A delegate that hides the footer once nothing more exists.
class EndlessCardDelegate : public DefaultLoadMoreDelegate
{
public:
    // Replaces only the nomore child; the other statuses keep the default content.
    QWidget *buildChild(LoadMoreStatus status, QWidget *parent) const override
    {
        if (status == LoadMoreStatus::nomore) {
            auto *nothing = new QWidget(parent);
            nothing->setFixedSize(0, 0);
            return nothing;
        }
        return DefaultLoadMoreDelegate::buildChild(status, parent);
    }
    double footerHeight(LoadMoreStatus status) const override
    {
        return status == LoadMoreStatus::nomore ? 0 : kFooterHeight;
    }
};

TEST_F(LoadMoreTest, DelegateDecidesTheFooterHeight)
{
    LoadMore::Options options;
    options.delegate = std::make_shared<EndlessCardDelegate>();
    make(3, options);
    EXPECT_EQ(list()->visualRect(loadMore->footerIndex()).height(), 40);
    // The row was already laid out at 40, so the delegate's new height has to reach an existing
    // row.
    loadMore->setFinished(true);
    timers.flush();
    timers.flush();
    EXPECT_EQ(loadMore->status(), LoadMoreStatus::nomore);
    EXPECT_EQ(list()->visualRect(loadMore->footerIndex()).height(), 0);
}

TEST(DefaultLoadMoreDelegate, TextsAndHeights)
{
    const struct
    {
        LoadMoreStatus status;
        QString key;
    } cases[] = {
        {LoadMoreStatus::idle, QStringLiteral("待命中...")},
        {LoadMoreStatus::loading, QStringLiteral("正在努力")},
        {LoadMoreStatus::fail, QStringLiteral("o(╥﹏╥)o")},
        {LoadMoreStatus::nomore, QString()},
        {LoadMoreStatus::outScreen, QString()},
    };
    DefaultLoadMoreDelegate delegate;
    QWidget parent;
    for (const auto &entry : cases) {
        EXPECT_EQ(DefaultLoadMoreDelegate::textKey(entry.status), entry.key);
        EXPECT_EQ(delegate.footerHeight(entry.status), 40);
    }
    // The row height for outScreen is 40 like the rest, although its child takes no space.
    EXPECT_EQ(delegate.buildChild(LoadMoreStatus::outScreen, &parent)->size(), QSize(0, 0));
}

} // namespace

#include "loadmore_widget_test.moc"
