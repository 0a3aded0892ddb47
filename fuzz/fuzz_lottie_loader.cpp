// The animated notice's animation, as the dashboard reads what the server's
// address returned: parsed under its size cap, then a few frames drawn.
#include "widgets/animation/lottie_data.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<LottieData> animation = LottieData::parse(json);
    if (!animation)
        return 0;
    // Small pictures keep each run fast; the frames still walk every layer.
    const QSize pixels(16, 16);
    (void)animation->render(0, pixels);
    (void)animation->render(animation->frameCount() / 2, pixels);
    (void)animation->render(animation->frameCount() - 1, pixels);
    return 0;
}
