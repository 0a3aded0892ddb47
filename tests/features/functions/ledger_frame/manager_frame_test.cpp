// The ledgers' shared manager frame on real pages over a real database:
// each page in a window of its own shows its empty state, its header's
// totals once a record is written elsewhere, the archive link once the
// record is archived elsewhere (a click opens the archived page), loses the
// link when the archived record is deleted elsewhere, and draws itself
// again in the dark theme; tabs chosen from the keyboard keep their place.
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/functions/subscription/subscription_card_view.h"
#include "features/functions/subscription/subscription_manager_page.h"

#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/widget_actions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

class ManagerFrameTest : public SubscriptionDatabaseTest
{
protected:
    void SetUp() override
    {
        SubscriptionDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(BookManager::instance().init());
        CashManager::instance().goldPrice().set(450);
    }
    void TearDown() override
    {
        useDarkAppearance(false);
        PageControllerRegistry::instance().clear();
        SubscriptionDatabaseTest::TearDown();
    }

    // The widget named `name`, once there is one (a page pushed without a
    // navigator to take it stands on its own).
    static QWidget *widgetNamed(const QString &name)
    {
        QWidget *found = nullptr;
        processEventsUntil([&] {
            for (QWidget *widget : QApplication::allWidgets())
                if (widget->objectName() == name)
                    found = widget;
            return found != nullptr;
        });
        return found;
    }

    static QColor middleOf(QWidget *widget)
    {
        const QImage shot = widget->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 4);
    }
};

AssetBean goldRecord()
{
    AssetBean gold;
    gold.type = 1;
    gold.name = QStringLiteral("手镯");
    gold.quantity = 10;
    gold.totalCost = 4000;
    gold.unitPrice = 400;
    gold.date = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    return gold;
}

AssetBean subscriptionRecord()
{
    AssetBean row;
    row.type = 3;
    row.name = QStringLiteral("Music");
    row.unitPrice = 10;
    row.date = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
    row.extra = QStringLiteral(R"({"type":1})");
    return row;
}

TEST_F(ManagerFrameTest, EachLedgerFollowsRecordsWrittenElsewhereAndTheTheme)
{
    struct Case
    {
        const char *ledger;
        std::function<QWidget *()> page;
        AssetBean record;
        // A figure the header shows once the record is held.
        QString headerFigure;
        QString archiveLinkName;
        QString archivePageName;
    } cases[] = {
        {"gold", [] { return new GoldManagerPage(); }, goldRecord(), QStringLiteral("¥4,000.00"),
         QStringLiteral("goldArchiveLink"), QStringLiteral("ArchivedGoldPage")},
        {"subscription", [] { return new SubscriptionManagerPage(); }, subscriptionRecord(), QStringLiteral("10"),
         QStringLiteral("SubscriptionArchivedLink"), QStringLiteral("ArchivedSubscriptionPage")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ledger);
        useDarkAppearance(false);
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        QWidget *page = c.page();
        column->addWidget(page);
        window->resize(900, 900);
        window->show();
        auto *frame = page->findChild<LedgerFrame::ManagerFrame *>();
        ASSERT_NE(frame, nullptr);

        // Nothing held: the empty state in place of the rows, no link.
        ASSERT_TRUE(processEventsUntil([&] {
            return frame->emptyState() && frame->emptyState()->isVisible() && !frame->emptyState()->size().isEmpty();
        }));
        EXPECT_EQ(frame->archiveLink(), nullptr);
        const QColor lightEmpty = middleOf(frame->emptyState());

        // The theme switched while the page is open paints it again.
        useDarkAppearance(true);
        ASSERT_TRUE(processEventsUntil([&] { return middleOf(frame->emptyState()) != lightEmpty; }));
        EXPECT_LT(middleOf(frame->emptyState()).lightness(), lightEmpty.lightness());
        useDarkAppearance(false);

        // A record written elsewhere: its row and its figure in the header.
        AssetBean record = c.record;
        record.aid = dbInstance().dao<AssetBeanDao>().insertFn(record);
        ASSERT_TRUE(processEventsUntil([&] {
            return !frame->emptyState() && frame->rows() && frame->rows()->isVisible() && frame->header()
                && labelTexts(frame->header()).join(u'|').contains(c.headerFigure);
        })) << labelTexts(frame->header()).join(u'|').toStdString();

        // Archived elsewhere: out of the list, the link under it.
        record.del = 1;
        dbInstance().dao<AssetBeanDao>().updateFn(record);
        ASSERT_TRUE(processEventsUntil([&] { return frame->emptyState() && frame->archiveLink(); }));
        EXPECT_EQ(frame->archiveLink()->objectName(), c.archiveLinkName);
        EXPECT_TRUE(frame->rows() == nullptr || !frame->rows()->isVisible());

        // The link opens the archived page.
        auto *link = qobject_cast<QAbstractButton *>(frame->archiveLink());
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return link->isVisible(); }));
        clickCentre(link);
        QPointer<QWidget> archived = widgetNamed(c.archivePageName);
        ASSERT_NE(archived, nullptr);
        delete archived.data();
        drainEvents();

        // Deleted elsewhere: nothing left to archive, the link goes.
        dbInstance().dao<AssetBeanDao>().deleteFn(record);
        EXPECT_TRUE(processEventsUntil([&] { return frame->archiveLink() == nullptr; }));
        EXPECT_NE(frame->emptyState(), nullptr);
        window.reset();
        PageControllerRegistry::instance().clear();
        drainEvents();
    }
}

// The tabs sit between the header and the list, and a tab row made again
// for the chosen tab takes the same place.
TEST_F(ManagerFrameTest, TabsChosenFromTheKeyboardStayBetweenTheHeaderAndTheList)
{
    for (const char *category : {"Music", "Video"}) {
        AssetBean row = subscriptionRecord();
        row.name = QString::fromLatin1(category);
        row.extra = QStringLiteral(R"({"type":1,"category":"%1"})").arg(QString::fromLatin1(category));
        dbInstance().dao<AssetBeanDao>().insertFn(row);
    }
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    auto *page = new SubscriptionManagerPage;
    column->addWidget(page);
    window->resize(900, 900);
    window->show();
    auto *frame = page->findChild<LedgerFrame::ManagerFrame *>();
    ASSERT_NE(frame, nullptr);
    const auto inPlace = [&] {
        QWidget *header = frame->header();
        QWidget *tabs = frame->tabs();
        QWidget *rows = frame->rows();
        if (!header || !tabs || !rows || !tabs->isVisible() || !rows->isVisible())
            return false;
        const int tabsTop = tabs->mapTo(frame->body(), QPoint()).y();
        const int rowsTop = rows->mapTo(frame->body(), QPoint()).y();
        return header->geometry().bottom() < tabsTop && tabsTop + tabs->height() <= rowsTop;
    };
    ASSERT_TRUE(processEventsUntil(inPlace));
    page->controller().currentCategory.set(QStringLiteral("Music"));
    ASSERT_TRUE(processEventsUntil([&] { return page->cardView() && page->cardView()->count() == 1 && inPlace(); }));

    QPointer<QWidget> shownTabs = frame->tabs();
    shownTabs->setFocus();
    QTest::keyClick(shownTabs, Qt::Key_Right);
    EXPECT_EQ(page->controller().currentCategory.get(), QStringLiteral("Video"));
    ASSERT_TRUE(processEventsUntil([&] {
        return page->cardView() && page->cardView()->count() == 1
            && page->cardView()->textsAt(0).value(0) == QStringLiteral("Video") && inPlace();
    }));
    EXPECT_TRUE(shownTabs.isNull() || shownTabs->parent() == nullptr) << "the old tab row went";
}

} // namespace
