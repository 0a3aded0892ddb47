#pragma once

#include "core/beans/theme_share_bean.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ZyBottomActions;
class ZyDynamicSizeGridView;

// The theme's bill types that meet a local type of the same name at the same
// level but look different, side by side with their local twins: the user
// picks which local types take the theme's icon.
class ThemeShareTypeConflictDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 100;
    static constexpr double kCellHeight = 87.5;

    ThemeShareTypeConflictDialog(QList<ThemeShareBillType> conflicts, QHash<QString, BillTypeBean> matches,
                                 QWidget *parent = nullptr);

    // The ids of the conflicts chosen for replacing; none when cancelled.
    // Over the root window unless `context` names another.
    static QCoro::Task<std::optional<QSet<QString>>>
    show(QList<ThemeShareBillType> conflicts, QHash<QString, BillTypeBean> matches, QWidget *context = nullptr);

    const QSet<QString> &chosen() const { return chosen_; }
    bool allChosen() const { return chosen_.size() == conflicts_.size(); }
    void toggle(const QString &id);
    void toggleAll();
    // The local type's full name, marked with its side when another
    // conflict has the same name on the other side.
    QString cellLabel(int index) const;
    QString confirmText() const;

    QWidget *chooseAllButton() const { return chooseAll_; }
    ZyBottomActions *actions() const { return actions_; }
    QWidget *cell(int index) const;

Q_SIGNALS:
    void choiceChanged();

private:
    class Cell;
    void refresh();

    QList<ThemeShareBillType> conflicts_;
    QHash<QString, BillTypeBean> matches_;
    QSet<QString> chosen_;
    QWidget *chooseAll_ = nullptr;
    ZyDynamicSizeGridView *grid_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
    QList<QPointer<QWidget>> cells_;
};
