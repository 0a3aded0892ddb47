#pragma once

#include "core/beans/home/param/base_param.h"
#include "core/db/beans/target_day_bean.h"

struct BillTypeBean;
struct CashBean;
struct MemberBean;

// A bill type: its id in decimal, or a shared type id.
class BillTypeParam : public TypedParam<QString>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return value_; }
    QString displayName() const override;
    // Never none: an id without a type gives the placeholder type.
    BillTypeBean type() const;
    // The id of that type; 0 when it has none.
    qint64 tid() const;
};

// An account: its id in decimal, a shared account id, or empty for the net
// assets.
class CashParam : public TypedParam<QString>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return value_; }
    QString displayName() const override;
    // Never none: a missing account gives the net-assets entry.
    CashBean cash() const;
    // The entry that stands for every account together: id 0, "净资产".
    static CashBean netAssets();
};

// A member: its id in decimal, or a shared member id.
class MemberParam : public TypedParam<QString>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return value_; }
    QString displayName() const override;
    // Never none: a missing member gives an unsaved member named "???".
    MemberBean member() const;
};

// A whole target day, kept inside the card for shared books.
class ShareTargetDayParam : public TypedParam<TargetDayBean>
{
public:
    using TypedParam::TypedParam;
    // The JSON text of the day's share form; empty when it cannot be encoded.
    QString toString() const override;
    QString displayName() const override { return value_.name; }
    bool equals(const BaseParam &other) const override;
};
