#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillListView;
class QLabel;
class ZyCupertinoSwitch;

// How bill rows look in every list: the row style, full category names, the
// category icon size, weekdays and account icons, tried on ten demo bills.
// The options are stored only on save, and only when one changed.
class BillCardStyleSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BillCardStyleSheet(QWidget *parent = nullptr);

    struct Options
    {
        int style = 0;
        bool showFullTypename = true;
        int iconSize = 24;
        bool billWeek = false;
        bool showCashIcon = true;

        bool operator==(const Options &) const = default;
    };
    const Options &editing() const { return editing_; }
    const QList<BillBean> &demos() const { return demos_; }
    BillListView *preview() const { return preview_; }

    void setStyle(int style);
    void setShowFullTypename(bool on);
    void setBillWeek(bool on);
    void setShowCashIcon(bool on);
    QCoro::Task<> chooseStyle();
    QCoro::Task<> chooseIconSize();
    // Writes what changed and closes; closes without a write when nothing did.
    QCoro::Task<> onSave();

    // The icon size an entered value gives: whole points from 14 to 48;
    // none (refused) outside that range.
    static std::optional<int> iconSizeFrom(double value);
    // Ten demo bills, the same every time for the same types and `now`:
    // bill i draws from a generator seeded with i. Newest first.
    static QList<BillBean> createDemos(const QList<BillTypeBean> &types, const QDateTime &now);
    // The style picker: the chosen index, none when dismissed.
    static QCoro::Task<std::optional<int>> showStylePicker(QWidget *context, int current);

    static QCoro::Task<> show(QWidget *context);

private:
    void refresh();
    Options stored() const;

    Options editing_;
    QList<BillBean> demos_;
    QLabel *styleText_ = nullptr;
    QLabel *iconSizeText_ = nullptr;
    ZyCupertinoSwitch *fullName_ = nullptr;
    ZyCupertinoSwitch *week_ = nullptr;
    ZyCupertinoSwitch *cashIcon_ = nullptr;
    BillListView *preview_ = nullptr;
};
