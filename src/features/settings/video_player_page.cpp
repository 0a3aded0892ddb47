/*
 * Plays one video in a loop inside a dialog, with a play or pause glyph over it. The constructor
 * either gets a player view from the platform's VideoPlayer or enters a failed state that shows a
 * toast and closes the dialog shortly after. On success a spinner stands in for the video until
 * the media first reports itself loaded; onLoaded() then swaps them and starts playback.
 * togglePlay(), reached from the glyph and from Space, does nothing before that.
 */
#include "features/settings/video_player_page.h"

#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/auth/login/login_parts.h"
#include "platform/platform_registry.h"
#include "platform/video_player.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_progress_indicator.h"

#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

namespace {

// Material "play_arrow" and "pause".
constexpr char16_t kPlayGlyph = 0xe037;
constexpr char16_t kPauseGlyph = 0xe034;

// The white play or pause glyph over the video.
class VideoPlayGlyph : public ZyTapSurface
{
public:
    VideoPlayGlyph(std::function<void()> onTap, QWidget *parent)
        : ZyTapSurface(WithoutAction::disabled, parent)
    {
        setOnTap(std::move(onTap));
        setFixedSize(48, 48);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The glyph and its accessible name tell what a click will do, not the present state: "pause"
    // while the video plays.
    void setPlaying(bool playing)
    {
        playing_ = playing;
        setAccessibleName(translate(playing ? QStringLiteral("暂停") : QStringLiteral("播放")));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(AppIcons::font(40));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(playing_ ? kPauseGlyph : kPlayGlyph)));
    }

private:
    bool playing_ = false;
};

} // namespace

VideoPlayerPage::VideoPlayerPage(const QString &source, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoPlayerPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 50, 20, 50);
    stack_ = new QStackedLayout;
    // StackAll shows all pages of the stack at once, which lets the controls lie over the video;
    // the default mode shows just the current page.
    stack_->setStackingMode(QStackedLayout::StackAll);
    column->addLayout(stack_);

    VideoPlayer *videos = PlatformRegistry::instance().find<VideoPlayer>();
    const QUrl url = sourceUrl(source);
    try {
        // A missing player, a source it does not take and a local file are thrown into the same
        // handler that catches a failing createView().
        if (!videos || !VideoPlayer::isPlayableSource(url) || url.isLocalFile())
            throw std::runtime_error("unplayable video source");
        player_ = videos->createView(url, this);
    } catch (const std::exception &error) {
        logError(QStringLiteral("VideoPlayerPage"), error);
        failed_ = true;
        auto *box = new QWidget(this);
        box->setFixedSize(20, 20);
        stack_->addWidget(box);
        QPointer<VideoPlayerPage> self(this);
        // The constructor runs before show() has passed the page to showZyDialog(), so there is no
        // dialog to close yet; the delay lets it open first.
        TimerSource::current().start(std::chrono::milliseconds(kFailureToastDelayMs), this, [this] {
            showToast(translate(QStringLiteral("视频播放失败")));
            closeZyDialog(this);
        });
        // From here on player_, spinner_ and playButton_ stay null in a failed page, which is why
        // togglePlay() tests player_.
        return;
    }
    player_->setFixedSize(480, 270);
    player_->hide();
    auto *spinner = new ZyProgressIndicator;
    spinner->setFixedSize(60, 60);
    spinner_ = spinner;
    auto *glyph = new VideoPlayGlyph([this] { togglePlay(); }, this);
    glyph->setObjectName(QStringLiteral("VideoPlayButton"));
    glyph->hide();
    playButton_ = glyph;
    // The glyph follows the view's signal and not the click, so it also changes when playback
    // starts from onLoaded().
    connect(player_, &VideoPlayerView::playingChanged, glyph, [glyph](bool playing) { glyph->setPlaying(playing); });
    connect(player_->player(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // The status may pass through LoadedMedia and BufferedMedia in turn and come back to them
        // later. Without the loaded_ test a later report would start a paused video again.
        if (!loaded_ && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia))
            onLoaded();
    });
    auto *videoArea = new QWidget(this);
    auto *videoColumn = new QVBoxLayout(videoArea);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    videoColumn->addWidget(player_, 0, Qt::AlignCenter);
    videoColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(videoArea);
    auto *controls = new QWidget(this);
    auto *controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(0, 0, 0, 40);
    controlColumn->addStretch();
    controlColumn->addWidget(playButton_, 0, Qt::AlignHCenter);
    controls->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    stack_->addWidget(controls);
    // The video area was added first and is still the stack's current page, which StackAll puts on
    // top. Raising the controls keeps the glyph visible and clickable.
    controls->raise();
}

QCoro::Task<> VideoPlayerPage::show(QWidget *context, QString source)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.backgroundColor = QColor(0, 0, 0, 0);
    co_await showZyDialog(context, new VideoPlayerPage(source), std::move(options));
}

QUrl VideoPlayerPage::sourceUrl(const QString &source)
{
    // "assets/a.mp4" becomes "qrc:/assets/a.mp4"; other text is parsed as a URL unchanged.
    if (source.startsWith(QLatin1String("assets/")))
        return QUrl(QStringLiteral("qrc:/") + source);
    return QUrl(source);
}

void VideoPlayerPage::onLoaded()
{
    loaded_ = true;
    player_->player()->setLoops(QMediaPlayer::Infinite);
    spinner_->hide();
    player_->show();
    playButton_->show();
    player_->play();
}

void VideoPlayerPage::togglePlay()
{
    if (!player_ || !loaded_)
        return;
    if (player_->isPlaying())
        player_->pause();
    else
        player_->play();
}

void VideoPlayerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        togglePlay();
        return;
    }
    // The base class leaves the event ignored, so other keys can travel on to the parent widgets.
    QWidget::keyPressEvent(event);
}
