#include "widgets/animation/lottie_data.h"

#include <QCryptographicHash>

#include <rlottie.h>

#include <cmath>
#include <string>

LottieData::~LottieData() = default;
LottieData::LottieData(LottieData &&) noexcept = default;
LottieData &LottieData::operator=(LottieData &&) noexcept = default;

std::unique_ptr<LottieData> LottieData::parse(const QByteArray &json)
{
    if (json.isEmpty() || json.size() > kMaxBytes)
        return nullptr;
    // The cache key keeps equal texts in one parsed copy; the library's own
    // cache is off, as a server may send any number of different texts.
    const QByteArray key = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
    std::unique_ptr<rlottie::Animation> animation
        = rlottie::Animation::loadFromData(json.toStdString(), key.toStdString(), std::string(), false);
    if (!animation)
        return nullptr;
    const std::size_t frames = animation->totalFrame();
    const double rate = animation->frameRate();
    std::size_t width = 0;
    std::size_t height = 0;
    animation->size(width, height);
    if (frames == 0 || frames > 100000 || !std::isfinite(rate) || rate <= 0 || rate > 240 || width == 0 || height == 0
        || width > std::size_t(kMaxSide) || height > std::size_t(kMaxSide))
        return nullptr;
    std::unique_ptr<LottieData> data(new LottieData);
    data->animation_ = std::move(animation);
    data->frames_ = int(frames);
    data->rate_ = rate;
    data->size_ = QSize(int(width), int(height));
    return data;
}

QImage LottieData::render(int frame, const QSize &pixels) const
{
    if (pixels.isEmpty() || pixels.width() > kMaxSide || pixels.height() > kMaxSide || frames_ <= 0)
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int at = ((frame % frames_) + frames_) % frames_;
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), std::size_t(pixels.width()),
                             std::size_t(pixels.height()), std::size_t(image.bytesPerLine()));
    animation_->renderSync(std::size_t(at), surface);
    return image;
}
