#pragma once

#include "features/functions/reimburse/reimburse_controller.h"
#include "widgets/swipe_action_cell.h"

#include <QWidget>

#include <functional>

class QLabel;
class ZyImage;

// One project as the reimbursement pages list it: logo (or the name on the
// project colour), name, and the figures of `style`: 0 the totals under
// the name and the surplus or loss at the right, 1 only what is still
// outstanding, as pending. A click, Enter or Space opens the project page.
class ReimburseGroupCard : public QWidget
{
    Q_OBJECT
public:
    ReimburseGroupCard(const ReimburseGroup &group, int style, QWidget *parent = nullptr);

    const ReimburseGroup &group() const { return group_; }
    // The line under the name; empty when none shows.
    static QString figuresText(const ReimburseGroup &group, int style);
    // The right side: the amount and its label; none when the balance is zero.
    struct Balance
    {
        QString amount;
        QString label;
        // 0 plain, 1 income, 2 payout.
        int tone = 0;
    };
    static std::optional<Balance> balanceOf(const ReimburseGroup &group, int style);

    // Taps do nothing while off (the manager page's edit mode).
    void setTapEnabled(bool enabled);
    // Replaces what a tap does; unset, the project page opens.
    std::function<void(const ReimburseGroup &)> onTap;
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ReimburseGroup group_;
    bool tapEnabled_ = true;
};

// The blue button behind a project row that archives the project (with
// `archive` false, brings it back), the record sound first with `sound`. It
// runs once the press is over, as the change rebuilds the rows.
SwipeCellAction reimburseArchiveAction(const ReimburseGroup &group, bool archive, bool sound);

// `card` as a row with `actions` behind it, named for assistive tools by the
// project; a tap opens the card.
SwipeActionCell *reimburseGroupCell(ReimburseGroupCard *card, QList<SwipeCellAction> actions,
                                    SwipeActionCell::Keys keys);

// The row folds away, so that it slides out of its list before the list is
// laid out again without it.
void slideReimburseRowOut(QWidget *row);
