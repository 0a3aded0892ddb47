#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace rlottie {
class Animation;
}

// One vector animation read from its JSON text. The text may come from the
// server, so it is held to a size cap and anything that does not read as a
// playable animation (no frames, no rate, a size of nothing or of absurd
// proportions) is refused: the view then draws nothing.
class LottieData
{
public:
    // The most bytes an animation may have.
    static constexpr qsizetype kMaxBytes = 2 * 1024 * 1024;
    // The largest canvas an animation may ask for, on either side.
    static constexpr int kMaxSide = 4096;

    ~LottieData();
    LottieData(LottieData &&) noexcept;
    LottieData &operator=(LottieData &&) noexcept;

    // The most layers (precomposition assets included) and shapes an
    // animation may have.
    static constexpr int kMaxLayers = 500;
    static constexpr int kMaxShapes = 20000;
    // Scales in percent and opacities in percent that a transform may take;
    // beyond them the rasteriser works without bound for one frame.
    static constexpr double kMaxScale = 10000;

    // None when `json` is too large or is no playable animation.
    static std::unique_ptr<LottieData> parse(const QByteArray &json);
    // Whether the animation's structure stays within the bounds above:
    // read before the library ever sees the text.
    static bool isWithinBounds(const QByteArray &json);

    int frameCount() const { return frames_; }
    double frameRate() const { return rate_; }
    QSize size() const { return size_; }
    // The frame `frame` (taken modulo the frame count) at `pixels`.
    QImage render(int frame, const QSize &pixels) const;

private:
    LottieData() = default;

    std::unique_ptr<rlottie::Animation> animation_;
    int frames_ = 0;
    double rate_ = 0;
    QSize size_;
};
