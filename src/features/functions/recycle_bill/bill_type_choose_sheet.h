#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace RecycleBill {

// The simple category chooser: a grid of a kind's top-level types, used to
// pick the parent of a new type.
class BillTypeChooseSheet
{
public:
    // Without a book, every live local top-level type of the kind; with one,
    // the book's top-level types, falling back to the local ones for a local
    // book that has none of the kind.
    static QList<BillTypeBean> listedTypes(qint64 income, std::optional<qint64> bid);
    // The chooser's body for the window `context`: title bar, then the grid
    // or the empty view, between 50 % and 70 % of the window height.
    static QWidget *buildView(QWidget *context, qint64 income, std::optional<qint64> bid);

    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, qint64 income,
                                                         std::optional<qint64> bid = std::nullopt);
};

} // namespace RecycleBill
