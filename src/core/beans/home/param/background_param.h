#pragma once

#include "core/beans/home/param/base_param.h"

#include <optional>

// A card's background picture: a web address, a "file:" reference into the
// local picture store, or empty for none.
class BackgroundParam : public TypedParam<QString>
{
public:
    using TypedParam::TypedParam;

    // The picture every card falls back to.
    static constexpr const char *kDefaultPicture = "assets/images/daily.jpg";

    QString toString() const override { return value_; }

    static bool isWebAddress(const QString &value);

    // A web address, or a "file:" picture that exists inside the store.
    bool imageAvailable() const;
    // The store's file of a "file:" value when it exists there.
    std::optional<QString> imageFile() const;
    // The web address or the local file to draw; none without a picture.
    std::optional<QString> image() const;
    // What to draw in any case: the picture, else the default picture.
    QString imageProvider() const;
};
