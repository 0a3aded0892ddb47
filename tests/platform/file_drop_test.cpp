/*
 * Checks how a window turns drag and drop events into signals about files. The fixture attaches a
 * QtFileDrop to a plain widget, sends it made-up Qt events and counts the signals with spies.
 * Sending is synchronous, so the accepted flag and the counts can be read straight after each
 * call.
 */
#include "platform/file_drop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QMimeData> urlsData(const QStringList &urls)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString &url : urls)
        list.append(QUrl(url));
    data->setUrls(list);
    return data;
}

class FileDropTest : public ::testing::Test
{
protected:
    // The event does not own `data`, so the caller keeps it alive until the call returns. The
    // result tells whether the window would take the drag.
    bool sendEnter(const QMimeData *data)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        return enter.isAccepted();
    }

    bool sendDrop(const QMimeData *data)
    {
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    }

    void sendLeave()
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(&window, &leave);
    }

    // Order matters: `drop` needs the window and the spies need `drop`, and members are destroyed
    // in reverse, so each goes before what it points to.
    QWidget window;
    QtFileDrop drop {&window};
    QSignalSpy entered {&drop, &FileDrop::dragEntered};
    QSignalSpy exited {&drop, &FileDrop::dragExited};
    QSignalSpy dropped {&drop, &FileDrop::filesDropped};
};

TEST_F(FileDropTest, MakesTheWindowADropTarget)
{
    EXPECT_TRUE(window.acceptDrops());
}

TEST_F(FileDropTest, DroppedLocalFilesArriveInOrderWithoutRemoteItems)
{
    // The web address sits between the two files to show that it is left out without disturbing
    // their order. The upper-case extension has to pass unchanged.
    const auto data = urlsData({QStringLiteral("file:///home/u/bills.CSV"), QStringLiteral("https://example.com/a.png"),
                                QStringLiteral("file:///home/u/invoice.pdf")});

    EXPECT_TRUE(sendEnter(data.get()));
    EXPECT_TRUE(sendDrop(data.get()));

    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(),
              QStringList({QStringLiteral("/home/u/bills.CSV"), QStringLiteral("/home/u/invoice.pdf")}));
    EXPECT_EQ(entered.count(), 1);
    // The drop ends the hover, so the hint goes away.
    EXPECT_EQ(exited.count(), 1);
}

TEST_F(FileDropTest, HoveringAndLeavingNotifiesOnceEach)
{
    const auto data = urlsData({QStringLiteral("file:///tmp/backup.zip.velnor")});

    EXPECT_TRUE(sendEnter(data.get()));
    // A move inside the window is accepted but is not a new entry, so `entered` stays at 1 below.
    QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_TRUE(move.isAccepted());
    sendLeave();

    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(FileDropTest, DragsWithoutLocalFilesAreRefused)
{
    const auto remote = urlsData({QStringLiteral("https://example.com/a.png"), QStringLiteral("ftp://host/b.csv")});
    QMimeData text;
    // A path given as plain text is not a URL, so it does not count as a file.
    text.setText(QStringLiteral("/home/u/bills.csv"));

    for (const QMimeData *data :
         {static_cast<const QMimeData *>(remote.get()), static_cast<const QMimeData *>(&text)}) {
        EXPECT_FALSE(sendEnter(data));
        // The drop is sent although the enter was refused, which shows that the drop checks its
        // data by itself.
        EXPECT_FALSE(sendDrop(data));
    }
    EXPECT_EQ(entered.count(), 0);
    EXPECT_EQ(dropped.count(), 0);
}

} // namespace
