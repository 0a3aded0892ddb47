// The saved themes page on a real database's key-value table, the success
// dialog of a share, and the openers the market installs at start.
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_hooks.h"
#include "features/functions/theme_share/theme_share_my_like_page.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_success_dialog.h"

#include "core/managers/kv_manager.h"
#include "features/home/more/overview_more.h"
#include "support/dialog_test_window.h"
#include "support/manager_test_support.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/picker_image.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

namespace {

// The point is in the widget's own coordinates, so rectangles of the grid go with its viewport.
// Fractions are rounded to whole pixels.
void myThemesClickAt(QWidget *widget, const QPointF &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point.toPoint());
}

const QString kSavedThemesKey = QString::fromLatin1(kMyThemesKey);

// The stored list is the meeting point: store() writes it past the page, the page follows the key,
// and storedIds() and shownIds() read the two ends back. Writes reach the grid through events, so
// a case waits on the grid's count before it compares.
class ThemeShareMyThemePageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The database has to exist before the key-value manager loads from it. The openers are
        // copied before a case replaces any of them.
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        saved = themeSharePages();
    }
    void TearDown() override
    {
        // The replaced openers capture locals of the test by reference, so they must not outlive
        // it.
        themeSharePages() = saved;
        ManagerDatabaseTest::TearDown();
    }

    static ThemeShareBean savedTheme(qint64 id, QList<QString> pictures = {})
    {
        ThemeShareBean theme;
        theme.id = id;
        theme.previewImages = pictures;
        // Set to an empty list and not left unset, so the theme has a layout without cards.
        theme.layout = QList<HomeCardBean> {};
        // A fixed time, so the card's text can be checked to the minute: 2024-03-05 09:07.
        theme.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
        return theme;
    }
    static void store(const QList<ThemeShareBean> &themes)
    {
        // Replaces the whole list. A failed ASSERT leaves this helper alone; the calling test is
        // marked failed but runs on.
        ASSERT_TRUE(awaitTask(KVManager::instance().write(kSavedThemesKey, ThemeShareBean::themesToZipString(themes))));
    }
    static QList<qint64> storedIds()
    {
        QList<qint64> ids;
        // Reads the manager and not the page, so it tells what was really kept. The stored order
        // is preserved.
        for (const ThemeShareBean &theme : ThemeShareBean::themesFromZipString(
                 KVManager::instance().read<QString>(kSavedThemesKey).value_or(QString())))
            ids.append(theme.id);
        return ids;
    }
    static QList<qint64> shownIds(const ThemeShareMyThemePage &page)
    {
        QList<qint64> ids;
        for (const ThemeShareBean &theme : page.grid()->themes())
            ids.append(theme.id);
        return ids;
    }

    // The page on the window, where its questions open too.
    ThemeShareMyThemePage &shownPage()
    {
        // The window is the parent and owns the page, so the reference holds as long as the window
        // does.
        auto *page = new ThemeShareMyThemePage(window.get());
        page->setGeometry(0, 0, 500, 700);
        // The class has a static show() that opens the page as a dialog and hides QWidget's; the
        // qualified name reaches the plain one.
        page->QWidget::show();
        return *page;
    }

    DialogTestWindow window {QSize(900, 800)};
    ThemeSharePages saved;
};

TEST_F(ThemeShareMyThemePageTest, NothingSavedOffersToSaveTheLookThroughTheComposingPage)
{
    // Records both how often the composing page was opened and with what: a single false is
    // expected.
    QList<bool> composed;
    themeSharePages().resourceEdit = [&](QWidget *, bool share) -> QCoro::Task<std::optional<bool>> {
        composed.append(share);
        co_return std::nullopt;
    };
    QCoro::Task<> showing = ThemeShareMyThemePage::show(window.get());
    auto *page = window.settledView<ThemeShareMyThemePage>();
    ASSERT_NE(page, nullptr);
    drainEvents();
    EXPECT_TRUE(page->grid()->count() == 0);
    EXPECT_TRUE(page->emptyView()->isVisible());
    clickCentre(page->saveButton());
    drainEvents();
    EXPECT_EQ(composed, QList<bool> {false}) << "saved on the device, not shared";
    // The opening task finishes when the dialog closes, so Escape comes before the await.
    window.pressEscape();
    awaitTask(std::move(showing));
}

TEST_F(ThemeShareMyThemePageTest, ThemesSavedOrDeletedShowWhileOpenAndIdsStayDistinct)
{
    ThemeShareMyThemePage &page = shownPage();
    drainEvents();
    EXPECT_TRUE(page.grid()->count() == 0);

    // Saved by someone else while the page is open: the grid follows.
    store({savedTheme(0)});
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 1; }));
    store({savedTheme(2, {QStringLiteral("https://cos.example/a.jpg"), QStringLiteral("webdav://images/b.jpg")}),
           savedTheme(1), savedTheme(0)});
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 3; }));
    // The grid keeps the order of the stored list, newest first.
    EXPECT_EQ(shownIds(page), (QList<qint64> {2, 1, 0}));
    EXPECT_FALSE(page.emptyView()->isVisible());
    EXPECT_EQ(ThemeShareCard::savedTimeText(page.grid()->themes().first()), QStringLiteral("2024-03-05 09:07"));

    QList<QStringList> deleted;
    // Takes the place of the deletion on the server and notes one entry for each call.
    page.imageDeleter = [&](QStringList pictures) -> QCoro::Task<> {
        deleted.append(pictures);
        co_return;
    };
    // The one at position 1 goes: 2, 1, 0 become 1, 0.
    QCoro::Task<> deleting = page.deleteEntry(1);
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(labelTexts(alert).contains(QStringLiteral("确定要删除这个主题吗？")));
    clickCentre(alert->okButton());
    // The task waits for the answer to the question, so it can be awaited only after the click.
    awaitTask(std::move(deleting));
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 2; }));
    // The argument was a position, and the theme there had id 1. The ones left, 2 and 0, are
    // numbered anew from the end: 2 becomes 1 and 0 stays. Without that the next id, taken from
    // the count, would be 2 again and clash.
    EXPECT_EQ(storedIds(), (QList<qint64> {1, 0}));
    EXPECT_TRUE(deleted.isEmpty()) << "a theme without pictures asks the server nothing";

    // A theme saved then takes id 2 (the count of the list), no twin.
    QList<ThemeShareBean> now = page.themes();
    // Two themes are left, so the new one gets id 2 and goes to the front.
    ThemeShareBean next = savedTheme(now.size());
    now.prepend(next);
    store(now);
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 3; }));
    EXPECT_EQ(shownIds(page), (QList<qint64> {2, 1, 0}));

    // Deleting the first one sends only its https pictures to the server.
    store({savedTheme(1, {QStringLiteral("https://cos.example/a.jpg"), QStringLiteral("webdav://images/b.jpg")}),
           savedTheme(0)});
    // The count falls from 3 to 2, so the wait cannot end on the old list.
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 2; }));
    drainEvents();
    // This time through the bin on the card; the page starts the deletion itself, so there is no
    // task to await and the grid's count tells when it is done.
    myThemesClickAt(page.grid()->viewport(), page.grid()->deleteRect(0).center());
    // Looked up again, as the earlier pointer belongs to a dialog that has closed.
    alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->okButton());
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 1; }));
    // One call with one picture: the webdav address is left out of it.
    EXPECT_EQ(deleted, QList<QStringList> {QStringList {QStringLiteral("https://cos.example/a.jpg")}});
    EXPECT_EQ(storedIds(), QList<qint64> {0});
}

TEST_F(ThemeShareMyThemePageTest, ACancelledDeletionAndAnUnreadableListChangeNothing)
{
    store({savedTheme(1), savedTheme(0)});
    ThemeShareMyThemePage &page = shownPage();
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 2; }));
    QCoro::Task<> deleting = page.deleteEntry(0);
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->cancelButton());
    // Awaiting first makes sure that the flow is over; a write still to come would otherwise be
    // missed.
    awaitTask(std::move(deleting));
    EXPECT_EQ(storedIds(), (QList<qint64> {1, 0}));

    // Goes round store(), which would encode a proper list. The write itself succeeds; it is the
    // reading that fails, and the page then shows no themes instead of keeping the two old ones.
    ASSERT_TRUE(awaitTask(KVManager::instance().write(kSavedThemesKey, QStringLiteral("not a list"))));
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 0; }));
    EXPECT_TRUE(page.emptyView()->isVisible());
}

TEST_F(ThemeShareMyThemePageTest, ASavedThemeOpensItsDetailAsALocalTheme)
{
    store({savedTheme(0)});
    // Empty until the opener is called, so a click that opens nothing is told apart from one that
    // passes false.
    std::optional<bool> remote;
    themeSharePages().detail
        = [&](QWidget *, ThemeShareBean, bool isRemote, std::optional<QList<ThemeShareCategory>>) -> QCoro::Task<bool> {
        remote = isRemote;
        co_return false;
    };
    ThemeShareMyThemePage &page = shownPage();
    ASSERT_TRUE(processEventsUntil([&] { return page.grid()->count() == 1; }));
    drainEvents();
    ThemeShareGridView *grid = page.grid();
    // The card's height depends on its width, so it is asked for the width the cell really got,
    // cut to whole pixels.
    EXPECT_EQ(grid->cellRect(0).height(), grid->cardHeightForWidth(0, int(grid->cellRect(0).width())))
        << "the grid gives the card its own height";
    myThemesClickAt(grid->viewport(), grid->previewRect(0).center());
    drainEvents();
    EXPECT_EQ(remote, std::optional<bool>(false));
    EXPECT_TRUE(ThemeShareCard::pictureAddress(grid->themes().first()).isEmpty())
        << "no picture: the packaged empty picture";
}

TEST_F(ThemeShareMyThemePageTest, TheSuccessDialogIsNinetyPercentOfANarrowWindowAndAsksForAButton)
{
    const struct
    {
        // Nine tenths of the window, at most 350: 380 gives 342 and 388 gives 349.2, while 390
        // would give 351 and is held at 350.
        double window;
        double width;
    } cases[] = {{380, 342}, {388, 349.2}, {390, 350}, {1200, 350}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ThemeShareSuccessDialog::widthFor(c.window), c.width) << c.window;

    QCoro::Task<std::optional<bool>> shown = ThemeShareSuccessDialog::show(window.get());
    auto *dialog = window.settledView<ThemeShareSuccessDialog>();
    ASSERT_NE(dialog, nullptr);
    // The window is 900 wide, so the cap applies and not the 810 of nine tenths.
    EXPECT_EQ(dialog->width(), 350);
    drainEvents();
    EXPECT_EQ(dialog->closeButton()->width(), dialog->mySharesButton()->width()) << "two buttons of one width";
    EXPECT_GT(dialog->closeButton()->width(), 140);
    window.clickBarrier();
    drainEvents();
    EXPECT_NE(window.top(), nullptr) << "a click outside does not close it";
    clickCentre(dialog->mySharesButton());
    // The three ways out have three results: true for the user's shares, false for closing, and no
    // value for Escape.
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<bool>(true));
    // The old dialog must be gone, or the next settledView() could find it again.
    window.waitUntilClear();

    QCoro::Task<std::optional<bool>> again = ThemeShareSuccessDialog::show(window.get());
    dialog = window.settledView<ThemeShareSuccessDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->closeButton());
    EXPECT_EQ(awaitTask(std::move(again)), std::optional<bool>(false));
    window.waitUntilClear();

    QCoro::Task<std::optional<bool>> escaped = ThemeShareSuccessDialog::show(window.get());
    ASSERT_NE(window.settledView<ThemeShareSuccessDialog>(), nullptr);
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(escaped)).has_value());
}

TEST_F(ThemeShareMyThemePageTest, TheStartUpStepFillsTheMarketsOpeners)
{
    // Emptied first, so that finding them filled shows the work of the install step. TearDown puts
    // them back from `saved`.
    themeSharePages().myLikes = {};
    themeSharePages().myShares = {};
    // These two hooks are not part of `saved`, so the test keeps them and restores them itself at
    // the end.
    const auto keptHook = themeShareHooks().openMyThemes;
    const auto keptFavorites = pickerImageHooks().favorites;
    installThemeShareMarketPages();
    EXPECT_TRUE(themeSharePages().myLikes);
    EXPECT_TRUE(themeSharePages().myShares);
    EXPECT_TRUE(MorePages::hasPageBuilder(MoreEntry::themeShareMarket));
    ASSERT_TRUE(pickerImageHooks().favorites);

    // The picker's favourites are the liked themes in its mode.
    QCoro::Task<std::optional<QString>> picking = pickerImageHooks().favorites(window.get(), 2);
    auto *likes = window.settledView<ThemeShareMyLikePage>();
    ASSERT_NE(likes, nullptr);
    EXPECT_EQ(likes->mode(), 2);
    window.pressEscape();
    // Leaving without a choice gives the picker no picture.
    EXPECT_FALSE(awaitTask(std::move(picking)).has_value());
    window.waitUntilClear();

    // The apply dialog's "前往保存" opens the saved themes.
    ASSERT_TRUE(themeShareHooks().openMyThemes);
    QCoro::Task<> saving = themeShareHooks().openMyThemes(window.get());
    ASSERT_NE(window.settledView<ThemeShareMyThemePage>(), nullptr);
    window.pressEscape();
    awaitTask(std::move(saving));
    // Both were replaced for the whole process by the install step; the page builder is emptied
    // for the same reason.
    themeShareHooks().openMyThemes = keptHook;
    pickerImageHooks().favorites = keptFavorites;
    MorePages::setPageBuilder(MoreEntry::themeShareMarket, {});
}

} // namespace
