#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/functions/ledger_frame/archive_page.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QGridLayout;
class QAbstractButton;
class SubscriptionCardView;
class SubscriptionManagerController;
class SwipeActionCell;
class ZyIconButton;
namespace LedgerFrame {
class ManagerFrame;
}
struct SwipeCellAction;

// Where the subscription pages open what they do not build themselves: the
// editor of a new subscription and the detail sheet of one.
struct SubscriptionPageHooks
{
    static SubscriptionPageHooks &instance();
    std::function<void(QWidget *context)> openEditor;
    std::function<void(QWidget *context, const AssetBean &subscription)> openDetail;
};

// The sizes of the two views, from the width they get.
namespace SubscriptionLayout {
struct ListColumns
{
    int columns = 1;
    double width = 0;
};
// One card a row below 600; else max(1, (W + 8) / 328) columns 8 apart,
// one more while a card would be wider than 420.
ListColumns listColumns(double width);
struct GridTiles
{
    int perRow = 1;
    double width = 0;
    double height = 0;
};
// max(1, W / 120) tiles a row, max(106, w × 128 / 92) high.
GridTiles gridTiles(double width);
} // namespace SubscriptionLayout

// A subscription's status on its card: permanent, expired, or the day its
// paid time ends, red within 7 days.
namespace SubscriptionStatus {
// The reference day: the next renewal (after the stop date once stopped),
// else the end date; none for other kinds.
std::optional<QDateTime> referenceDate(const AssetBean &subscription, const QDateTime &now);
bool isExpired(const AssetBean &subscription, const QDateTime &now);
// Calendar days left; none without a reference day or once expired.
std::optional<int> daysLeft(const AssetBean &subscription, const QDateTime &now);
struct Text
{
    QString text;
    QColor color;
};
std::optional<Text> text(const AssetBean &subscription, const QDateTime &now);
// The grey of an expired icon (luminance weights 0.2126, 0.7152, 0.0722).
QImage greyed(const QImage &image);
} // namespace SubscriptionStatus

namespace SubscriptionCards {
// One subscription as a list card widget (icon, name, price, start and
// status), for the short lists: the archived page and the reorder sheet.
QWidget *card(const AssetBean &subscription, const QDateTime &now);
} // namespace SubscriptionCards

// The subscription ledger from More: the figures or the pie by category,
// category chips (Left and Right move), the cards or tiles, the link to the
// archived ones and the add button. The menu sets the view and the sort.
class SubscriptionManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriptionManagerPage(QWidget *parent = nullptr);
    ~SubscriptionManagerPage() override;

    SubscriptionManagerController &controller() const;
    QWidget *header() const { return header_; }
    QWidget *chips() const { return chips_; }
    QWidget *emptyView() const;
    QWidget *archivedLink() const;
    ZyIconButton *modeButton() const { return modeButton_; }
    // The painted cards (list) or tiles (grid); none for the empty view.
    SubscriptionCardView *cardView() const { return cardView_; }
    void openMenu();
    QCoro::Task<> openArchived();
    void rebuild();
    // A change of the rows alone: the header and chips are drawn again, and
    // of the cards or tiles only those whose row or status changed, as long
    // as the same subscriptions stay in the same places; else the page is
    // rebuilt.
    void refreshRows();
    // Counts the times the page showed the controller's rows (built or
    // refreshed), so a caller knows a change is on screen without searching
    // the widget tree.
    int shownRevision() const { return shownRevision_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void queueRefresh(bool whole);
    QWidget *buildHeader(const QDateTime &now);
    QString headerCurrency() const;
    // New figures into the shown header; false when it must be built anew.
    bool refreshHeaderFigures(const QDateTime &now);
    static QString expiringText(qsizetype count);
    QWidget *buildChips();
    SubscriptionCardView *buildCards(const QList<AssetBean> &rows, const QDateTime &now, double width);
    QList<SwipeCellAction> cardActions(const AssetBean &subscription);
    // Whether the shown cards were laid out for the page's width as it is.
    bool cardsFitWidth() const;
    double listWidth() const;

    // A second page (the More page builds one for a new width) replaces the
    // registered controller: this page then draws nothing.
    QPointer<SubscriptionManagerController> controller_;
    ZyIconButton *menuButton_ = nullptr;
    ZyIconButton *modeButton_ = nullptr;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *chips_ = nullptr;
    SubscriptionCardView *cardView_ = nullptr;
    // Whether the shown cards offer the reorder action (from two rows).
    bool shownOrderAction_ = false;
    int lastWidth_ = 0;
    bool refreshQueued_ = false;
    int shownRevision_ = 0;
    bool wholeQueued_ = false;
};

// The archived subscriptions: a swipe brings one back or deletes it.
class ArchivedSubscriptionPage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    explicit ArchivedSubscriptionPage(bool isDialog, QWidget *parent = nullptr);
    ~ArchivedSubscriptionPage() override;

    void rebuild();

private:
    QPointer<SubscriptionManagerController> controller_;
    bool ownsController_ = false;
};
