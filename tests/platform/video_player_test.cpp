/*
 * Checks the view that QtVideoPlayer builds for a source and the sources it refuses, without
 * playing anything.
 */
#include "platform/video_player.h"

#include "common/errors.h"

#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QVideoWidget>
#include <QWidget>

#include <gtest/gtest.h>

TEST(VideoPlayerTest, GivesAViewWithItsPlayerForPlayableSources)
{
    QWidget page;
    QtVideoPlayer videos;
    // A local file, so that the test reaches no network.
    QTemporaryDir folder;
    // Only the folder exists, not the file: the test checks how view and player are wired, which
    // needs no playable video.
    const QUrl source = QUrl::fromLocalFile(folder.filePath(QStringLiteral("tutorial.mp4")));

    VideoPlayerView *view = videos.createView(source, &page);

    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &page);
    EXPECT_EQ(view->source(), source);
    EXPECT_EQ(view->player()->source(), source);
    EXPECT_EQ(view->player()->videoOutput(), view->videoWidget());
    EXPECT_FALSE(view->isPlaying());
}

TEST(VideoPlayerTest, RefusesOtherSchemes)
{
    QWidget page;
    QtVideoPlayer videos;
    for (const char *url : {"javascript:alert(1)", "ftp://example.com/a.mp4", "", "https://"})
        EXPECT_THROW(videos.createView(QUrl(QString::fromLatin1(url)), &page), ArgumentError) << url;
    // A refusal must leave no view behind as a child of the page.
    EXPECT_TRUE(page.findChildren<VideoPlayerView *>().isEmpty());
}
