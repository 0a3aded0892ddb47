#pragma once

#include "widgets/swipe_action_cell.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace LedgerFrame {

struct ArchivePageOptions
{
    // Already translated.
    QString title;
    // How the page leaves the way it was opened; without one it leaves its
    // dialog or its route.
    std::function<void()> close;
    QString backName;
    // The tip over the rows (already translated), dismissed for good under
    // `tipKey`; none: no tip.
    QString tip;
    QString tipKey;
    // The tip shows only while there are rows.
    bool tipWithRowsOnly = false;
    // Around the scrolling column, and between the tip and the list.
    QMargins margins;
    int spacing = 8;
    // Around the rows and between them.
    QMargins listMargins;
    int listSpacing = 8;
    // The body is as tall as its rows, so that a dialog fits around it.
    bool fitted = false;
    // The empty state stands in the middle of the page; else at the top of
    // the list.
    bool centreEmpty = false;
    // A centred empty state's share of the free room below it, against one
    // share above.
    int roomBelowEmpty = 2;
    // The page stands in the scaffold its ledger's manager page uses (a
    // dialog, or a route's bar with `barTitle` in the middle and `actions` at
    // its end), its rows over the scaffold's surface; else under the plain
    // page bar with `title`.
    bool inScaffold = false;
    std::optional<bool> isDialog;
    QWidget *barTitle = nullptr;
    QList<QWidget *> actions;
    // The tip stays above the rows while they scroll.
    bool tipPinned = false;
    // The empty state, built when the list becomes empty.
    std::function<QWidget *()> makeEmpty;
    // The empty state takes all the room of the page below the tip.
    bool fillWithEmpty = false;
    // Rows standing together (one after another with the same `group`)
    // stand in the block this makes of their cells; none: each row alone.
    std::function<QWidget *(const QString &group, const QList<SwipeActionCell *> &cells)> groupBlock;
    // In the scaffold, the ledger's own body in place of the rows: for
    // records shown in a view that scrolls and empties itself (a grid under
    // its group tabs). The page takes it; `showRows` is not used then.
    QWidget *body = nullptr;
};

// One archived record's row: its card, the actions behind it (restore and
// delete), what a tap opens, the names it is found and read out by.
struct ArchiveRow
{
    QWidget *content = nullptr;
    QList<SwipeCellAction> actions;
    std::function<void()> open;
    SwipeActionCell::Keys keys;
    QString name;
    QString spoken;
    // See ArchivePageOptions::groupBlock.
    QString group;
};

// The page of a ledger's archived records: the title bar with its back
// button (Escape too), a tip, the rows with their swipe actions and the
// empty state in their place. The ledger says what its records are, shows
// them again after each change and does what their actions ask.
class ArchivePage : public QWidget
{
    Q_OBJECT
public:
    explicit ArchivePage(ArchivePageOptions options, QWidget *parent = nullptr);
    ~ArchivePage() override;

    // The rows shown from now on, in this order; none: the empty state.
    void showRows(QList<ArchiveRow> rows);
    QList<SwipeActionCell *> cells() const { return cells_; }
    QWidget *emptyView() const { return empty_; }
    // Around the scrolling column from now on.
    void setMargins(const QMargins &margins);
    void leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTip(bool shown);

    ArchivePageOptions options_;
    QVBoxLayout *tipColumn_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    QPointer<QWidget> tip_;
    QWidget *empty_ = nullptr;
    QList<SwipeActionCell *> cells_;
};

} // namespace LedgerFrame
