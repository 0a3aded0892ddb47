#pragma once

#include "core/db/beans/bill_members.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ExpandableController;
class MyListTile;
class ZyGestureDetector;

// What the member chooser is asked: the shared book whose members it lists
// (none: the local members), whether only one member may be chosen (transfer
// bills), the bill's total and the split chosen so far.
struct BillMembersSheetRequest
{
    QWidget *context = nullptr;
    std::optional<QString> sBid;
    bool singleOnly = false;
    double total = 0;
    BillMembers members;
};

// Opens the member chooser and completes with the chosen split, or none when
// it was closed. The chooser sheets install it at start-up.
using BillMembersSheetOpener = std::function<QCoro::Task<std::optional<BillMembers>>(BillMembersSheetRequest)>;
void setBillMembersSheetOpener(BillMembersSheetOpener opener);

struct MemberTileOptions
{
    BillMembers members;
    // The bill's kind (BillKind): income amounts show in the income colour,
    // expenses negated in the expense colour.
    int income = 2;
    // Told the edited split; none when the user chose no member.
    std::function<void(std::optional<BillMembers>)> onChanged;
    // A split among several members opens into one line per member.
    bool expandable = false;
    // Handed to the member chooser.
    std::optional<QString> sBid;
    bool editable = false;
    // Opens and closes the member lines from outside; not owned.
    ExpandableController *controller = nullptr;
};

// The "成员" row of bill forms and details: the bill's members as overlapping
// avatars. Expandable with two or more members it is a header over one line
// per member (share and amount), opened and closed by a tap on the header;
// otherwise a plain list row. When editable it opens the member chooser and
// reports the new split; it keeps no split of its own.
class MemberTile : public QWidget
{
    Q_OBJECT
public:
    using Options = MemberTileOptions;

    explicit MemberTile(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // Shows new options; the owner calls it with the split it was told.
    void setOptions(Options options);

    // Asks the member chooser for a new split and reports it.
    QCoro::Task<> onEdit();

    // Whether the header and member lines show (else the plain row).
    bool isPanel() const;
    bool isExpanded() const;
    ExpandableController *controller() const;
    // The parts shown now; none for the parts the form lacks.
    MyListTile *listTile() const { return listTile_; }
    ZyGestureDetector *header() const { return header_; }
    ZyGestureDetector *editButton() const { return editButton_; }
    QWidget *memberLines() const { return lines_; }

    static constexpr double kAvatarSize = 28;
    static constexpr double kHeaderHeight = 50;

    // The bracketed share before a member's amount: "[ 33.33% ]  " by ratio,
    // "[ 1份 ]  " by portions, empty for splits by amount.
    static QString shareText(int calcType, double portion);
    // The member's amount as shown for a bill of kind `income` (an expense
    // negated), and its colour.
    static QString amountText(double amount, int income);
    static QColor amountColor(int income);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void followExpansion();

    Options options_;
    ExpandableController *ownController_;
    MyListTile *listTile_ = nullptr;
    ZyGestureDetector *header_ = nullptr;
    ZyGestureDetector *editButton_ = nullptr;
    QWidget *arrow_ = nullptr;
    QWidget *lines_ = nullptr;
    QWidget *content_ = nullptr;
};
