#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The name lists the merchant and contact choosers show for now: "不选择"
// first (a group of id 0), then the names. None when dismissed.
class ContactChooseSheet
{
public:
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context, std::optional<qint64> current);
    static QList<CommonGroupBean> contacts();
};

class MerchantChooseSheet
{
public:
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context, std::optional<qint64> current);
};
