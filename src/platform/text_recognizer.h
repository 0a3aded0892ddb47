#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

// Text recognition of a picture (a payment screenshot, a receipt): its lines
// top to bottom, trimmed, without empty ones.
class TextRecognizer : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("text_recognizer"); }

    // The recognised lines of the picture at `imagePath`; empty when the
    // picture holds no text. Raises an AppException when the picture cannot
    // be read or recognition fails or runs out of time.
    virtual QCoro::Task<QStringList> recognizeText(QString imagePath) = 0;
};

// Over libtesseract with the simplified Chinese and English models, on a
// worker thread. Pictures are bounded before they are decoded: Qt's
// allocation limit, at most 50 megapixels, and scaled down to 4,000 points
// on the longer side.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    static constexpr qint64 kMaxPixels = 50'000'000;
    static constexpr int kMaxSide = 4000;
    static constexpr std::chrono::milliseconds kDeadline {30000};

    // A machine under load (the sanitizer builds of the tests) may need more
    // than the users' deadline for the same picture.
    explicit TesseractTextRecognizer(std::chrono::milliseconds deadline = kDeadline)
        : deadline_(deadline)
    {
    }

    bool isAvailable() const override;
    QCoro::Task<QStringList> recognizeText(QString imagePath) override;

    // The recognition's lines as callers get them: trimmed, empty ones left
    // out, and the spaces the recogniser puts between Han characters taken
    // out again.
    static QStringList cleanLines(const QStringList &lines);

private:
    std::chrono::milliseconds deadline_;
};
