// HEIF pictures chosen as avatars: the container, the bounds and the decoder.
#include "fuzz_support.h"

#include "common/heic_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    refusedOrRead([&] {
        const std::optional<QImage> image = HeicImage::decode(bytesOf(data, size));
        if (image && (image->width() > HeicImage::kMaxSide || image->height() > HeicImage::kMaxSide))
            __builtin_trap();
    });
    return 0;
}
