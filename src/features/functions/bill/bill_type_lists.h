#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The lists the bill-type pages show, worked out from a list of all types
// (the type stream's rows, `count` ascending): the manager's two sides and
// its batch selection, the disabled-types groups and the system sections.
namespace BillTypeLists {

inline constexpr qint64 kFirstSystemTid = 495;
inline constexpr qint64 kLastSystemTid = 512;

bool isSystem(const BillTypeBean &type);
// No parent: fatherTid unset, below 1, or the type's own tid.
bool isTop(const BillTypeBean &type);

// Stable sort by `count`, unset as 0.
QList<BillTypeBean> byCount(QList<BillTypeBean> types);
// The rows the manager lists: every type of no shared book.
QList<BillTypeBean> localTypes(const QList<BillTypeBean> &types);
// The enabled top types of a side (2 expense, 1 income), by `count`.
QList<BillTypeBean> topTypesOfSide(const QList<BillTypeBean> &types, qint64 side);
// The enabled sub types of `father`, in list order.
QList<BillTypeBean> subTypesOf(const QList<BillTypeBean> &types, qint64 father);
// The disabled types of a side, system types left out.
QList<BillTypeBean> disabledTypesOfSide(const QList<BillTypeBean> &types, qint64 side);
// What the batch mode may select: every enabled type of the side.
QList<BillTypeBean> multiTypes(const QList<BillTypeBean> &types, qint64 side);

// `list` with the entry at `from` moved to `to` (past the end: last) and
// every `count` rewritten as its new index.
QList<BillTypeBean> reordered(QList<BillTypeBean> list, int from, int to);

// The batch selection of the manager page.
struct Selection
{
    QSet<qint64> tids;

    bool contains(qint64 tid) const { return tids.contains(tid); }
    void toggle(qint64 tid);
    // Ticked when the top type and all of its enabled sub types are selected.
    bool groupTicked(const BillTypeBean &top, const QList<BillTypeBean> &subs) const;
    void toggleGroup(const BillTypeBean &top, const QList<BillTypeBean> &subs);
    bool allSelected(const QList<BillTypeBean> &multi) const;
    void toggleAll(const QList<BillTypeBean> &multi);
    // The ids in the order of `multi`, then any others by value.
    QList<qint64> ordered(const QList<BillTypeBean> &multi) const;
};

// The entries of the batch mode's "更多" sheet, by their source texts.
QStringList moreEntries(const Selection &selection, const std::function<BillTypeBean(qint64)> &typeOfTid);

// One group of the disabled-types page: the head and the sub types below it.
struct DisabledSubType
{
    BillTypeBean type;
    bool disabled = false;
};
struct DisabledTypeGroup
{
    BillTypeBean head;
    bool headDisabled = false;
    QList<DisabledSubType> subTypes;
};
// `cached` finds a type the page's list lacks (the manager's cache).
QList<DisabledTypeGroup> disabledGroups(const QList<BillTypeBean> &types, qint64 kind,
                                        const std::function<std::optional<BillTypeBean>(qint64)> &cached);

// The system types by section: expense, income, other; list order.
struct SystemSections
{
    QList<BillTypeBean> payoutTypes;
    QList<BillTypeBean> incomeTypes;
    QList<BillTypeBean> otherTypes;
};
SystemSections systemSections(const QList<BillTypeBean> &types);

} // namespace BillTypeLists
