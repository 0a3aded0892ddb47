#include "widgets/animation/lottie_view.h"

#include "common/file_logger.h"
#include "common/timer_source.h"
#include "widgets/animation/lottie_data.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>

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

LottieView::~LottieView()
{
    TimerSource::current().cancel(timer_);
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
    QPointer<LottieView> self(this);
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply *reply = network.get(request);
    bool tooLarge = false;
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
    TimerSource::current().cancel(timer_);
    timer_ = 0;
}

void LottieView::paintEvent(QPaintEvent *)
{
    if (!data_)
        return;
    const QSize natural = data_->size();
    const double scale = std::min(double(width()) / natural.width(), double(height()) / natural.height());
    const QSize shown(int(std::round(natural.width() * scale)), int(std::round(natural.height() * scale)));
    const double ratio = devicePixelRatioF();
    QImage frame = data_->render(frame_, (QSizeF(shown) * ratio).toSize());
    if (frame.isNull())
        return;
    frame.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF((width() - shown.width()) / 2.0, 0), frame);
}
