// The first-visit tour: its key lets it run while absent or true, it walks
// its targets in order (passing over hidden ones), moving on at each click,
// which still reaches the page, and at each key, which does not; once run to
// its end it writes its key false and does not start again. A page closed in
// the middle leaves the key alone.
#include "platform/key_value_store.h"
#include "widgets/guided_tour.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("kStorageIntroTestPage");

struct TourPage
{
    TourPage()
    {
        window.resize(400, 500);
        auto *column = new QVBoxLayout(&window);
        for (QPushButton *button : {first, hidden, second}) {
            column->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, [this] { ++pagePresses; });
        }
        hidden->setVisible(false);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    QPushButton *first = new QPushButton(QStringLiteral("one"));
    QPushButton *hidden = new QPushButton(QStringLiteral("hidden"));
    QPushButton *second = new QPushButton(QStringLiteral("two"));
    int pagePresses = 0;
};

// A click where a person clicks: on the window, which finds what lies under
// the pointer itself.
void clickThroughWindow(QWidget *at)
{
    QWidget *window = at->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at->mapTo(window, at->rect().center()));
    QApplication::processEvents();
}

} // namespace

TEST(GuidedTourTest, WalksItsShownTargetsInOrderThenWritesItsKeyAndRunsNoMore)
{
    KeyValueStore::instance().remove(kKey);
    TourPage page;
    GuidedTour tour(&page.window, kKey);
    tour.addStep(page.first, QStringLiteral("这里是第一步"));
    tour.addStep(page.hidden, QStringLiteral("看不见的一步"));
    tour.addStep(page.second, QStringLiteral("这里是第二步"));
    ASSERT_TRUE(tour.isEnabled()) << "an absent key lets the tour run";

    QSignalSpy finished(&tour, &GuidedTour::finished);
    ASSERT_TRUE(tour.start());
    EXPECT_FALSE(tour.start()) << "it runs already";
    EXPECT_EQ(tour.currentStep(), 0);
    EXPECT_EQ(tour.currentTarget(), page.first);
    EXPECT_EQ(tour.currentText(), QStringLiteral("这里是第一步"));
    ASSERT_NE(tour.overlay(), nullptr);
    EXPECT_TRUE(tour.overlay()->isVisible());
    EXPECT_EQ(tour.overlay()->geometry(), page.window.rect());

    // A click on the lit control moves the tour on and reaches the control.
    clickThroughWindow(page.first);
    EXPECT_EQ(page.pagePresses, 1);
    EXPECT_EQ(tour.currentStep(), 2) << "the hidden target is passed over";
    EXPECT_EQ(tour.currentTarget(), page.second);
    EXPECT_TRUE(KeyValueStore::instance().read(kKey).is_null()) << "not finished yet";

    clickThroughWindow(page.second);
    EXPECT_EQ(page.pagePresses, 2);
    EXPECT_FALSE(tour.isRunning());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(tour.overlay(), nullptr);
    EXPECT_EQ(KeyValueStore::instance().read(kKey), KeyValueStore::Json(false));
    EXPECT_FALSE(tour.isEnabled());

    GuidedTour again(&page.window, kKey);
    again.addStep(page.first, QStringLiteral("这里是第一步"));
    EXPECT_FALSE(again.start());
    EXPECT_EQ(again.overlay(), nullptr);
}

TEST(GuidedTourTest, KeysMoveOnOrEndTheTourAndAKeyOfTrueLetsItRun)
{
    KeyValueStore::instance().write(kKey, true);
    TourPage page;
    GuidedTour tour(&page.window, kKey);
    tour.addStep(page.first, QStringLiteral("这里是第一步"));
    tour.addStep(page.second, QStringLiteral("这里是第二步"));
    ASSERT_TRUE(tour.start());
    ASSERT_TRUE(tour.overlay()->hasFocus());
    // Tab moves on without taking the page's focus anywhere; Escape ends
    // the tour as finished.
    QTest::keyClick(tour.overlay(), Qt::Key_Tab);
    EXPECT_TRUE(tour.overlay()->hasFocus());
    EXPECT_EQ(tour.currentStep(), 1);
    QTest::keyClick(tour.overlay(), Qt::Key_Escape);
    EXPECT_FALSE(tour.isRunning());
    EXPECT_EQ(KeyValueStore::instance().read(kKey), KeyValueStore::Json(false));
    EXPECT_EQ(page.pagePresses, 0);
}

TEST(GuidedTourTest, AClosedPageOrNothingToShowLeavesTheKeyAlone)
{
    KeyValueStore::instance().remove(kKey);
    {
        TourPage page;
        GuidedTour tour(&page.window, kKey);
        EXPECT_FALSE(tour.start()) << "no steps";
        tour.addStep(page.hidden, QStringLiteral("看不见的一步"));
        EXPECT_FALSE(tour.start()) << "no step can be shown";
        tour.addStep(page.first, QStringLiteral("这里是第一步"));
        ASSERT_TRUE(tour.start());
        page.window.hide();
        EXPECT_FALSE(tour.isRunning());
    }
    EXPECT_FALSE(KeyValueStore::instance().hasData(kKey));

    auto page = std::make_unique<TourPage>();
    GuidedTour tour(&page->window, kKey);
    tour.addStep(page->first, QStringLiteral("这里是第一步"));
    ASSERT_TRUE(tour.start());
    page.reset();
    EXPECT_FALSE(tour.isRunning());
    EXPECT_FALSE(KeyValueStore::instance().hasData(kKey));
}
