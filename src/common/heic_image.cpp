/*
 * Turns HEIF bytes into a QImage in stages, each of which can end with no picture: a look at the
 * first bytes, reading the container, checking the declared size, decoding, and checking the
 * decoded size. The pixels are then copied out of libheif's buffer. The libheif objects sit in
 * unique_ptrs with the deleters below, so early returns free them.
 */
#include "common/heic_image.h"

#include "common/file_logger.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleFree
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageFree
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};

// Logs the step that failed and returns true, so a libheif call can sit directly in the condition
// of an early return.
bool failed(const heif_error &error, const char *step)
{
    if (error.code == heif_error_Ok)
        return false;
    logInfo(QStringLiteral("HEIF picture refused at %1: %2")
                .arg(QLatin1String(step), QString::fromUtf8(error.message ? error.message : "")),
            QStringLiteral("HeicImage"));
    return true;
}

// Both sides can pass while the area does not: 8192 × 4882 is 39,993,344 pixels and accepted, 8192
// × 4883 is 40,001,536 and refused.
bool withinBounds(int width, int height)
{
    return width > 0 && height > 0 && width <= HeicImage::kMaxSide && height <= HeicImage::kMaxSide
        && qint64(width) * height <= HeicImage::kMaxPixels;
}

} // namespace

bool HeicImage::looksLikeHeif(const QByteArray &bytes)
{
    if (bytes.size() < 12)
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               int(std::min<qsizetype>(bytes.size(), 64)))
        == heif_filetype_yes_supported;
}

std::optional<QImage> HeicImage::decode(const QByteArray &bytes)
{
    if (!looksLikeHeif(bytes))
        return std::nullopt;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    // libheif refuses larger pictures itself while it reads the boxes, so a
    // crafted size never reaches the decoder.
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    // Zero keeps the decoding on the calling thread.
    heif_context_set_max_decoding_threads(context.get(), 0);
    // The context refers to the caller's bytes instead of copying them, so they must stay alive
    // and unchanged as long as it does.
    if (failed(
            heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr),
            "read"))
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (failed(heif_context_get_primary_image_handle(context.get(), &rawHandle), "primary image"))
        return std::nullopt;
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    if (!withinBounds(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()))) {
        logInfo(QStringLiteral("HEIF picture refused: %1 × %2")
                    .arg(heif_image_handle_get_width(handle.get()))
                    .arg(heif_image_handle_get_height(handle.get())),
                QStringLiteral("HeicImage"));
        return std::nullopt;
    }
    // This flag picks the decoder's layout, the bytes per pixel and the QImage format, which must
    // agree for the copy below.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image *rawImage = nullptr;
    if (failed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr),
               "decode"))
        return std::nullopt;
    std::unique_ptr<heif_image, ImageFree> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int bytesPerPixel = alpha ? 4 : 3;
    // The copy relies on the decoded size, not the declared one, so the bounds are checked again;
    // with a shorter stride a row's copy would run past its data.
    if (!plane || !withinBounds(width, height) || stride < width * bytesPerPixel)
        return std::nullopt;
    QImage result(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (result.isNull())
        return std::nullopt;
    // Rows are copied singly because the strides may differ: an RGB row of 5 pixels has 15 bytes,
    // but QImage pads its line to 16.
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * bytesPerPixel);
    return result;
}
