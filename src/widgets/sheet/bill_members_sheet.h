#pragma once

#include "core/db/beans/bill_members.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChooserGrid;
class EmptyView;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZySlidingControl;

// The single-member sheet: "不选择" and the members as avatars in 70-wide
// cells; a tap closes its dialog with the whole amount on that member.
// Unless `single` (transfers), "多成员分摊" opens the multi-member editor on
// a copy of the split and closes with what it returns.
class BillMembersSheetView : public QWidget
{
    Q_OBJECT
public:
    BillMembersSheetView(BillMembers members, double total, bool single, std::optional<QString> sBid,
                         QWidget *parent = nullptr);

    const QList<MemberBean> &listed() const { return listed_; }
    ChooserGrid *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }
    // None for transfers.
    QWidget *multiButton() const { return multi_; }
    QWidget *managerButton() const { return manager_; }
    double total() const { return total_; }

    void tap(int index);
    QCoro::Task<> openMulti();

private:
    BillMembers members_;
    double total_;
    bool single_;
    std::optional<QString> sBid_;
    QList<MemberBean> listed_;
    ChooserGrid *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
    QWidget *multi_ = nullptr;
    QWidget *manager_ = nullptr;
};

// The multi-member editor: the split by fixed amounts, portions or
// percentages over the members ticked in it. Its confirm closes with the
// edited split; "取消成员分摊" with one member of id 0, by portions, total 0.
class MultiMembersChoose : public QWidget
{
    Q_OBJECT
public:
    MultiMembersChoose(BillMembers members, std::optional<QString> sBid, QWidget *parent = nullptr);

    const BillMembers &members() const { return members_; }
    const QList<MemberBean> &listed() const { return listed_; }
    ZySlidingControl *tabs() const { return tabs_; }
    QWidget *confirmButton() const { return confirm_; }
    QWidget *cancelSharingButton() const { return cancelSharing_; }

    // The tabs in order: fixed amounts (2), portions (1), percentages (3).
    static QList<int> tabOrder() { return {2, 1, 3}; }
    void setCalcType(int calcType);
    void setTicked(qint64 mid, bool ticked);
    // What the member typed in its field: an amount, a number of portions
    // or a percentage by the calculation type; fixes the member.
    void setValue(qint64 mid, double value);
    void confirm();
    void cancelSharing();
    // The field of a ticked member; none for the others.
    QLineEdit *fieldOf(qint64 mid) const;

    // Opens the editor in a dialog 400 wide titled "多成员分摊", with a
    // member-manager button for local members.
    static QCoro::Task<std::optional<BillMembers>> show(QWidget *context, BillMembers members,
                                                        std::optional<QString> sBid);

private:
    void rebuildRows();
    void refreshValues();
    QString valueText(const BillMember &member) const;

    BillMembers members_;
    std::optional<QString> sBid_;
    QList<MemberBean> listed_;
    ZySlidingControl *tabs_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QLabel *summary_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *cancelSharing_ = nullptr;
};

// The openers of member splits for the bill forms.
class BillMembersSheet
{
public:
    // A split of at most one member opens the single-member sheet; one of
    // two or more opens the editor straight away on a copy carrying the
    // amount (rounded to cents) as its total. Completes with the new split,
    // or none when closed or when it holds no member.
    static QCoro::Task<std::optional<BillMembers>> show(QWidget *context, std::optional<QString> sBid, bool single,
                                                        double amount,
                                                        std::optional<BillMembers> members = std::nullopt);
    // A view that shows a progress indicator and, once drawn, opens the
    // editor on a copy of `members`; when that closes while the view still
    // shows, `onResult` hears the split, or `onCancel` runs.
    static QWidget *multiOpener(BillMembers members, std::function<void()> onCancel,
                                std::function<void(BillMembers)> onResult, std::optional<QString> sBid);
};

// Makes the member rows of the forms open BillMembersSheet::show.
void installBillMembersSheetOpener();
