#pragma once

#include <QtGlobal>

#include <optional>

// One row of `bill_tag_rel`.
struct BillTagRelBean
{
    qint64 billId = 0;
    qint64 tagId = 0;
};

// One row of `bill_member_rel`.
struct BillMemberRel
{
    qint64 billId = 0;
    qint64 memberId = 0;
    std::optional<double> amount;
};
