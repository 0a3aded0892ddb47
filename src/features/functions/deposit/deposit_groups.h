#pragma once

#include "core/db/beans/recycle_bill_bean.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class DepositListTile;
class ExpandableController;
class QLabel;
class ZyGestureDetector;

// Tiles in rows: one per row below 900 wide, else as many as fit at most
// 460 wide each, 10 apart.
class DepositTileFlow : public QWidget
{
    Q_OBJECT
public:
    explicit DepositTileFlow(QList<QWidget *> tiles, QWidget *parent = nullptr);

    static constexpr int kFlowWidth = 900;
    static constexpr int kMaxTileWidth = 460;
    static int columnsFor(int width);
    int columns() const { return columnsFor(width()); }
    const QList<QWidget *> &tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply) const;

    QList<QWidget *> tiles_;
};

// One account's deposits under its name and total; the header toggles them.
class DepositGroupCard : public QWidget
{
    Q_OBJECT
public:
    DepositGroupCard(qint64 cid, const QList<RecycleBillBean> &deposits, double total,
                     FixedDepositManagerController *controller, ExpandableController *expand,
                     QWidget *parent = nullptr);

    ZyGestureDetector *header() const { return header_; }
    QList<DepositListTile *> tiles() const;
    QString titleText() const;

private:
    ZyGestureDetector *header_ = nullptr;
    QLabel *title_ = nullptr;
};

// The collapsed account groups of a page, kept under a key of the device
// store as a list of integers.
class CollapsedGroups
{
public:
    explicit CollapsedGroups(QString key);
    const QSet<qint64> &ids() const { return ids_; }
    bool contains(qint64 cid) const { return ids_.contains(cid); }
    void setCollapsed(qint64 cid, bool collapsed);

private:
    QString key_;
    QSet<qint64> ids_;
};

// The deposits of `groups` as account groups, 8 apart. Each group's expand
// controller is made once per page (`owner`) and kept in `expanders`; a
// toggle stores the group in `collapsed` and runs `rebuild`.
QWidget *depositGroupList(const DepositGroups &groups, const std::function<double(qint64)> &total,
                          FixedDepositManagerController *controller, QHash<qint64, ExpandableController *> &expanders,
                          CollapsedGroups &collapsed, QWidget *owner, const std::function<void()> &rebuild);
