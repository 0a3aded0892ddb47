#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class AnalyseFilterAnchor;
class BillAnalyseChartController;
class QHBoxLayout;
class QVBoxLayout;
class ResponsiveLayoutScope;
class ZyArrowPopupTrigger;
struct BillQueryFilter;
enum class AnalyseDateUnit;

// The charts page: the unit header (the unit and steps back and forth), the
// filter bar and, beside a side menu of six blocks, the content of the
// chosen block. The content is built anew on every change of period, unit,
// filter or block, which closes the pages opened inside it.
class BillAnalyseChartPage : public QWidget
{
    Q_OBJECT
public:
    explicit BillAnalyseChartPage(QWidget *parent = nullptr);
    ~BillAnalyseChartPage() override;

    BillAnalyseChartController *controller() const { return controller_; }
    static int sideMenuWidth(int windowWidth);
    // That width, or more for titles that would not fit it.
    int shownSideMenuWidth() const;
    // The keys of the filter popups that are open now.
    const QSet<QString> &openPopups() const { return openPopups_; }
    ZyArrowPopupTrigger *trigger(const QString &key) const;
    QWidget *unitHeader() const { return header_; }
    QWidget *contentArea() const { return content_; }
    // The scrolling page of blocks inside the content's stack.
    QWidget *rootPage() const { return rootPage_; }
    QString contentKey() const { return contentKey_; }
    // The date anchor's text: first and last day of the range.
    QString dateAnchorText() const;
    // Applies a quick range ("上月", "当月", "下月", "去年", "今年") of `today`.
    void applyQuickRange(const QString &label, const QDate &today);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildHeader();
    void rebuildFilterBar();
    void rebuildSideMenu();
    void rebuildContent();
    void applyCopy(const BillQueryFilter &filter);
    ZyArrowPopupTrigger *makeTrigger(const QString &key, std::function<QWidget *(std::function<void()> dismiss)> popup);
    AnalyseFilterAnchor *buildAnchor(const QString &key, std::function<void()> toggle) const;
    QWidget *buildChooserPopup(const QString &key, std::function<void()> dismiss);
    QWidget *buildDatePopup(std::function<void()> dismiss);
    QWidget *buildBookPopup(std::function<void()> dismiss);
    QWidget *buildBudgetPopup(std::function<void()> dismiss);
    QWidget *buildRootPage(int block);
    bool takeOverRootPage(int block);
    BillQueryFilter blockFilter() const;
    AnalyseDateUnit blockUnit() const;

    BillAnalyseChartController *controller_ = nullptr;
    QSet<QString> openPopups_;
    QHash<QString, QPointer<ZyArrowPopupTrigger>> triggers_;
    QVBoxLayout *layout_;
    QWidget *header_ = nullptr;
    QWidget *filterBar_ = nullptr;
    QWidget *sideMenu_ = nullptr;
    // What the longest block title needs (rebuildSideMenu).
    int sideMenuTitlesWidth_ = 0;
    QWidget *content_ = nullptr;
    QHBoxLayout *body_ = nullptr;
    QString contentKey_;
    // The blocks shown now, handed on to the next stack.
    QPointer<QWidget> rootPage_;
    int rootBlock_ = -1;
    bool rootHasTrend_ = false;
};
