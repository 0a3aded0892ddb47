#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/watched_query.h"
#include "features/functions/deposit/deposit_figures.h"
#include "widgets/zy_gesture_detector.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

class ExpandableController;
class FixedDepositManagerController;
class MaskedAmountLabel;
class NumberAnimation;
class PullDownMenu;
class QLabel;
class QPainter;
class QRectF;
class QVBoxLayout;
class ZyIconButton;
class ZyImage;
template<class T> class WatchedQuery;

// One fixed deposit in a list: name, principal, chips, revenue, dates and
// days left; Enter, Space or a click open its detail page. The tile paints
// every line itself: a list holds a hundred tiles, and a tree of labels and
// layouts per tile made the page slow to open.
class DepositListTile : public ZyGestureDetector
{
    Q_OBJECT
public:
    DepositListTile(RecycleBillBean deposit, FixedDepositManagerController *controller, bool inGroup,
                    QWidget *parent = nullptr);
    ~DepositListTile() override;

    const RecycleBillBean &deposit() const { return deposit_; }
    QString principalText() const { return principalText_; }
    bool principalMasked() const { return principalMasked_; }
    // The revenue line of a finished deposit; hidden while it is zero.
    QString revenueText() const { return revenueText_; }
    bool revenueShown() const { return finished_ && std::abs(revenueValue_) >= 1e-10; }
    QColor revenueColor() const { return revenueColor_; }
    // The days left of a running deposit (empty for a finished one), red and
    // bold when due soon.
    QString daysLeftText() const { return daysText_; }
    QColor daysLeftColor() const;
    bool daysLeftBold() const { return urgent_; }
    // The texts of every line as shown, top to bottom.
    QStringList lineTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kUrgentDays = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Geometry;
    // The sizes of the tile's texts in its fonts, whatever the width.
    struct Measures
    {
        QMargins margin;
        int nameHeight = 0;
        int principalHeight = 0;
        int principalWidth = 0;
        QList<QSize> chipSizes;
        int revenueRowHeight = 0;
        int nextHeight = 0;
        int endRowHeight = 0;
        int expectedHeight = 0;
    };
    const Measures &measures() const;
    Geometry geometryFor(int width) const;
    void showAmounts();
    void showRevenue();
    void openDetail();
    void relayout();

    RecycleBillBean deposit_;
    QPointer<FixedDepositManagerController> controller_;
    bool inGroup_ = false;
    bool finished_ = false;
    std::optional<CashBean> cash_;
    QString iconKey_;
    QString name_;
    QList<DepositFigures::Chip> chips_;
    QString principalText_;
    bool principalMasked_ = false;
    bool hasExpected_ = false;
    QString expectedText_;
    QString revenueText_;
    QColor revenueColor_;
    QString settledText_;
    QString nextText_;
    QString endText_;
    QString daysText_;
    bool urgent_ = false;
    double revenueValue_ = 0.0;
    mutable std::shared_ptr<const Measures> measures_;
    mutable int cachedWidth_ = -1;
    mutable std::shared_ptr<const Geometry> cached_;
};

// The header card of the deposit pages: the total principal (hideable), and
// along the bottom the expected interest and the count due soon (list) or
// the accumulated revenue (completed deposits).
class DepositHeaderCard : public QWidget
{
    Q_OBJECT
public:
    DepositHeaderCard(FixedDepositManagerController *controller, bool completed, QWidget *parent = nullptr);
    ~DepositHeaderCard() override;

    void refresh();
    QWidget *toggle() const { return toggle_; }
    NumberAnimation *total() const { return total_; }
    MaskedAmountLabel *totalMask() const { return totalMask_; }
    QString bottomText() const;
    QString countText() const;
    QColor textColor() const;
    // Only web pictures over https and pictures of the local store are drawn.
    static bool isDrawableBackground(const std::optional<QString> &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildBottom();
    void followRevenue();

    QPointer<FixedDepositManagerController> controller_;
    bool completed_;
    ZyImage *background_ = nullptr;
    ZyGestureDetector *toggle_ = nullptr;
    QLabel *totalTitle_ = nullptr;
    QWidget *eyeSlot_ = nullptr;
    NumberAnimation *total_ = nullptr;
    MaskedAmountLabel *totalMask_ = nullptr;
    QWidget *bottom_ = nullptr;
    QLabel *count_ = nullptr;
    double revenue_ = 0.0;
    // The controller's shared query (it owns it) and this header's listener.
    QPointer<WatchedQueryBase> revenueQuery_;
    WatchedQueryBase::ListenerId revenueListener_ = 0;
};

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

// The page of the fixed deposits; it owns the list controller while open.
class FixedDepositManagerPage : public QWidget
{
    Q_OBJECT
public:
    FixedDepositManagerPage(qint64 bookId, int level, std::function<void()> onBack, QWidget *parent = nullptr);
    ~FixedDepositManagerPage() override;

    static constexpr const char *kExpandKey = "fixed_deposit_expand_states";

    FixedDepositManagerController *controller() const;
    DepositHeaderCard *header() const { return header_; }
    QWidget *listArea() const { return list_; }
    QWidget *completedLink() const { return completedLink_; }
    ZyIconButton *menuButton() const { return menuButton_; }
    const CollapsedGroups &collapsed() const { return collapsed_; }
    PullDownMenu *openMenu();
    QCoro::Task<> addDeposit();
    QCoro::Task<> openCompleted();
    void rebuild();

private:
    // `header`: the change is one the header does not follow itself.
    void queueRebuild(bool header);
    void rebuildList();
    QWidget *bookFilter();

    // A second page of this kind replaces the registered controller: this
    // page then stops drawing instead of reading a destroyed one.
    QPointer<FixedDepositManagerController> controller_;
    int level_;
    CollapsedGroups collapsed_;
    QHash<qint64, ExpandableController *> expanders_;
    DepositHeaderCard *header_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *list_ = nullptr;
    QWidget *completedLink_ = nullptr;
    QWidget *filterSlot_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    bool rebuildQueued_ = false;
    bool headerStale_ = false;
};

// The finished deposits, on the list page's controller.
class CompletedDepositsPage : public QWidget
{
    Q_OBJECT
public:
    CompletedDepositsPage(int level, bool isDialog, std::function<void()> onBack, QWidget *parent = nullptr);
    ~CompletedDepositsPage() override;

    static constexpr const char *kExpandKey = "fixed_deposit_completed_expand_states";

    DepositHeaderCard *header() const { return header_; }
    QWidget *listArea() const { return list_; }
    ZyIconButton *menuButton() const { return menuButton_; }
    PullDownMenu *openMenu();
    void rebuild();

private:
    QPointer<FixedDepositManagerController> controller_;
    CollapsedGroups collapsed_;
    QHash<qint64, ExpandableController *> expanders_;
    DepositHeaderCard *header_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *list_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    bool rebuildQueued_ = false;
};

namespace DepositPages {
// Opens the detail page of a deposit beside `context`.
void openDetail(QWidget *context, const RecycleBillBean &deposit);
// The header's default background: the foreground fill with four circles.
void paintDefaultBackground(QPainter &painter, const QRectF &rect, const QColor &fill);
// Installs the More entry and the accounts tab's block.
void install();
} // namespace DepositPages
