/*
 * Plays an animation by moving a frame number on a timer and painting whichever finished image is
 * at hand. Loading, from a packaged asset or over https, ends in setData, which resets the state
 * and starts the timer; each tick advances the frame and asks for a repaint. paintEvent requests a
 * missing frame from a small thread pool, and onRendered stores the image and repaints. The
 * workers touch no member of the view, and generation_ ties each result to the animation it was
 * asked for.
 */
#include "widgets/animation/lottie_view.h"

#include "common/file_logger.h"
#include "common/timer_source.h"
#include "widgets/animation/lottie_data.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroNetworkReply>

#include <chrono>
#include <cmath>

LottieView::LottieView(const QSize &size, QWidget *parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

namespace {

// Frames of every view are drawn here, never on the interface thread; a few
// threads, so that one animation stuck in the rasteriser does not stall the
// others.
QThreadPool &renderPool()
{
    // Made once and never deleted, so the pool's destructor, which would wait for running work,
    // does not hold up the exit.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(3);
        return made;
    }();
    return *pool;
}

} // namespace

LottieView::~LottieView()
{
    TimerSource::current().cancel(timer_);
    TimerSource::current().cancel(watchdog_);
}

bool LottieView::loadAsset(const QString &asset)
{
    QFile file(QStringLiteral(":/") + asset);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LottieData::kMaxBytes) {
        logInfo(QStringLiteral("no animation asset %1").arg(asset), QStringLiteral("Lottie"));
        return false;
    }
    return setData(file.readAll());
}

bool LottieView::isAcceptedAddress(const QUrl &address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty();
}

QCoro::Task<bool> LottieView::loadAddress(QUrl address)
{
    if (!isAcceptedAddress(address)) {
        logInfo(QStringLiteral("an animation address that is not https is not loaded"), QStringLiteral("Lottie"));
        co_return false;
    }
    // The view may be destroyed while the coroutine is suspended, so after the wait it is reached
    // through this pointer, and only once checked.
    QPointer<LottieView> self(this);
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply *reply = network.get(request);
    bool tooLarge = false;
    // The total is -1 while the length is unknown, so the bytes received are checked as well.
    // Aborting finishes the reply, which resumes the coroutine below.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (received > LottieData::kMaxBytes || total > LottieData::kMaxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (!ok) {
        logInfo(
            QStringLiteral("the animation did not load%1").arg(tooLarge ? QStringLiteral(": too large") : QString()),
            QStringLiteral("Lottie"));
        co_return false;
    }
    if (!self)
        co_return false;
    co_return self->setData(body);
}

bool LottieView::setData(const QByteArray &json)
{
    // Raised first, so a render still running for the old animation is ignored; clearing
    // rendering_ then lets the new one request a frame without waiting for it.
    ++generation_;
    rendering_ = false;
    TimerSource::current().cancel(watchdog_);
    watchdog_ = 0;
    shownFrame_ = QImage();
    shownIndex_ = -1;
    data_ = LottieData::parse(json);
    frame_ = 0;
    if (!data_)
        logInfo(QStringLiteral("an animation that does not read is not drawn"), QStringLiteral("Lottie"));
    update();
    schedule();
    return data_ != nullptr;
}

void LottieView::advance()
{
    if (!data_)
        return;
    // The count is not zero here, as parse refuses an animation without frames; with 60 frames, 59
    // is followed by 0.
    frame_ = (frame_ + 1) % data_->frameCount();
    update();
}

void LottieView::schedule()
{
    TimerSource &timers = TimerSource::current();
    timers.cancel(timer_);
    timer_ = 0;
    if (!data_ || !isVisible())
        return;
    // 60 frames a second give 17 ms and 30 give 33; 240 would give 4, which is raised to 8.
    const auto step = std::chrono::milliseconds(std::max(8, int(std::round(1000.0 / data_->frameRate()))));
    timer_ = timers.start(step, this, [this] {
        timer_ = 0;
        advance();
        schedule();
    });
}

void LottieView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void LottieView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only the ticking stops: frame_ is kept for the next showEvent, and a render under way may
    // still finish.
    TimerSource::current().cancel(timer_);
    timer_ = 0;
}

void LottieView::paintEvent(QPaintEvent *)
{
    if (!data_)
        return;
    const QSize natural = data_->size();
    // A 200x100 animation in a 100x100 widget gets scale 0.5 and shows as 100x50; at a ratio of 2
    // it is rendered at 200x100.
    const double scale = std::min(double(width()) / natural.width(), double(height()) / natural.height());
    const QSize shown(int(std::round(natural.width() * scale)), int(std::round(natural.height() * scale)));
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(shown) * ratio).toSize();
    if (shownIndex_ != frame_ || shownPixels_ != pixels)
        requestFrame(frame_, pixels);
    // The latest frame drawn stands until the next one is ready.
    if (shownFrame_.isNull())
        return;
    QImage frame = shownFrame_;
    frame.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF((width() - shown.width()) / 2.0, 0), frame);
}

void LottieView::requestFrame(int frame, const QSize &pixels)
{
    // While one render runs, others are refused rather than queued; its repaint then asks for the
    // frame current by that time, so a slow animation skips frames.
    if (rendering_ || !data_ || pixels.isEmpty())
        return;
    rendering_ = true;
    const quint64 generation = generation_;
    const std::shared_ptr<const LottieData> data = data_;
    auto *watcher = new QFutureWatcher<Rendered>(this);
    connect(watcher, &QFutureWatcher<Rendered>::finished, this, [this, watcher, generation, frame, pixels] {
        watcher->deleteLater();
        onRendered(generation, frame, pixels, watcher->result());
    });
    // The task holds its own share of the data and nothing of the view, so the view may drop the
    // data or be destroyed while it runs. The clock starts on the worker, leaving out the wait for
    // a thread.
    watcher->setFuture(QtConcurrent::run(&renderPool(), [data, frame, pixels] {
        QElapsedTimer clock;
        clock.start();
        Rendered rendered;
        rendered.image = data->render(frame, pixels);
        rendered.elapsedMs = clock.elapsed();
        return rendered;
    }));
    // A frame stuck in the rasteriser never comes back in time: the
    // animation goes without waiting for it.
    TimerSource::current().cancel(watchdog_);
    watchdog_ = TimerSource::current().start(std::chrono::milliseconds(kFrameBudgetMs * 4), this,
                                             [this, generation] {
                                                 watchdog_ = 0;
                                                 if (generation == generation_ && rendering_)
                                                     drop(QStringLiteral("a frame did not finish in time"));
                                             });
}

void LottieView::onRendered(quint64 generation, int frame, const QSize &pixels, const Rendered &rendered)
{
    // Return before touching rendering_, which may by now belong to a newer request.
    if (generation != generation_)
        return;
    rendering_ = false;
    TimerSource::current().cancel(watchdog_);
    watchdog_ = 0;
    if (rendered.elapsedMs > kFrameBudgetMs) {
        drop(QStringLiteral("a frame took %1 ms").arg(rendered.elapsedMs));
        return;
    }
    shownFrame_ = rendered.image;
    shownIndex_ = frame;
    shownPixels_ = pixels;
    update();
}

void LottieView::drop(const QString &reason)
{
    logInfo(QStringLiteral("an animation over its drawing budget is dropped: %1").arg(reason), QStringLiteral("Lottie"));
    // Makes a worker that is still busy report to an old generation.
    ++generation_;
    rendering_ = false;
    data_.reset();
    shownFrame_ = QImage();
    shownIndex_ = -1;
    TimerSource::current().cancel(timer_);
    timer_ = 0;
    update();
}
