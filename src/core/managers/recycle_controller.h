#pragma once

#include "core/db/beans/installment_bean.h"

#include <optional>

// Generation of due recurring, installment and fixed-deposit bills.
class RecycleController
{
public:
    static RecycleController &instance();

    // A light plan for display: only the period bill ids, the period count and
    // the photo of the row are read; every other field keeps its default.
    // None when there is no such row.
    std::optional<InstallmentBean> snapshotInstallmentOf(qint64 insId) const;

private:
    RecycleController() = default;
};
