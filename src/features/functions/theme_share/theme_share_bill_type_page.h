#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_bean.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class ExpandableController;
class QVBoxLayout;
class ZySlidingControl;

// The bill types a theme carries, read only: the expense or the income
// parents, each unfolding to its children. Each parent's fold state lives as
// long as the view, so switching the kind back and forth keeps it.
class ThemeShareBillTypePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderMinHeight = 50;
    static constexpr int kChildWidth = 50;
    static constexpr int kChildRowGap = 8;

    explicit ThemeShareBillTypePage(QList<ThemeShareBillType> billTypes, QWidget *parent = nullptr);
    ~ThemeShareBillTypePage() override;

    // 2 expense, 1 income: expense whenever the theme has any.
    Observable<int> kind;

    // The parents of the kind shown, in list order.
    QList<ThemeShareBillType> parentsShown() const;
    // The children of a parent, of any kind, in list order.
    QList<ThemeShareBillType> childrenOf(const ThemeShareBillType &parent) const;
    bool isExpanded(const QString &parentId) const;
    void toggle(const QString &parentId);

    // How many children a row of `width` holds, and the space after each so
    // that they spread over the whole width.
    static int childrenPerRow(int width);
    static double childSpacing(int width);

    ZySlidingControl *kindControl() const { return kindControl_; }
    // None while parents are shown.
    QWidget *emptyView() const { return empty_; }
    // The parent panels in order; each header is the panel's first child.
    const QList<QWidget *> &parentPanels() const { return panels_; }

private:
    class ParentPanel;
    class ChildrenGrid;

    void rebuild();
    QWidget *buildFathers(const ThemeShareBillType &parent);
    ExpandableController *expanderOf(const QString &parentId);

    QList<ThemeShareBillType> billTypes_;
    QHash<QString, ExpandableController *> expanders_;
    ZySlidingControl *kindControl_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    QWidget *empty_ = nullptr;
    QList<QWidget *> panels_;
};
