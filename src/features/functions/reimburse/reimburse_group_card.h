#pragma once

#include "features/functions/reimburse/reimburse_controller.h"
#include "widgets/swipe_action_cell.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// What a project row shows, painted without a widget per part: the logo (or
// the name's first letter on the project colour), the name over the figures
// of `style` and the balance at the right. The parts lie as a row laid out
// by Qt's box layouts would hold them as labels: 12 points in at the sides
// and 10 at the top and bottom, the logo 36 square, 10 between the columns,
// the name 2 over the figures, the amount over its label.
class ReimburseGroupFace
{
public:
    // The figures of `style`: 0 the totals under the name and the surplus
    // or loss at the right, 1 only what is still outstanding, as pending.
    static ReimburseGroupFace of(const ReimburseGroup &group, int style);

    // The line under the name; empty when none shows.
    static QString figuresText(const ReimburseGroup &group, int style);
    // The right side: the amount and its label; none when the balance is zero.
    struct Balance
    {
        QString amount;
        QString label;
        // 0 plain, 1 income, 2 payout.
        int tone = 0;
        bool operator==(const Balance &) const = default;
    };
    static std::optional<Balance> balanceOf(const ReimburseGroup &group, int style);

    const QString &name() const { return name_; }
    const QString &figures() const { return figures_; }
    const std::optional<Balance> &balance() const { return balance_; }
    // The name, the figures and the balance as one line, for assistive tools.
    QString description() const;

    // The row's natural and least size in `base` (the font of the place it
    // shows at).
    QSize sizeHint(const QFont &base) const;
    QSize minimumSize(const QFont &base) const;
    // Paints the row into `card` for the font, colours and appearance of
    // `place`.
    void paint(QPainter &painter, const QRect &card, const QWidget *place) const;

    bool operator==(const ReimburseGroupFace &) const = default;

private:
    struct Places;
    Places placesIn(const QRect &card, const QFont &base) const;

    qint64 colorId_ = 0;
    std::optional<QString> icon_;
    QString name_;
    QString figures_;
    std::optional<Balance> balance_;
};

// One project as the reimbursement pages list it (see ReimburseGroupFace).
// A click, Enter or Space opens the project page.
class ReimburseGroupCard : public QWidget
{
    Q_OBJECT
public:
    ReimburseGroupCard(const ReimburseGroup &group, int style, QWidget *parent = nullptr);

    const ReimburseGroup &group() const { return group_; }
    const ReimburseGroupFace &face() const { return face_; }
    using Balance = ReimburseGroupFace::Balance;
    static QString figuresText(const ReimburseGroup &group, int style)
    {
        return ReimburseGroupFace::figuresText(group, style);
    }
    static std::optional<Balance> balanceOf(const ReimburseGroup &group, int style)
    {
        return ReimburseGroupFace::balanceOf(group, style);
    }

    // Taps do nothing while off (the manager page's edit mode).
    void setTapEnabled(bool enabled);
    // Replaces what a tap does; unset, the project page opens.
    std::function<void(const ReimburseGroup &)> onTap;
    void activate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ReimburseGroup group_;
    ReimburseGroupFace face_;
    bool tapEnabled_ = true;
};

// Opens the page of `group` from `context`.
void openReimburseGroup(QWidget *context, const ReimburseGroup &group);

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
