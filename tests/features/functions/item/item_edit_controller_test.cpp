// The item editor over a real database: photos (the picker's limit, the add
// tile, a cut-out replacing its file, a stored photo never deleted), validity
// start and period, the bill link, the reminder through a fake calendar, the
// save and its name prompt, and the validity dialog and custom field history.
#include "features/functions/item/item_edit_controller.h"

#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/translation_service.h"
#include "core/controllers/calendar_notification.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_image_mixin.h"
#include "features/functions/item/asset_custom_field_sheet.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/validity_period_dialog.h"
#include "platform/calendar_reminders.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/fake_calendar.h"
#include "support/fake_server.h"
#include "support/scoped_time_zone.h"
#include "widgets/dialogs/unit_sheet.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace {

// Ten in the morning of 20 March 2026, given both to the tests' fixed clock and to the reminder
// code, so that due dates in the tests lie at known distances.
const QDateTime kEditNow(QDate(2026, 3, 20), QTime(10, 0));

// Stands in for the system's photo picker and hands back whatever picks holds at the time of the
// call, without a dialog.
class ScriptedItemPhotos : public PhotoLibrary
{
public:
    bool hasCamera() const override { return false; }
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        const std::optional<QString> answer = picks.isEmpty() ? std::nullopt : std::optional<QString>(picks.first());
        co_return answer;
    }
    // The limit is ignored on purpose of the check: the fake gives its whole list, so a result
    // within the limit proves that the controller itself cuts it.
    QCoro::Task<std::optional<QStringList>> pickImages(int) override
    {
        const QStringList answer = picks;
        co_return answer;
    }
    std::optional<QString> saveImage(const QByteArray &, const QString &) override { return std::nullopt; }
    QStringList picks;
};

// Surrounds the editor with fakes for the calendar, the photo picker and the image storage. These
// hang on process-wide registries and static settings, so whatever SetUp replaces must be given
// back in TearDown.
class ItemEditControllerTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        calendar = std::make_shared<FakeCalendar>();
        PlatformRegistry::instance().registerPlugin(calendar);
        CalendarNotification::resetForTest();
        // The reminder code has a clock of its own, apart from the ScopedFixedClock that many
        // tests create. Both are set to the same moment.
        NotificationHelper::setClockForTest([] { return kEditNow; });
        library = std::make_shared<ScriptedItemPhotos>();
        PlatformRegistry::instance().registerPlugin(library);
        // Saves the whole set of services before two of them are replaced below, so that TearDown
        // can give it back in one assignment.
        kept = BillImageMixin::defaultServices();
        // Notes what is uploaded and answers with one address per picture. The number counts over
        // the whole test: the first picture becomes 1.png, and a second save would go on with
        // 2.png.
        BillImageMixin::defaultServices().upload
            = [this](QList<MultiUploadInfo> items, bool) -> QCoro::Task<std::optional<QStringList>> {
            QStringList stored;
            for (const MultiUploadInfo &item : items) {
                uploads << item;
                stored << QStringLiteral("https://img.example/%1.png").arg(uploads.size());
            }
            co_return stored;
        };
        BillImageMixin::defaultServices().deleteImages = [this](QStringList references) { deleted << references; };
    }
    void TearDown() override
    {
        // The controller goes first, while the services are still the fakes. Those lambdas point
        // at this fixture and must themselves be gone before it is destroyed.
        PageControllerRegistry::instance().remove<ItemEditController>();
        BillImageMixin::defaultServices() = kept;
        // One test puts in a downloader that refers to its own local variables. The real one is
        // put back here for whichever test ran.
        ItemEditController::billPhotoDownloader() = [](QString url) { return FileUtil::downloadImage(url); };
        NotificationHelper::setClockForTest(nullptr);
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
        ItemDatabaseTest::TearDown();
    }

    // Filed without a tag, so a further call uses the same registry entry. A test should take what
    // it needs from an earlier controller before it opens another.
    static ItemEditController &edit(AssetBean item, QList<ItemGroup> groups = {})
    {
        return PageControllerRegistry::instance().put(std::make_unique<ItemEditController>(std::move(item), groups));
    }
    // A picture file of our own in the temporary folder.
    static QString ownPicture(const QString &name)
    {
        // Saving an image does not create missing directories, so the folder has to exist first.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(path, "PNG");
        // Makes the file count as the app's own. The editor deletes only files known this way; the
        // photo test below leaves this step out for one file to show the difference.
        OwnImageFiles::remember(path);
        return path;
    }
    // Reads the stored row anew, so a check sees what was saved and not what the controller holds.
    // The row must exist, since the result is dereferenced.
    static AssetBean row(qint64 aid) { return *dbInstance().dao<AssetBeanDao>().assetOf(aid); }

    std::shared_ptr<FakeCalendar> calendar;
    std::shared_ptr<ScriptedItemPhotos> library;
    BillImageMixin::Services kept;
    QList<MultiUploadInfo> uploads;
    QStringList deleted;
};

TEST_F(ItemEditControllerTest, PhotosStopAtEightAndOnlyOwnFilesAreDeleted)
{
    ScopedFixedClock clock(kEditNow);
    DialogTestWindow window;
    for (int i = 0; i < 5; ++i)
        library->picks << ownPicture(QStringLiteral("pick%1.png").arg(i));
    ItemEditController &c = edit(ItemEditController::newItem(7, std::nullopt));
    // The first call takes the five pictures. The second is offered the same five and has room for
    // only three, so two are dropped: 5 + 3 = 8.
    awaitTask(c.onPhotoAdd(window.get()));
    ASSERT_EQ(c.photos.get().size(), 5);
    // With 5 present the picker gives at most 3.
    awaitTask(c.onPhotoAdd(window.get()));
    EXPECT_EQ(c.photos.get().size(), 8);
    // The item's own photo list has to follow the editor's list, because the item is what gets
    // saved.
    EXPECT_EQ(c.item.get().photoUrls().size(), 8);
    {
        // A grid of its own scope, so that it is gone before the list changes further. At eight
        // photos the add tile disappears and the tile count equals the photo count.
        ItemPhotoGrid grid(&c);
        EXPECT_FALSE(grid.hasAddTile());
        EXPECT_EQ(grid.tileCount(), 8);
    }
    // The side grows far less than the width: four times the width takes it from 59 only to 80.
    EXPECT_EQ(ItemPhotoGrid::tileSizeFor(300), 59);
    EXPECT_EQ(ItemPhotoGrid::tileSizeFor(1200), 80);
    {
        // From the keyboard: Right walks the tiles, Ctrl+Left moves the
        // focused photo back, Delete removes it.
        ItemPhotoGrid grid(&c);
        // Taken by value before the keys change the list, so the checks can name photos by their
        // old places.
        const QList<ItemEditPhoto> before = c.photos.get();
        // The focus starts on tile 0 and goes to tile 1. Ctrl+Left then swaps that photo with its
        // neighbour and the focus goes along, so Delete hits the photo that was second and now
        // stands first.
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Left, Qt::ControlModifier);
        ASSERT_EQ(c.photos.get().size(), 8);
        EXPECT_EQ(c.photos.get().at(0), before.at(1));
        EXPECT_EQ(c.photos.get().at(1), before.at(0));
        QTest::keyClick(&grid, Qt::Key_Delete);
        EXPECT_EQ(c.photos.get().size(), 7);
        EXPECT_EQ(c.photos.get().first(), before.at(0)) << "the moved photo went";
        // The entry and its file go together, because the picture is one of the app's own.
        EXPECT_FALSE(QFile::exists(before.at(1).path));
        // Back to eight for the steps below.
        library->picks = {ownPicture(QStringLiteral("again.png"))};
        awaitTask(c.onPhotoAdd(window.get()));
        ASSERT_EQ(c.photos.get().size(), 8);
    }

    // A cut-out replaces the entry and removes the old file.
    const ItemEditPhoto first = c.photos.get().first();
    const QString cut = ownPicture(QStringLiteral("cut.png"));
    c.applyCutout(first, cut);
    // The second value marks the entry as a cut-out, while its place in the list stays the same.
    EXPECT_EQ(c.photos.get().first(), (ItemEditPhoto {cut, true}));
    EXPECT_FALSE(QFile::exists(first.path));
    // Reordering; the add tile cannot move.
    c.onPhotoReorder(0, 7);
    // From place 0 to 7 is from the first to the last of eight, so the cut-out ends up at the
    // back.
    EXPECT_EQ(c.photos.get().last().path, cut);
    // Eight photos fill the places 0 to 7, so 8 is the add tile's place. The move is refused with
    // a message.
    c.onPhotoReorder(8, 0);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("这是添加按钮~"));
    // Removing one deletes its own file.
    const ItemEditPhoto second = c.photos.get().first();
    c.onPhotoDelete(second);
    EXPECT_FALSE(QFile::exists(second.path));
    EXPECT_EQ(c.photos.get().size(), 7);

    // A stored photo naming a file (a restored backup) is never deleted.
    const QString outside = QDir(appTemporaryPath()).filePath(QStringLiteral("not-ours.png"));
    // This file is not registered with OwnImageFiles, unlike those from ownPicture.
    QImage(4, 4, QImage::Format_RGB32).save(outside, "PNG");
    AssetBean stored = ItemEditController::newItem(7, std::nullopt);
    // An aid marks the item as already stored; no row with that number is needed for this check.
    stored.aid = 99;
    // Photos are held in one string separated by commas, so this makes two entries: a local file
    // and an address.
    stored.photos = outside + QStringLiteral(",https://img.example/x.png");
    {
        // The block ends the reference's life before the controller is removed from the registry
        // below.
        ItemEditController &restored = edit(stored);
        EXPECT_EQ(restored.photos.get().size(), 2);
        restored.onPhotoDelete(restored.photos.get().first());
    }
    // The file is checked only after the controller is gone, so a deletion on closing the editor
    // would be caught as well as one on the tap.
    PageControllerRegistry::instance().remove<ItemEditController>();
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ItemEditControllerTest, PhotoTilesByKeysAndClicksNameThemselvesAndACutOutPatchesItsTile)
{
    ScopedFixedClock clock(kEditNow);
    DialogTestWindow window;
    for (int i = 0; i < 5; ++i)
        library->picks << ownPicture(QStringLiteral("tile%1.png").arg(i));
    ItemEditController &c = edit(ItemEditController::newItem(7, std::nullopt));
    awaitTask(c.onPhotoAdd(window.get()));
    ASSERT_EQ(c.photos.get().size(), 5);
    // Owned by the window, and shown in it, because keyboard focus and mouse events need a visible
    // widget in an active window.
    auto *grid = new ItemPhotoGrid(&c, window.get());
    // Gives Tab somewhere to go when it leaves the grid. It is placed well below so that it
    // doesn't cover the tiles.
    auto *after = new QLineEdit(window.get());
    after->move(0, 400);
    // Four tiles a line: the add tile starts the second line.
    const int side = grid->tileSize();
    // Exactly four tiles and the three gaps between them, so the line breaks are known: tiles 0 to
    // 3 above, 4 and 5 below.
    grid->resize(4 * side + 3 * ItemPhotoGrid::kGap, grid->heightForWidth(4 * side + 3 * ItemPhotoGrid::kGap));
    grid->show();
    after->show();
    window.get()->activateWindow();
    // Without an active window the focus checks below could not hold.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    // Five photos and the add tile. The photos are announced with numbers from 1, the add tile by
    // its action.
    ASSERT_EQ(face->childCount(), 6);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(face->child(row)->text(QAccessible::Name), QStringLiteral("附图 %1").arg(row + 1));
    EXPECT_EQ(face->child(5)->text(QAccessible::Name), QStringLiteral("添加"));

    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    // A key and the tile that must have the focus after it. The path: End goes to 5, Up to 1 right
    // above it, Right to 2, Down to 5 because there is no tile under 2 and 5 is the nearest, Home
    // to 0, and Left stays at 0 instead of wrapping round.
    struct Step
    {
        Qt::Key key;
        int tile;
    };
    // Up and Down go to the nearest tile of the line above or below.
    for (const Step &step : {Step {Qt::Key_End, 5}, Step {Qt::Key_Up, 1}, Step {Qt::Key_Right, 2},
                             Step {Qt::Key_Down, 5}, Step {Qt::Key_Home, 0}, Step {Qt::Key_Left, 0}}) {
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(grid->focusedTile(), step.tile) << step.key;
    }
    // Enter on the add tile adds what the picker gives.
    library->picks = {ownPicture(QStringLiteral("tile-added.png"))};
    // End reaches the add tile, which is the last one, and Return then works like a click on it.
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_Return);
    // The key press only starts the adding, and the picture arrives through the event loop, so the
    // list has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return c.photos.get().size() == 6; }));
    EXPECT_EQ(face->childCount(), 7);
    // Place 5 was the add tile and is now the sixth photo; the add tile has moved on to 6. The
    // focus keeps its place and doesn't follow the tile.
    EXPECT_EQ(grid->focusedTile(), 5) << "the keyboard stays where it stood";
    // Tab leaves the grid altogether. Moving between tiles is left to the arrow keys.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());

    // A click on the second tile's badge removes that photo, not another.
    const QList<ItemEditPhoto> before = c.photos.get();
    // Tile rectangles are in the viewport's coordinates, so the mouse events go to the viewport
    // and not to the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->removeRect(1).center().toPoint());
    ASSERT_EQ(c.photos.get().size(), 5);
    EXPECT_FALSE(c.photos.get().contains(before.at(1)));
    EXPECT_EQ(c.photos.get().first(), before.first());

    // The pointer stands on one tile.
    QTest::mouseMove(grid->viewport(), grid->tileRect(2).center().toPoint());
    drainEvents();
    EXPECT_EQ(grid->hoveredRow(), 2);

    // A cut-out replaces the first photo: its tile changes alone.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    // A reset would make the view rebuild its tiles. The two spies together prove that a single
    // change was announced and nothing more.
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);
    c.applyCutout(c.photos.get().first(), ownPicture(QStringLiteral("tile-cut.png")));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first two arguments of dataChanged are the corners of the changed range. Both being row
    // 0 limits it to one tile.
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), 0);
    // The cut-out is also announced to screen readers, and the tile doesn't offer to cut it out a
    // second time.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Ai抠图"));
    EXPECT_FALSE(grid->offersCutout(0));

    // Dragging the first tile onto the third moves that photo there.
    const QList<ItemEditPhoto> order = c.photos.get();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(0).center().toPoint());
    // The pointer passes over the second tile on its way, but only the tile under the release
    // decides the new place.
    QTest::mouseMove(grid->viewport(), grid->tileRect(1).center().toPoint());
    QTest::mouseMove(grid->viewport(), grid->tileRect(2).center().toPoint());
    EXPECT_EQ(grid->draggedTile(), 0);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(2).center().toPoint());
    // A value of -1 means that no tile is being dragged. The drag has to end with the release, or
    // later moves would still carry the photo.
    EXPECT_EQ(grid->draggedTile(), -1);
    ASSERT_EQ(c.photos.get().size(), order.size());
    EXPECT_EQ(c.photos.get().at(2), order.at(0));
}

TEST_F(ItemEditControllerTest, TheValidityStartMovesTheEndByTheStoredPeriod)
{
    ScopedTimeZone berlin("Europe/Berlin");
    ItemEditController &c = edit(ItemEditController::newItem(6, std::nullopt));
    // Sets a period of one month before there is a start, so no end can be worked out yet. The
    // start set next produces it.
    c.applyValidPeriod({std::nullopt, std::nullopt, QStringLiteral("2,1")});
    c.setValidFrom(QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    // One month after 31 January falls on a day that February 2026 doesn't have, so the end is its
    // last day, the 28th.
    EXPECT_EQ(c.item.get().updateTime, QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    c.applyValidPeriod({c.item.get().createTime, c.item.get().updateTime, QStringLiteral("1,10")});
    // Ten days over the spring change are ten calendar days.
    c.setValidFrom(QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
    // The clocks go forward on 29 March. Adding 240 hours to midnight on the 25th would end at
    // 01:00 on 4 April; counting days keeps midnight.
    EXPECT_EQ(c.item.get().updateTime, QDateTime(QDate(2026, 4, 4), QTime(0, 0)));
    // Clearing the end removes the period; clearing the start keeps the end.
    c.clearValidFrom();
    EXPECT_FALSE(c.item.get().createTime);
    EXPECT_TRUE(c.item.get().updateTime);
    c.clearValidTo();
    EXPECT_FALSE(c.item.get().updateTime);
    // A period left behind would bring an end back as soon as a new start was set, as the first
    // steps of this test show.
    EXPECT_FALSE(c.extra().period());
}

TEST_F(ItemEditControllerTest, AnExistingBillGivesDatePriceAndFirstPhotoAndUnlinkingKeepsTheBook)
{
    ScopedFixedClock clock(kEditNow);
    const QString downloaded = ownPicture(QStringLiteral("bill-photo.png"));
    QStringList asked;
    // Takes the place of the network and notes which addresses are asked for. It refers to the
    // local list, so it must not be called after this test; TearDown puts the real downloader
    // back.
    ItemEditController::billPhotoDownloader()
        = [&asked, downloaded](QString url) -> QCoro::Task<std::optional<QString>> {
        asked << url;
        co_return downloaded;
    };
    ItemEditController &c = edit(ItemEditController::newItem(2, std::nullopt));
    // Gives the item a name, so that the save further down doesn't stop to ask for one.
    c.change([](AssetBean &item) { item.name = QStringLiteral("相机"); });
    BillBean bill;
    bill.rid = 41;
    bill.bid = 3;
    bill.amount = 2999.0;
    bill.billTime = QDateTime(QDate(2026, 2, 14), QTime(19, 0));
    bill.photos = QStringLiteral("https://share.example/p1.jpg,https://share.example/p2.jpg");
    // The item has no price and no photo yet, so the bill fills both, along with the date and the
    // two links, rid to the bill and bid to its book.
    awaitTask(c.applyPickedBill(bill));
    EXPECT_EQ(c.item.get().date, bill.billTime);
    EXPECT_EQ(c.item.get().rid, 41);
    EXPECT_EQ(c.item.get().bid, 3);
    EXPECT_EQ(c.item.get().totalCost, 2999);
    // The bill names two photos separated by a comma, and only the first is downloaded.
    EXPECT_EQ(asked, QStringList {QStringLiteral("https://share.example/p1.jpg")});
    ASSERT_EQ(c.photos.get().size(), 1);
    // A priced item with a photo keeps both.
    bill.amount = 5.0;
    awaitTask(c.applyPickedBill(bill));
    // The second picking offers an amount of 5 and the same photos. The price of 2999 stays and no
    // further download is asked for, because the item already has both.
    EXPECT_EQ(c.item.get().totalCost, 2999);
    EXPECT_EQ(asked.size(), 1);

    // Removes only the link to the bill. The book is a separate field and stays as it was.
    c.change([](AssetBean &item) { item.rid.reset(); });
    EXPECT_EQ(c.item.get().bid, 3);
    // No window is passed. That works because the name is set and nothing has to be asked.
    ASSERT_TRUE(awaitTask(c.onSave(nullptr)));
    // The downloaded photo is uploaded at save with the item's tag.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().file, downloaded);
    EXPECT_EQ(uploads.first().tag, QStringLiteral("item"));
    // The local path is replaced by the address from the fake upload, so the stored row never
    // names a file in the temporary folder.
    EXPECT_EQ(row(*c.item.get().aid).photos, QStringLiteral("https://img.example/1.png"));
}

TEST_F(ItemEditControllerTest, SavingWritesTheReminderAndANewRowComesFirst)
{
    ScopedTimeZone berlin("Europe/Berlin");
    ScopedFixedClock clock(kEditNow);
    AssetBean older = ItemEditController::newItem(5, std::nullopt);
    older.name = QStringLiteral("旧券");
    // The older row has a place in the order, while the new one will be saved without any. This is
    // what the ordering check at the end of the first save compares.
    older.sort = 1;
    dbInstance().dao<AssetBeanDao>().insertFn(older);

    AssetBean coupon = ItemEditController::newItem(5, std::nullopt);
    coupon.name = QStringLiteral("咖啡券");
    coupon.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // The validity end, at midnight. The reminder has a time of day of its own, set below to
    // 20:00.
    coupon.updateTime = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    NotifyBean reminder;
    reminder.type = NotifyType::Before3;
    reminder.time = QTime(20, 0);
    coupon.extraInfo()->setNotification(reminder);
    coupon.flushExtra();
    ItemEditController &c = edit(coupon);
    ASSERT_TRUE(awaitTask(c.onSave(nullptr)));
    ASSERT_EQ(calendar->events.size(), 1);
    const CalendarEvent &event = calendar->events.first();
    EXPECT_EQ(event.title, QStringLiteral("物品到期提醒"));
    // The event takes its day from the validity end and its hour from the reminder, so midnight on
    // 1 June becomes 20:00 on that day.
    EXPECT_EQ(event.start, QDateTime(QDate(2026, 6, 1), QTime(20, 0)));
    // The event itself is not moved to an earlier day. The three days are an alarm ahead of it: 3
    // × 24 × 60 = 4320 minutes.
    EXPECT_EQ(event.alarmMinutesBefore, 4320);
    EXPECT_TRUE(event.description.endsWith(QStringLiteral("过期"))) << event.description.toStdString();
    EXPECT_TRUE(event.description.contains(QStringLiteral("「咖啡券」")));
    const AssetBean saved = row(*c.item.get().aid);
    EXPECT_EQ(saved.sort, std::nullopt);
    // The id of the calendar event is saved with the item. Without it, a later save could not find
    // the event to remove it.
    EXPECT_EQ(saved.extraInfo()->notification()->notifyId, c.reminderEventId);
    const QList<AssetBean> ordered = dbInstance().dao<AssetBeanDao>().availableAssetsOf(5);
    ASSERT_EQ(ordered.size(), 2);
    // A row with no sort value comes before the one with 1, so the newly saved item leads its
    // list.
    EXPECT_EQ(ordered.first().aid, saved.aid);

    // A digital item's text names the warranty and says "到期".
    AssetBean device = saved.copy();
    // Changes the type on a copy, since the saved bean is opened in the editor again below.
    device.type = 2;
    EXPECT_TRUE(ItemEditController::reminderText(device).contains(QStringLiteral("保修期")));
    EXPECT_TRUE(ItemEditController::reminderText(device).endsWith(QStringLiteral("到期")));

    // Without an end the event goes and the setting is stored empty.
    const QString eventId = c.reminderEventId;
    // Drops whatever the first save may have noted, so the list compared below holds only
    // deletions of the second.
    calendar->deleted.clear();
    ItemEditController &again = edit(saved);
    // A reminder is worked out from the validity end, so with the end gone neither the event nor
    // the stored setting has anything to refer to.
    again.clearValidTo();
    ASSERT_TRUE(awaitTask(again.onSave(nullptr)));
    EXPECT_EQ(calendar->deleted, QStringList {eventId});
    EXPECT_EQ(row(*saved.aid).extraInfo()->notification(), std::nullopt);
}

TEST_F(ItemEditControllerTest, AnEmptyNameIsAskedForAndASecondTapIsIgnored)
{
    ScopedFixedClock clock(kEditNow);
    DialogTestWindow window;
    // Type 4 together with a name of its own: typeName gives the name passed in.
    ItemEditController &c = edit(ItemEditController::newItem(4, QStringLiteral("工具")));
    EXPECT_EQ(c.item.get().typeName(), QStringLiteral("工具"));
    // The first save stays suspended at the dialog asking for a name. It is not awaited, because
    // this function has to answer the dialog.
    QCoro::Task<bool> saving = c.onSave(window.get());
    // The second call returns false at once while the first is still waiting. Otherwise two saves
    // could go on side by side and store the item twice.
    EXPECT_FALSE(awaitTask(c.onSave(window.get())));
    ASSERT_TRUE(window.settledTop());
    auto *asked = window.top()->findChild<TextFieldDialogContent *>();
    ASSERT_NE(asked, nullptr);
    // Confirms the dialog with its field still empty, which ends the first save with a message and
    // without a row.
    clickCentre(asked->okButton());
    EXPECT_FALSE(awaitTask(std::move(saving)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入物品名称"));
    EXPECT_EQ(*sql().rawQuery(QStringLiteral("SELECT COUNT(*) FROM assets")).first().at(0).integer(), 0);
    // Spaces are a name.
    c.setName(QStringLiteral("  "));
    // Shows that the refused save released its guard, since a further one goes through. The name
    // is stored with its two spaces, not trimmed.
    EXPECT_TRUE(awaitTask(c.onSave(window.get())));
    EXPECT_EQ(row(*c.item.get().aid).name, QStringLiteral("  "));
    // The test never sets a date, so the stored one comes from the fixed clock.
    EXPECT_EQ(row(*c.item.get().aid).date, kEditNow);
}

TEST_F(ItemEditControllerTest, TypesPresetsAndTargets)
{
    // One group of the user's own is passed in. It has to come after the five built-in ones.
    ItemEditController &c = edit(ItemEditController::newItem(7, std::nullopt), {{QStringLiteral("工具"), 4}});
    QStringList names;
    for (const ItemGroup &group : c.groups())
        names << group.name;
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("数码家电"), QStringLiteral("优惠券"), QStringLiteral("药品"),
                            QStringLiteral("食品"), QStringLiteral("书籍"), QStringLiteral("工具")}));
    QStringList rows;
    for (const auto &field : c.customFieldRows())
        rows << field.first;
    // A new item of this type offers names to fill in, though nothing has been entered yet.
    EXPECT_EQ(rows, (QStringList {QStringLiteral("营养成分"), QStringLiteral("烹饪方法"), QStringLiteral("存储要求")}));
    // Changing the group sets the type and its name together, and the suggested rows of the former
    // type go, as type 4 has none.
    awaitTask(c.onGroupChanged({QStringLiteral("工具"), 4}));
    EXPECT_EQ(c.item.get().type, 4);
    EXPECT_EQ(c.item.get().typeName(), QStringLiteral("工具"));
    EXPECT_TRUE(c.customFieldRows().isEmpty());
    EXPECT_FALSE(ItemTypeForm::of(5).hasLocation);
    EXPECT_FALSE(ItemTypeForm::of(8).hasValidity());

    // A stored item shows only what was filled in.
    AssetBean stored = ItemEditController::newItem(7, std::nullopt);
    stored.aid = 5;
    // One of these names is among the suggestions for type 7 and one is not. Both appear because
    // they have values, and the suggestions without a value stay away.
    stored.extraInfo()->setCustomFields({{"烹饪方法", "蒸"}, {"产地", "云南"}});
    stored.flushExtra();
    ItemEditController &kept = edit(stored);
    EXPECT_EQ(kept.customFieldRows(),
              (QList<QPair<QString, QString>> {{QStringLiteral("烹饪方法"), QStringLiteral("蒸")},
                                               {QStringLiteral("产地"), QStringLiteral("云南")}}));
    kept.onCustomFieldDelete(QStringLiteral("烹饪方法"));
    kept.onCustomFieldDelete(QStringLiteral("产地"));
    // Removing the last field removes the whole key from the stored map, so no empty custom_fields
    // entry is left behind.
    EXPECT_EQ(kept.extra().map().count("custom_fields"), 0u);
}

// Mode 0 sets the end by a period, mode 1 by dates. Periods are written as unit and count, with 2
// for months and 3 for years, and the second constructor argument is the period used as default.
TEST(ItemValidityDialog, ModesPreviewsAndConfirmations)
{
    const QString label = QStringLiteral("有效日期");
    const QDateTime jan31(QDate(2026, 1, 31), QTime(0, 0));
    {
        // A period is already there, so the dialog opens in mode 0, with the three months given
        // and not with the default of one.
        ValidityPeriodDialog dialog({jan31, std::nullopt, QStringLiteral("2,3")}, QStringLiteral("2,1"), label,
                                    QStringLiteral("有效期"));
        EXPECT_EQ(dialog.mode(), 0);
        dialog.setCount(1);
        EXPECT_EQ(dialog.period().period, QStringLiteral("2,1"));
        EXPECT_TRUE(dialog.previewText().startsWith(label + QStringLiteral(": ")));
        // Switching to dates and back starts again from the default period.
        dialog.setMode(1);
        dialog.setMode(0);
        EXPECT_EQ(dialog.period().period, QStringLiteral("2,1")) << "back to the default";
        // A count of 0 would make the end equal to the start, so it is raised to 1.
        dialog.setCount(0);
        EXPECT_EQ(dialog.period().period, QStringLiteral("2,1")) << "at least one";
    }
    {
        // With nothing set the dialog opens on dates. Its default period appears after the switch,
        // but the preview can only ask for a start date until there is one.
        ValidityPeriodDialog dialog({}, QStringLiteral("3,1"), label, QStringLiteral("保修期"));
        EXPECT_EQ(dialog.mode(), 1);
        dialog.setMode(0);
        EXPECT_EQ(dialog.period().period, QStringLiteral("3,1"));
        EXPECT_EQ(dialog.previewText(), QStringLiteral("请设置开始日期"));
        dialog.setValidFrom(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        EXPECT_TRUE(dialog.previewText().contains(QStringLiteral("2025")));
    }
    EXPECT_EQ(ValidPeriod::calculateValidTo(jan31, QStringLiteral("2,1")), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    // One year after 29 February 2024 there is no such day, so the end falls on 28 February 2025.
    EXPECT_EQ(ValidPeriod::calculateValidTo(QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QStringLiteral("3,1")),
              QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
}

TEST(ItemCustomFieldHistory, CountsNamesOverRowsAndSkipsBadOnes)
{
    // Two rows are usable in part. The empty name in the first is skipped while its neighbour
    // counts, and in the sixth a null value still counts for its name. Text that isn't JSON, a
    // list in place of an object and a row without custom_fields add nothing.
    const QStringList extras {
        QStringLiteral(R"({"custom_fields": {"颜色": "红", "": "x"}})"),
        QStringLiteral("not json"),
        QStringLiteral(R"({"custom_fields": ["颜色"]})"),
        QStringLiteral(R"({"unit": "件"})"),
        QStringLiteral(R"({"custom_fields": {"尺寸": "L"}})"),
        QStringLiteral(R"({"custom_fields": {"颜色": "蓝", "尺寸": null}})"),
        QStringLiteral(R"([1, 2])"),
    };
    const QList<CustomFieldItem> history = customFieldHistoryOf(extras);
    // Both names occur in two rows, so the one met first leads. The value shown is the first one
    // found: 红 and not the later 蓝, and L because the other row holds null.
    EXPECT_EQ(history,
              (QList<CustomFieldItem> {{QStringLiteral("颜色"), QStringLiteral("红"), 2},
                                       {QStringLiteral("尺寸"), QStringLiteral("L"), 2}}));
    EXPECT_TRUE(customFieldHistoryOf({}).isEmpty());
    // An extra one character longer than the limit adds nothing to the history.
    EXPECT_TRUE(customFieldHistoryOf({QString(kMaxCustomFieldExtraLength + 1, QLatin1Char(' '))}).isEmpty());
}

// Closing the unit sheet without a choice keeps the unit; a chip sets it.
TEST_F(ItemEditControllerTest, TheUnitStaysWhenTheUnitSheetIsClosedWithoutAChoice)
{
    AssetBean item = ItemEditController::newItem(7, std::nullopt);
    AssetExtra values;
    values.setUnit(QStringLiteral("盒"));
    item.setExtraInfo(values);
    ItemEditController &c = edit(item);
    DialogTestWindow window {QSize(800, 700)};
    // Waits for the dialog to settle and gives null when none is open or when it holds something
    // else, so the ASSERT after the call reports it instead of a crash.
    const auto openSheet = [&]() -> UnitSheetView * {
        ZyDialogRoute *route = window.settledTop();
        return route ? qobject_cast<UnitSheetView *>(route->content()) : nullptr;
    };
    // Started but not awaited: the sheet has to be open before Escape can close it. Only then does
    // the task end.
    QCoro::Task<> closing = c.onUnitTap(window.get());
    ASSERT_NE(openSheet(), nullptr);
    window.pressEscape();
    window.waitUntilClear();
    awaitTask(std::move(closing));
    EXPECT_EQ(c.extra().unit(), QStringLiteral("盒"));

    QCoro::Task<> choosing = c.onUnitTap(window.get());
    UnitSheetView *view = openSheet();
    ASSERT_NE(view, nullptr);
    UnitChip *bottle = nullptr;
    // Takes the first chip with this key, in case the sheet shows the same unit more than once.
    for (UnitChip *chip : view->chips())
        if (!bottle && chip->key() == QStringLiteral("瓶"))
            bottle = chip;
    ASSERT_NE(bottle, nullptr);
    // The chip may lie outside the visible part of the scroll area, so it is brought into view
    // before the click.
    view->scrollArea()->ensureWidgetVisible(bottle);
    QTest::mouseClick(bottle, Qt::LeftButton);
    window.waitUntilClear();
    awaitTask(std::move(choosing));
    EXPECT_EQ(c.extra().unit(), QStringLiteral("瓶"));
}

// The sheet over stored items: chips of the names used, most used first, a
// tap filling both fields, and only a complete pair coming back.
TEST_F(ItemEditControllerTest, TheCustomFieldSheetOffersUsedNamesAndReturnsOnlyAFullPair)
{
    {
        // Before anything is stored there is no history, and the row of chips is left out
        // entirely.
        AssetCustomFieldSheet bare {QString(), QString()};
        EXPECT_TRUE(bare.history().isEmpty());
        EXPECT_EQ(bare.findChild<QWidget *>(QStringLiteral("CustomFieldChip")), nullptr) << "no history row";
    }
    // Writes the extra as raw text without flushExtra, which is what makes it possible to store a
    // broken one.
    const auto store = [](const char *extra, std::optional<qint64> del = std::nullopt) {
        AssetBean item;
        item.type = 4;
        item.name = QStringLiteral("thing");
        item.extra = QString::fromUtf8(extra);
        item.del = del;
        dbInstance().dao<AssetBeanDao>().insertFn(item);
    };
    store(R"({"custom_fields": {"颜色": "红"}})");
    store(R"({"custom_fields": {"尺寸": "L"}})");
    store(R"({"custom_fields": {"颜色": "蓝"}})", 1);
    store("{broken");

    DialogTestWindow window;
    QCoro::Task<std::optional<QPair<QString, QString>>> asking
        = AssetCustomFieldSheet::show(window.get(), QString(), QString());
    auto *sheet = window.settledView<AssetCustomFieldSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->history(),
              (QList<CustomFieldItem> {{QStringLiteral("颜色"), QStringLiteral("红"), 2},
                                       {QStringLiteral("尺寸"), QStringLiteral("L"), 1}}))
        << "archived rows count, a broken extra is skipped";
    // The chips stand in the order of the history: 颜色 comes from two rows, 尺寸 from one.
    const QList<QWidget *> chips = sheet->findChildren<QWidget *>(QStringLiteral("CustomFieldChip"));
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.first()->accessibleName(), QStringLiteral("颜色"));

    // A chip replaces what was typed.
    sheet->nameField()->setText(QStringLiteral("typed"));
    // Fills in the name together with the value last shown in the history, replacing the typed
    // text.
    clickCentre(chips.first());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("颜色"));
    EXPECT_EQ(sheet->valueField()->text(), QStringLiteral("红"));

    // An empty value is refused with the sheet open; one space is a value.
    sheet->valueField()->clear();
    // Return in the value field confirms the sheet. With the value missing the task must not end,
    // so the same sheet is looked for again below.
    QTest::keyClick(sheet->valueField(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入完整的信息"));
    ASSERT_EQ(window.settledView<AssetCustomFieldSheet>(), sheet);
    sheet->valueField()->setText(QStringLiteral(" "));
    QTest::keyClick(sheet->valueField(), Qt::Key_Return);
    window.waitUntilClear();
    // The value comes back as the single space that was typed, without trimming.
    EXPECT_EQ(awaitTask(std::move(asking)), (QPair<QString, QString>(QStringLiteral("颜色"), QStringLiteral(" "))));

    // Opened on an attribute and confirmed unchanged, the same pair returns;
    // dismissed, none.
    QCoro::Task<std::optional<QPair<QString, QString>>> editing
        = AssetCustomFieldSheet::show(window.get(), QStringLiteral("尺寸"), QStringLiteral("L"));
    sheet = window.settledView<AssetCustomFieldSheet>();
    ASSERT_NE(sheet, nullptr);
    // Confirms without touching the fields, so the pair passed to show has to have filled them.
    sheet->confirm();
    window.waitUntilClear();
    EXPECT_EQ(awaitTask(std::move(editing)), (QPair<QString, QString>(QStringLiteral("尺寸"), QStringLiteral("L"))));
    QCoro::Task<std::optional<QPair<QString, QString>>> dismissed
        = AssetCustomFieldSheet::show(window.get(), QString(), QString());
    ASSERT_NE(window.settledView<AssetCustomFieldSheet>(), nullptr);
    window.pressEscape();
    window.waitUntilClear();
    // Dismissing gives no pair at all, which a caller can tell apart from a pair with blank text.
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
}

} // namespace

namespace {

// A bill photo named by a shared book's peer, downloaded from a real HTTP
// server: only a decodable picture of at most 20 MiB is kept, under a name its
// bytes give, whatever the address says.
TEST_F(ItemEditControllerTest, ABillPhotoDownloadKeepsOnlyABoundedPicture)
{
    FakeServer server;
    // A small real picture, encoded as JPEG in memory. The inner block closes the buffer before
    // the bytes are used.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    // The address ends in png but the bytes are JPEG. The kept file must end in jpg, so its name
    // comes from the content.
    server.reply(QStringLiteral("GET"), QStringLiteral("/photo.png"), FakeResponse {200, jpeg, "image/jpeg"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/gone.jpg"), FakeResponse {404, "missing", "text/plain"});
    // Answers with status 200 and an image-like address, so only looking at the bytes can refuse
    // it.
    server.reply(QStringLiteral("GET"), QStringLiteral("/page.jpg"),
                 FakeResponse {200, "<html><body>not a picture</body></html>", "text/html"});
    // Begins with the valid picture and goes on with 30 MiB of filler, so the size is what rules
    // it out and not a bad start.
    QByteArray huge = jpeg;
    huge.append(QByteArray(30 * 1024 * 1024, 'x'));
    server.reply(QStringLiteral("GET"), QStringLiteral("/huge.jpg"), FakeResponse {200, huge, "image/jpeg"});

    const std::optional<QString> kept
        = awaitTask(FileUtil::downloadImage(server.baseUrl() + QStringLiteral("/photo.png")));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->endsWith(QStringLiteral(".jpg"))) << kept->toStdString();
    // The download is registered as the app's own file, so the editor may delete it when the photo
    // is removed or replaced.
    EXPECT_TRUE(OwnImageFiles::isOwn(*kept));
    EXPECT_FALSE(QImage(*kept).isNull());
    for (const char *path : {"/gone.jpg", "/page.jpg", "/huge.jpg"})
        EXPECT_EQ(awaitTask(FileUtil::downloadImage(server.baseUrl() + QString::fromLatin1(path))), std::nullopt)
            << path;
    // A local file, another scheme, an address without a host and a bare file name. None of them
    // may yield a picture, since the address comes from someone else's bill.
    for (const char *address : {"file:///etc/passwd", "ftp://example.com/a.jpg", "http:///a.jpg", "photo.jpg"})
        EXPECT_EQ(awaitTask(FileUtil::downloadImage(QString::fromLatin1(address))), std::nullopt) << address;
}

} // namespace
