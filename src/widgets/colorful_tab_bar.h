#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// The selected tab of a row of tabs and where the selection stands while it
// moves: `position` runs continuously from 0 to count - 1 (whole at rest,
// fractional while a page is dragged or a move animates). A move started
// by animateTo is a change in progress until it settles; a drag sets the
// position directly.
class TabController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;

    explicit TabController(int count, int initialIndex = 0, QObject *parent = nullptr);

    int count() const { return count_; }
    int index() const { return index_; }
    int previousIndex() const { return previousIndex_; }
    double position() const { return position_; }
    bool indexIsChanging() const { return changing_; }

    // Moves to `index` with the animation; an index out of range is ignored.
    void animateTo(int index);
    // Selects at once, without animation.
    void setIndex(int index);
    // Follows a drag of the pages: the position moves and the index becomes
    // the tab nearest to it.
    void setDragPosition(double position);

Q_SIGNALS:
    // The index changed (or the controller notified).
    void indexChanged();
    // The position moved.
    void positionChanged();

private:
    void setPosition(double position);

    int count_;
    int index_;
    int previousIndex_;
    double position_;
    bool changing_ = false;
    QVariantAnimation *animation_ = nullptr;
};

// One tab of a ColorfulTabBar. A colour left invalid follows the
// appearance: the unselected surface is the page's button background, the
// unselected text the secondary text colour, and the selected text black
// or white, whichever reads on the selected colour.
struct TabItem
{
    QString text;
    QColor selectedColor;
    QColor unselectedColor;
    QColor selectedTextColor;
    QColor unselectedTextColor;
    int selectedWeight = 600;
    int unselectedWeight = 400;
};

// A row of coloured tabs with curved top corners over a thin line: the
// selected tab is taller and in its own colour, the line takes that colour.
// While the selection moves the tabs concerned blend from one look into the
// other and the line's colour blends between theirs. The strip scrolls
// sideways when it is wider than the bar and keeps the selected tab centred.
// A click on a tab, or Left and Right with the focus on the bar, move the
// controller there.
class ColorfulTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTopSpace = 8;
    static constexpr int kSelectedHeight = 36;
    static constexpr int kUnselectedHeight = 32;
    static constexpr int kStripHeight = 36;
    static constexpr int kGap = 2;
    static constexpr int kPadding = 16;
    static constexpr int kRadius = 8;
    static constexpr int kLineHeight = 1;
    static constexpr int kContentHeight = kTopSpace + kStripHeight + kLineHeight;
    static constexpr int kScrollMs = 200;

    ColorfulTabBar(TabController *controller, QList<TabItem> tabs, QWidget *parent = nullptr);

    void setTabs(QList<TabItem> tabs);
    void setController(TabController *controller);
    TabController *controller() const { return controller_; }
    const QList<TabItem> &tabs() const { return tabs_; }

    // How each tab looks now: whether it is treated as selected and how far
    // (0..1) it has blended into the opposite look.
    struct TabLook
    {
        bool selected = false;
        double t = 0;
    };
    QList<TabLook> tabLooks() const;
    static QList<TabLook> tabLooks(int count, int currentIndex, int controllerIndex, int previousIndex,
                                   double position, bool changing);
    // The line's colour at `position` with `index` selected.
    static QColor lineColor(const QList<TabItem> &tabs, int index, double position);
    // The scroll offset that centres tab `index`, given the tabs' left edges
    // and the strip's width (`offsets` has one more entry than there are
    // tabs), limited to 0..maxScroll.
    static double centeredOffset(const QList<double> &offsets, int index, double visibleWidth, double maxScroll,
                                 bool rightToLeft = false, double stripWidth = 0);
    // The offset that makes the strip follow a drag at `position` with
    // `index` selected.
    static double followOffset(const QList<double> &offsets, int index, double position, double visibleWidth,
                               double maxScroll);
    static QColor blend(const QColor &a, const QColor &b, double t);
    // The WCAG contrast ratio (1..21) of `text` painted on `surface`, the
    // text's transparency laid over the surface first.
    static double contrastRatio(const QColor &text, const QColor &surface);
    // The text on `surface`: `preferred`, unless it falls below a contrast
    // of kMinContrast there and `other` reads better. Mid-swipe the tab's
    // text is one of its two colours, never a blend fading into the mix.
    static QColor readableText(const QColor &surface, const QColor &preferred, const QColor &other);
    static constexpr double kMinContrast = 3.0;
    // The tab's colours with the appearance's filled in for invalid ones.
    TabItem resolvedTab(int index) const;

    // After each layout: the left edge of every tab, then the strip's width.
    const QList<double> &tabOffsets() const { return tabOffsets_; }
    double scrollOffset() const { return scrollOffset_; }
    int currentIndex() const { return currentIndex_; }
    // The tab's surface in widget coordinates (with the scroll applied).
    QRectF tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    double maxScroll() const;
    void setScrollOffset(double offset);
    void onIndexChanged();
    void onPositionChanged();
    void scrollToSelectedTab();
    QFont tabFont(int weight) const;

    TabController *controller_ = nullptr;
    QList<TabItem> tabs_;
    int currentIndex_ = 0;
    QList<double> tabOffsets_;
    QList<double> tabWidths_;
    double scrollOffset_ = 0;
    QVariantAnimation *scrollAnimation_ = nullptr;
};
