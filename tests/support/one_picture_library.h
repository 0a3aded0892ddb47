#pragma once

#include "platform/photo_library.h"

#include <QString>
#include <QStringList>

#include <optional>

// An album that answers one file, as a user picking it would.
class OnePictureLibrary : public PhotoLibrary
{
public:
    explicit OnePictureLibrary(QString path)
        : path_(std::move(path))
    {
    }
    bool isAvailable() const override { return true; }
    bool hasCamera() const override { return false; }
    // Answered through a local copy: a member handed to co_return is moved
    // out, and the next pick would answer nothing.
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        const QString answer = path_;
        co_return answer;
    }
    QCoro::Task<std::optional<QStringList>> pickImages(int) override
    {
        const QStringList answer {path_};
        co_return answer;
    }
    std::optional<QString> saveImage(const QByteArray &, const QString &) override { return std::nullopt; }

private:
    QString path_;
};
