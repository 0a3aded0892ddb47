/*
 * Turns Lottie JSON into a renderable animation, refusing input that is too large or too extreme
 * before the library sees it. `parse` checks the byte count, has `isWithinBounds` walk the JSON,
 * loads it with rlottie and then checks what the library reports. The walk goes from layers to
 * shapes to nested groups, sharing one set of counts. An accepted object keeps its frame count,
 * rate and size, and `render` draws single frames from it into a new image.
 */
#include "widgets/animation/lottie_data.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <rlottie.h>

#include <cmath>
#include <string>

// Defaulted here, where rlottie.h is included, because destroying the owned animation needs its
// complete type.
LottieData::~LottieData() = default;
LottieData::LottieData(LottieData &&) noexcept = default;
LottieData &LottieData::operator=(LottieData &&) noexcept = default;

namespace {

using Json = nlohmann::json;

// Every number an animatable property takes: its static value, or the
// start and end values of each keyframe.
bool numbersWithin(const Json &property, double low, double high)
{
    // These checks limit numbers and do not validate the format: a property of another shape
    // passes here and is left to the library.
    if (!property.is_object())
        return true;
    // Looks at a number or one level of array, so each part of a value such as [100, 250] is
    // tested; other kinds of entry pass.
    const auto inRange = [low, high](const Json &value) {
        if (value.is_number())
            return std::isfinite(value.get<double>()) && value.get<double>() >= low && value.get<double>() <= high;
        if (value.is_array()) {
            for (const Json &item : value) {
                if (item.is_number()
                    && !(std::isfinite(item.get<double>()) && item.get<double>() >= low && item.get<double>() <= high))
                    return false;
            }
        }
        return true;
    };
    const auto found = property.find("k");
    if (found == property.end())
        return true;
    // An array that starts with an object is a list of keyframes; one that starts with a number is
    // a plain value such as [100, 100].
    if (found->is_array() && !found->empty() && found->front().is_object()) {
        for (const Json &keyframe : *found) {
            if (!keyframe.is_object())
                continue;
            for (const char *key : {"s", "e"}) {
                if (const auto value = keyframe.find(key); value != keyframe.end() && !inRange(*value))
                    return false;
            }
        }
        return true;
    }
    return inRange(*found);
}

bool transformWithin(const Json &transform)
{
    if (!transform.is_object())
        return true;
    const double scale = LottieData::kMaxScale;
    for (const char *key : {"s", "o"}) {
        const auto found = transform.find(key);
        if (found == transform.end())
            continue;
        // Scale may be negative, which mirrors, so its range is symmetric; opacity is a percentage
        // from 0 to 100. An "o" with "k" at 150 is refused.
        const bool isScale = key[0] == 's';
        if (!numbersWithin(*found, isScale ? -scale : 0.0, isScale ? scale : 100.0))
            return false;
    }
    return true;
}

// Running totals for the whole document, passed by reference so that layers in assets count
// towards the same limits as those at the root.
struct Counts
{
    int layers = 0;
    int shapes = 0;
};

bool shapesWithin(const Json &shapes, Counts &counts, int depth)
{
    if (!shapes.is_array())
        return true;
    // Stops the recursion on deeply nested groups: the outermost list has depth 0, so a list at
    // depth 33 is refused.
    if (depth > 32)
        return false;
    for (const Json &shape : shapes) {
        // Counted before the type is looked at, so entries that are not objects use up the limit
        // too.
        if (++counts.shapes > LottieData::kMaxShapes)
            return false;
        if (!shape.is_object())
            continue;
        const auto type = shape.find("ty");
        // A group's transform is itself an entry in the list, with its scale and opacity directly
        // on it, so the shape is passed as the transform.
        if (type != shape.end() && type->is_string() && type->get<std::string>() == "tr" && !transformWithin(shape))
            return false;
        if (const auto items = shape.find("it"); items != shape.end() && !shapesWithin(*items, counts, depth + 1))
            return false;
    }
    return true;
}

bool layersWithin(const Json &layers, Counts &counts)
{
    if (!layers.is_array())
        return true;
    for (const Json &layer : layers) {
        if (++counts.layers > LottieData::kMaxLayers)
            return false;
        if (!layer.is_object())
            continue;
        if (const auto transform = layer.find("ks"); transform != layer.end() && !transformWithin(*transform))
            return false;
        // The depth starts again for each layer, while the counts carry on.
        if (const auto shapes = layer.find("shapes"); shapes != layer.end() && !shapesWithin(*shapes, counts, 0))
            return false;
    }
    return true;
}

} // namespace

bool LottieData::isWithinBounds(const QByteArray &json)
{
    const Json root = BoundedJson::parseOrDiscarded(std::string_view(json.constData(), std::size_t(json.size())));
    if (!root.is_object())
        return false;
    for (const char *side : {"w", "h"}) {
        const auto found = root.find(side);
        // Width and height are required, unlike the other fields: missing, non-numeric, zero or
        // negative sides fail. The negated comparison would also refuse a NaN.
        if (found == root.end() || !found->is_number() || !(found->get<double>() > 0)
            || found->get<double>() > kMaxSide)
            return false;
    }
    Counts counts;
    if (!layersWithin(root.value("layers", Json::array()), counts))
        return false;
    // Assets can hold layers of their own, which would otherwise go round the limits.
    if (const auto assets = root.find("assets"); assets != root.end() && assets->is_array()) {
        for (const Json &asset : *assets) {
            if (asset.is_object() && asset.contains("layers") && !layersWithin(asset["layers"], counts))
                return false;
        }
    }
    return true;
}

std::unique_ptr<LottieData> LottieData::parse(const QByteArray &json)
{
    // The size is tested first, so an oversized text is never parsed or hashed.
    if (json.isEmpty() || json.size() > kMaxBytes)
        return nullptr;
    if (!isWithinBounds(json)) {
        logInfo(QStringLiteral("an animation beyond the drawable bounds is not drawn"), QStringLiteral("Lottie"));
        return nullptr;
    }
    // The cache key keeps equal texts in one parsed copy; the library's own
    // cache is off, as a server may send any number of different texts.
    const QByteArray key = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
    // Models loaded with a key stay in the library's cache past their
    // animation unless the cache is switched off as a whole.
    static const bool cacheOff = [] {
        // The static's initialiser runs once, before the first load; the setting is global to the
        // library.
        rlottie::configureModelCacheSize(0);
        return true;
    }();
    (void)cacheOff;
    std::unique_ptr<rlottie::Animation> animation
        = rlottie::Animation::loadFromData(json.toStdString(), key.toStdString(), std::string(), false);
    if (!animation)
        return nullptr;
    const std::size_t frames = animation->totalFrame();
    const double rate = animation->frameRate();
    std::size_t width = 0;
    std::size_t height = 0;
    animation->size(width, height);
    // These are the library's own figures, checked before they are narrowed to int below. The
    // frame count must not be zero, as `render` divides by it.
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
    // A new QImage has uninitialised pixels, so it is cleared to keep leftover memory from showing
    // around the drawing.
    image.fill(Qt::transparent);
    // Wraps in both directions: with 60 frames, 61 becomes 1 and -1 becomes 59. The added
    // `frames_` is needed because % keeps the sign in C++.
    const int at = ((frame % frames_) + frames_) % frames_;
    // The surface only borrows the image's memory, so the image must outlive the drawing;
    // `renderSync` finishes before it returns. The stride is taken from the image instead of being
    // worked out from the width.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), std::size_t(pixels.width()),
                             std::size_t(pixels.height()), std::size_t(image.bytesPerLine()));
    animation_->renderSync(std::size_t(at), surface);
    return image;
}
