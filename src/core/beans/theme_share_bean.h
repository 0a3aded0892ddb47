#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One bill type inside a shared theme; ids are meaningful only inside it.
struct ThemeShareBillType
{
    QString name;
    // The icon is the first character of the name.
    bool useWord = true;
    std::optional<QString> icon;
    QString id;
    // The parent's id; empty for a top-level type.
    QString pid;
    qint64 income = 2;

    // A new, unsaved bill type with this one's name, icon and kind, for the
    // ordinary bill-type icon view to draw.
    BillTypeBean toBillType() const;
};

// A theme from the theme market or one the user shared.
struct ThemeShareBean
{
    // Review status codes; any other code is shown as taken off the market.
    static constexpr qint64 kUnderReview = 0;
    static constexpr qint64 kPublished = 1;
    static constexpr qint64 kRefused = 2;
    static constexpr qint64 kTakenOff = 3;

    qint64 id = 0;
    std::optional<QList<QString>> previewImages;
    std::optional<QString> mainImage;
    std::optional<QString> title;
    qint64 status = kUnderReview;
    qint64 likeCount = 0;
    bool isLiked = false;
    bool onlyBillTypes = false;
    bool hasBillTypes = false;
    std::optional<QList<ThemeShareBillType>> billTypes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    // The reviewer's reason for a refusal or a removal.
    std::optional<QString> reason;
};
