#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_bean.h"
#include "core/db/beans/bill_book_bean.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Composes a theme from what is in use now (the settings, one book's cover,
// tint and home layout, a choice of bill types) and publishes it for review
// or keeps it in the local theme list.
class ThemeShareEditController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShareTypeIdLength = 8;

    explicit ThemeShareEditController(bool share = true, QObject *parent = nullptr);

    const bool share;
    Observable<qint64> bookId {1};
    Observable<QSet<qint64>> selectedTypeIds;

    BillBookBean book() const;
    // Built anew on every read.
    nlohmann::ordered_json settings() const;
    QList<HomeCardBean> layout() const;
    bool hasCalendarSetting() const;
    QList<ThemeShareBillType> toShareTypes() const;

    QCoro::Task<bool> shareAll(QList<QByteArray> pictures, std::optional<QString> title);
    QCoro::Task<bool> shareTypes();

    // What the sharing reaches outside; the defaults are the real uploads,
    // deletions and the tip dialog, tests put their own in.
    std::function<QCoro::Task<QString>(QByteArray bytes, QString tag, QString imageType)> uploader;
    std::function<QCoro::Task<>(QStringList)> imageDeleter;
};
