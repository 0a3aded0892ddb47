/*
 * Tests the sheet that chooses, orders, crops and removes a bill's photos, both as a bare widget
 * and inside the dialog that show opens over a test window. A scripted album supplies picture
 * files, and recorded toasts stand for what the user is told. Tests on the bare widget call its
 * methods or send mouse and key events, then read the order back from photos. Tests on the dialog
 * start show as a task, work on the sheet found in the top route, and await the answer last: the
 * edited list on confirm, nothing on Escape.
 */
#include "common/file_util_fixture.h"
#include "widgets/sheet/bill_image_choose_sheet.h"

#include "common/toast.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "widgets/sheet/bill_photo_viewer.h"
#include "widgets/tip_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "common/app_folders.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/crop_image_by_platform.h"

namespace {

QString sheetDocuments()
{
    return directories().applicationDocumentsPath();
}

// Answers the files it was given, as a user picking them would.
class ScriptedAlbum : public PhotoLibrary
{
public:
    bool hasCamera() const override { return false; }
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        // An empty script counts as a picker that the user dismissed.
        const std::optional<QString> first = picks.isEmpty() ? std::nullopt : std::optional<QString>(picks.first());
        co_return first;
    }
    // The limit passed in is ignored and every pick is returned, as some pickers do, so the sheet
    // has to cut the surplus itself.
    QCoro::Task<std::optional<QStringList>> pickImages(int) override
    {
        const QStringList all = picks;
        co_return all;
    }
    std::optional<QString> saveImage(const QByteArray &, const QString &) override { return std::nullopt; }

    // Tests keep their own pointer to the registered album and can fill this list after
    // registering it.
    QStringList picks;
};

// Writes a real 30 by 20 PNG to the temporary folder, which is created if needed, and returns its
// full path.
QString pictureFile(const QString &name)
{
    QDir().mkpath(appTemporaryPath());
    const QString path = QDir(appTemporaryPath()).filePath(name);
    QImage(30, 20, QImage::Format_RGB32).save(path, "PNG");
    return path;
}

class BillImageChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        // Creates the files behind the names from stored(). They exist but hold no picture data,
        // so a test that needs a real image has to overwrite one.
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            writeTestFile(sheetDocuments() + QStringLiteral("/.images/") + QLatin1String(name));
    }
    void TearDown() override { setToastPresenter(nullptr); }

    // The sheet of the dialog `show` opened over the window.
    BillImageChooseSheet *openedSheet()
    {
        // Without an open dialog there is no route, and the result is null; callers assert on it
        // before use.
        ZyDialogRoute *route = window.settledTop();
        return route ? route->findChild<BillImageChooseSheet *>() : nullptr;
    }

    // Photo entries as a bill stores them, relative to the documents folder: a count of 3 gives
    // a.png, b.png and c.png. Above four the names repeat.
    static QStringList stored(int count)
    {
        QStringList photos;
        const char *names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < count; ++i)
            photos.append(QStringLiteral("file:.images/%1.png").arg(QLatin1String(names[i % 4])));
        return photos;
    }

    RecordingToasts toasts;
    DialogTestWindow window;
};

// With no photos to show, the album opens at once and its answer becomes the result. Picking
// nothing gives no value, which is not the same as an empty list.
TEST_F(BillImageChooseSheetTest, AnEmptyListOpensTheAlbumAndAnswersItsPicturesWithoutTheSheet)
{
    auto library = std::make_shared<ScriptedAlbum>();
    PlatformRegistry::instance().registerPlugin(library);
    EXPECT_EQ(awaitTask(BillImageChooseSheet::show(window.get(), {})), std::nullopt) << "nothing picked";
    for (int i = 0; i < 3; ++i)
        library->picks.append(pictureFile(QStringLiteral("album%1.png").arg(i)));
    QStringList reported;
    const std::optional<QStringList> answer
        = awaitTask(BillImageChooseSheet::show(window.get(), {}, [&](const QString &path) { reported.append(path); }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 3);
    // The listener hears of each new picture under the same path and in the same order as the
    // answer.
    EXPECT_EQ(reported, *answer);
    EXPECT_EQ(window.top(), nullptr) << "no sheet opens";
}

// Six is the most a bill takes, so the add tile goes away at six. The mixed sources also show
// which tiles can be cropped: the local files can, the web and WebDAV addresses cannot.
TEST_F(BillImageChooseSheetTest, SixPhotosLeaveNoRoomToAdd)
{
    const QStringList six = {QStringLiteral("file:.images/a.png"),
                             QStringLiteral("https://example.com/b.jpg"),
                             QStringLiteral("webdav://bills/c.jpg"),
                             QStringLiteral("file:.images/d.png"),
                             QStringLiteral("https://example.com/invoice.pdf"),
                             QStringLiteral("/home/user/e.png")};
    BillImageChooseSheet full(six);
    EXPECT_FALSE(full.hasAddTile());
    // One expected value for each entry of six, in the same order.
    const bool crop[] = {true, false, false, true, false, true};
    for (int i = 0; i < six.size(); ++i)
        EXPECT_EQ(full.hasCropButton(i), crop[i]) << qPrintable(six.at(i));

    BillImageChooseSheet four(stored(4));
    EXPECT_TRUE(four.hasAddTile());
    BillImageChooseSheet one(stored(1));
    // isHidden tells whether the tip was hidden on purpose. isVisible would be false for both
    // sheets, since neither is ever shown.
    EXPECT_TRUE(one.reorderTip()->isHidden()) << "nothing to reorder";
    EXPECT_FALSE(four.reorderTip()->isHidden());
}

// First adds more pictures than fit, then crops two tiles through the dialog, one that is a
// picture and one that is not.
TEST_F(BillImageChooseSheetTest, TheAddTilePicksWhatIsLeftAndCropReplacesATile)
{
    auto library = std::make_shared<ScriptedAlbum>();
    PlatformRegistry::instance().registerPlugin(library);
    for (int i = 0; i < 3; ++i)
        library->picks.append(pictureFile(QStringLiteral("more%1.png").arg(i)));
    QStringList reported;
    BillImageChooseSheet sheet(stored(4));
    sheet.setPickedListener([&](const QString &path) { reported.append(path); });
    sheet.resize(400, 300);
    sheet.QWidget::show();
    // Four photos leave room for 6 - 4 = 2. The album returns three, so the toast names the limit
    // of 2 and the third is dropped.
    awaitTask(sheet.addPhotos());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("最多能选择 2 张图片")});
    ASSERT_EQ(sheet.photos().size(), 6);
    EXPECT_FALSE(sheet.hasAddTile());
    EXPECT_EQ(reported, sheet.photos().mid(4));

    // A stored picture is cropped in the dialog and replaced by the crop.
    QFile real(sheetDocuments() + QStringLiteral("/.images/a.png"));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    QImage(40, 20, QImage::Format_RGB32).save(&real, "PNG");
    real.close();
    // The crop dialog opens over the window the sheet belongs to, and window.top() has to find it.
    // The sheet is a local and is destroyed before the window, so the new parent does not delete
    // it.
    sheet.setParent(window.get());
    // The crop ends when its dialog is answered, so the task is kept and awaited after the
    // confirmation; awaiting it here would wait for a click that cannot come.
    QCoro::Task<> cropping = sheet.cropTile(0);
    ASSERT_TRUE(processEventsUntil([&] { return window.top() && window.top()->isSettled(); }));
    auto *dialog = qobject_cast<DesktopImageCropDialog *>(window.top()->content());
    ASSERT_TRUE(dialog);
    dialog->confirmCrop();
    awaitTask(std::move(cropping));
    EXPECT_TRUE(sheet.photos().first().contains(QStringLiteral("a_crop_"))) << sheet.photos().first().toStdString();
    // The listener is told of the cropped file as well, not just of pictures from the album.
    EXPECT_EQ(reported.last(), sheet.photos().first());

    // A file that is no picture fails with the crop's toast and stays.
    const QString before = sheet.photos().at(3);
    cropping = sheet.cropTile(3);
    ASSERT_TRUE(processEventsUntil([&] { return window.top() && window.top()->isSettled(); }));
    qobject_cast<DesktopImageCropDialog *>(window.top()->content())->confirmCrop();
    awaitTask(std::move(cropping));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("裁剪图片失败"));
    EXPECT_EQ(sheet.photos().at(3), before);
}

TEST_F(BillImageChooseSheetTest, DropsMoveAPhotoAndTheAddTileStays)
{
    const QStringList photos = stored(4);
    BillImageChooseSheet sheet(photos);
    // With four photos, index 4 is the add tile. Dragging it gives a toast and leaves the order
    // alone.
    sheet.drop(4, 0);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("这是添加按钮~")});
    EXPECT_EQ(sheet.photos(), photos);
    sheet.drop(0, 9);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[2], photos[3], photos[0]})) << "past the end: last";
    // Moves the last photo to index 1: the order 1, 2, 3, 0 becomes 1, 0, 2, 3.
    sheet.drop(3, 1);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[0], photos[2], photos[3]}));
}

// Drags the first tile onto the third through real mouse events, so the path from press to drop is
// covered and not just drop itself.
TEST_F(BillImageChooseSheetTest, DraggingATileWithTheMouseReorders)
{
    const QStringList photos = stored(3);
    BillImageChooseSheet sheet(photos);
    // Tiles have usable positions once the sheet has a size and is shown.
    sheet.resize(400, 300);
    sheet.QWidget::show();
    QAbstractItemView *tiles = sheet.tileArea();
    const QPoint from = sheet.tileRect(0).center().toPoint();
    const QPoint to = sheet.tileRect(2).center().toPoint();
    QTest::mousePress(tiles->viewport(), Qt::LeftButton, {}, from);
    // The move is built by hand so that it carries the left button as held down; that is what
    // makes it a drag and not a hover. The event's own button is NoButton, as for any move.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), tiles->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tiles->viewport(), &move);
    QTest::mouseRelease(tiles->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[2], photos[0]}));
}

// One sequence of key presses, where each step starts from the order and focus the previous one
// left.
TEST_F(BillImageChooseSheetTest, KeysMoveRemoveAndOpen)
{
    const QStringList photos = stored(3);
    BillImageChooseSheet sheet(photos);
    sheet.resize(400, 300);
    sheet.QWidget::show();
    QAbstractItemView *tiles = sheet.tileArea();
    tiles->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[0], photos[2]}));
    EXPECT_EQ(sheet.focusedTile(), 1) << "the focus goes with the photo";
    QTest::keyClick(tiles, Qt::Key_Right);
    // The focus went from 1 to 2, so Delete removes the photo at index 2, which is photos[2].
    QTest::keyClick(tiles, Qt::Key_Delete);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[0]}));
    // Two photos are left, so index 2 is the add tile; the key leaves the order alone and gives
    // the add tile's toast.
    QTest::keyClick(tiles, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[1], photos[0]})) << "the add tile is no place for a photo";
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("这是添加按钮~")});

    // Home and End go to the ends, the view's current tile with them; Ctrl
    // takes the photo there.
    QTest::keyClick(tiles, Qt::Key_Home);
    EXPECT_EQ(sheet.focusedTile(), 0);
    QTest::keyClick(tiles, Qt::Key_End);
    EXPECT_EQ(sheet.focusedTile(), 2) << "the add tile";
    EXPECT_EQ(tiles->currentIndex().row(), 2);
    QTest::keyClick(tiles, Qt::Key_Home);
    // End with Ctrl stops at the last photo, index 1, while plain End goes on to the add tile at
    // 2.
    QTest::keyClick(tiles, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(sheet.photos(), (QStringList {photos[0], photos[1]}));
    EXPECT_EQ(sheet.focusedTile(), 1);

    // Assistive tools read each photo by its place, and the add tile.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(tiles);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->childCount(), 3);
    EXPECT_EQ(shown->child(0)->text(QAccessible::Name), QStringLiteral("图片"));
    // The place counts photos alone: 1 of 2, although the view has three tiles.
    EXPECT_EQ(shown->child(0)->text(QAccessible::Description), QStringLiteral("1/2"));
    EXPECT_EQ(shown->child(2)->text(QAccessible::Name), QStringLiteral("选择图片"));
}

// Removal goes by the photo's path, not by the tile. Clicking the button on the second a in a, b,
// a takes the first matching entry and leaves b, a.
TEST_F(BillImageChooseSheetTest, RemovingADuplicateTakesTheFirstEntry)
{
    const QString a = QStringLiteral("file:.images/a.png");
    const QString b = QStringLiteral("file:.images/b.png");
    BillImageChooseSheet sheet({a, b, a});
    sheet.resize(400, 300);
    sheet.QWidget::show();
    QTest::mouseClick(sheet.tileArea()->viewport(), Qt::LeftButton, {}, sheet.removeButtonRect(2).center().toPoint());
    EXPECT_EQ(sheet.photos(), (QStringList {b, a}));
}

TEST_F(BillImageChooseSheetTest, ConfirmHandsBackTheOrderAndEscapeDiscards)
{
    const QStringList photos = stored(3);
    QCoro::Task<std::optional<QStringList>> confirmed = BillImageChooseSheet::show(window.get(), photos);
    BillImageChooseSheet *sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    // Photo 2 goes to the front, giving 2, 0, 1; removing photo 1 then leaves 2, 0, the list that
    // confirm must hand back.
    sheet->drop(2, 0);
    sheet->remove(photos[1]);
    auto *confirm = window.top()->findChild<QWidget *>(QStringLiteral("BillImageChooseConfirm"));
    ASSERT_NE(confirm, nullptr);
    clickCentre(confirm);
    EXPECT_EQ(awaitTask(std::move(confirmed)), (QStringList {photos[2], photos[0]}));
    // The first dialog must be gone before the next opens, or openedSheet could find the old one.
    window.waitUntilClear();

    QCoro::Task<std::optional<QStringList>> dismissed = BillImageChooseSheet::show(window.get(), photos);
    sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is changed by a drop and a deletion first, so the empty answer shows that Escape
    // throws real edits away.
    sheet->drop(0, 2);
    sheet->tileArea()->setFocus();
    QTest::keyClick(sheet->tileArea(), Qt::Key_Delete);
    QTest::keyClick(sheet->tileArea(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(BillImageChooseSheetTest, AClickOnAPhotoOpensTheViewerThere)
{
    const QStringList photos = stored(3);
    QCoro::Task<std::optional<QStringList>> sheetTask = BillImageChooseSheet::show(window.get(), photos);
    BillImageChooseSheet *sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    const QString tag = sheet->prefixTagOf(1);
    EXPECT_EQ(tag.size(), 8);
    QTest::mouseClick(sheet->tileArea()->viewport(), Qt::LeftButton, {}, sheet->tileRect(1).center().toPoint());
    processEventsUntil([this] { return window.top() && window.top()->findChild<BillPhotoViewer *>(); });
    auto *viewer = window.top()->findChild<BillPhotoViewer *>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->currentIndex(), 1);
    // The viewer's tag for a photo starts with the eight characters of the tile's own tag, which
    // ties the two together.
    EXPECT_EQ(viewer->heroTag(photos[1]).left(8), tag);
    viewer->close();
    // The viewer has to be gone before Escape is sent, so that the key goes to the sheet's dialog
    // and not to the viewer.
    processEventsUntil([this] { return window.top() && !window.top()->findChild<BillPhotoViewer *>(); });
    QTest::keyClick(window.top(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(sheetTask)), std::nullopt);
    window.waitUntilClear();
}

} // namespace
