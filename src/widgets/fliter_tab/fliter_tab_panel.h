#pragma once

#include "widgets/fliter_tab/fliter_tab_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class FliterTab;
class QVariantAnimation;

// What drops below the filter strip: the dimmed backdrop over the list (a
// tap on it closes without applying) and the panel of the open tab, on the
// page background, growing downwards over 300 ms. Closed, it hides so that
// the list beneath takes every pointer event. Its content is built afresh
// from the pending filter whenever that changes.
class FliterTabPanel : public QWidget
{
    Q_OBJECT
public:
    FliterTabPanel(FliterTab *tab, QWidget *parent);

    // The open tab changed, or the pending filter: shows it.
    void sync();
    // The panel's own area (its bottom corners curved), in this view.
    QRect panelRect() const;
    // The content of the open tab, none while closed.
    QWidget *content() const { return content_; }
    FilterType shownTab() const { return shownTab_; }

    static constexpr int kAnimationMs = 300;
    static constexpr int kBarHeight = 40;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeContent();
    QWidget *buildContent(FilterType type);
    QWidget *buildDate(bool inMore);
    QWidget *buildAmount(bool inMore);
    QWidget *buildIncome(bool inMore);
    QWidget *buildBook();
    QWidget *buildListChips(FilterType type);
    QWidget *buildTypeChips();
    QWidget *buildMore();
    QWidget *buildSummaryRow(FilterType type);
    QWidget *buildExclusionRow(bool budget);
    QWidget *buildBar();
    QCoro::Task<> askAmount(bool minimum, bool inMore);
    QCoro::Task<> chooseIds(FilterType type);
    QCoro::Task<> chooseExclusion(bool budget);

    FliterTab *tab_;
    FilterType shownTab_ = FilterType::none;
    QPointer<QWidget> sheet_;
    QPointer<QWidget> content_;
    QVariantAnimation *motion_;
    double progress_ = 0;
};
