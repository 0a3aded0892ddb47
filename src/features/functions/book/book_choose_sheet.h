#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/choose_type.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace BookFeature {

// The book feature's chooser (theme application and the book pages): the
// books of a kind in the chooser grid, at least 200 high, in a dialog 400
// wide titled "选择账本". Completes with the tapped book; none when closed.
class BookChooseSheet
{
public:
    static constexpr double kMinHeight = 200;

    static QCoro::Task<std::optional<BillBookBean>> show(QWidget *context, ChooseType chooseType,
                                                         std::optional<BillBookBean> curr);
};

} // namespace BookFeature
