// Pictures: 500 web thumbnails shown from the disk cache by the image loader
// against a bare QImageReader over the same files (the cost of the cache's
// checks and bookkeeping), and the crop dialog's confirm of a 12-megapixel
// picture against QImage::copy plus a JPEG 95 encoding (the cost of the
// rounding and clamps around the same work).
#include "support/bench_main.h"

#include "common/digests.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/image_loader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace {

constexpr int kThumbnails = 500;

QString thumbnailAddress(int index)
{
    return QStringLiteral("https://img.example.com/1/bill/thumb_%1.jpg").arg(index);
}

// Writes the thumbnails where the loader keeps web pictures, under the MD5
// of their addresses, as a first visit would have left them.
const QStringList &cachedThumbnails()
{
    static const QStringList files = [] {
        QStringList written;
        QDir().mkpath(ImageLoader::cacheFolder());
        for (int i = 0; i < kThumbnails; ++i) {
            QImage image(200, 200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 7) % 360, 160, 210));
            QPainter(&image).drawText(QRect(0, 0, 200, 200), Qt::AlignCenter, QString::number(i));
            const QString path = QDir(ImageLoader::cacheFolder()).filePath(generateMD5(thumbnailAddress(i)));
            image.save(path, "JPEG", 85);
            written.append(path);
        }
        return written;
    }();
    return files;
}

void cachedThumbnailsThroughTheLoader(benchmark::State &state)
{
    cachedThumbnails();
    ImageLoader &loader = ImageLoader::instance();
    for (auto _ : state) {
        loader.clear();
        for (int i = 0; i < kThumbnails; ++i) {
            const QImage image = loader.image(ImageSource {ImageSource::Kind::network, thumbnailAddress(i)});
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(cachedThumbnailsThroughTheLoader)->Unit(benchmark::kMillisecond);

void sameFilesThroughQImageReader(benchmark::State &state)
{
    const QStringList &files = cachedThumbnails();
    for (auto _ : state) {
        for (const QString &file : files) {
            QImageReader reader(file);
            const QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(sameFilesThroughQImageReader)->Unit(benchmark::kMillisecond);

// The loader's own steps without it: the bytes read whole, then decoded
// from memory, as its disk cache does.
void sameFilesReadThenDecoded(benchmark::State &state)
{
    const QStringList &files = cachedThumbnails();
    for (auto _ : state) {
        for (const QString &path : files) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QImage image;
            image.loadFromData(file.readAll());
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(sameFilesReadThenDecoded)->Unit(benchmark::kMillisecond);

const QImage &twelveMegapixels()
{
    static const QImage image = [] {
        QImage made(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&made);
        QLinearGradient sky(0, 0, 4000, 3000);
        sky.setColorAt(0, QColor(120, 180, 235));
        sky.setColorAt(1, QColor(250, 220, 170));
        painter.fillRect(made.rect(), sky);
        painter.end();
        return made;
    }();
    return image;
}

void cropConfirm(benchmark::State &state)
{
    const QImage &picture = twelveMegapixels();
    const QRectF frame(412.4, 307.6, 2999.7, 2250.2);
    for (auto _ : state) {
        const QRect pixels = cropPixelRect(frame, QSizeF(), picture.size());
        const QByteArray bytes = encodeCrop(picture, pixels);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(cropConfirm)->Unit(benchmark::kMillisecond);

void copyAndJpeg95(benchmark::State &state)
{
    const QImage &picture = twelveMegapixels();
    for (auto _ : state) {
        const QImage cropped = picture.copy(QRect(412, 308, 3000, 2250));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        cropped.save(&buffer, "JPEG", 95);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(copyAndJpeg95)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
