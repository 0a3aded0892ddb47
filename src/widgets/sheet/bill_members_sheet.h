#pragma once

#include "core/db/beans/bill_members.h"
#include "core/db/watched_query.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChooserGrid;
class EmptyView;
class QStackedWidget;

// The chooser behind a bill's member field: "不选择" and the members as
// avatars in 70-wide cells; a tap gives the whole amount to that member (to
// nobody for "不选择"). Unless `single` (transfers, batch edits),
// "多成员分摊" goes on to the split dialog on a copy of the split. Results
// go to `onResult` when given, else they close the surrounding dialog.
class BillMembersSheetView : public QWidget
{
    Q_OBJECT
public:
    BillMembersSheetView(std::optional<BillMembers> members, double amount, bool single, std::optional<QString> sBid,
                         std::function<void(BillMembers)> onResult = {}, QWidget *parent = nullptr);

    // What is offered: the listed members, then those of the split and the
    // cached active members of the same book, then the selected one, each
    // once, by `sort`. Archived members of the split stay offered.
    static QList<MemberBean> mergedChoiceMembers(const QList<MemberBean> &streamed, const BillMembers &members,
                                                 const std::optional<QString> &sBid, qint64 selectedMid);

    const BillMembers &members() const { return members_; }
    double total() const { return amount_; }
    qint64 selectedMid() const;
    bool hasStreamAnswered() const { return streamAnswered_; }
    // The cells: "不选择" first, then the offered members.
    const QList<MemberBean> &listed() const { return listed_; }
    // None while not shown.
    ChooserGrid *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }
    QWidget *multiButton() const { return multi_; }

    void tap(int index);
    QCoro::Task<> openMulti();

private:
    void onStreamMembers(const QList<MemberBean> &members);
    void rebuild();
    void deliver(const BillMembers &result);

    BillMembers members_;
    double amount_;
    bool single_;
    std::optional<QString> sBid_;
    std::function<void(BillMembers)> onResult_;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> stream_;
    bool streamAnswered_ = false;
    QList<MemberBean> streamed_;
    QList<MemberBean> listed_;
    QStackedWidget *pages_ = nullptr;
    QWidget *listPage_ = nullptr;
    ChooserGrid *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
    QWidget *multi_ = nullptr;
};

// The openers of member splits for the bill forms.
class BillMembersSheet
{
public:
    // A split of at most one member opens the single-member sheet titled
    // "选择成员"; one of two or more opens the split dialog straight away on a
    // copy carrying the amount (rounded to cents) as its total. Completes with
    // the new split, or none when closed or when it holds no member.
    static QCoro::Task<std::optional<BillMembers>> show(QWidget *context, std::optional<QString> sBid, bool single,
                                                        double amount,
                                                        std::optional<BillMembers> members = std::nullopt);
    // A view that shows a progress indicator and, once drawn, opens the
    // split dialog on a copy of `members`; when that closes while the view
    // still shows, `onResult` hears the split, or `onCancel` runs.
    static QWidget *multiOpener(BillMembers members, std::function<void()> onCancel,
                                std::function<void(BillMembers)> onResult, std::optional<QString> sBid);
};

// Makes the member rows of the forms open BillMembersSheet::show.
void installBillMembersSheetOpener();
