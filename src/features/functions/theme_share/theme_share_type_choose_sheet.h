#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZySlidingControl;

// Chooses which of a book's own bill types go into a theme being composed:
// the book's expense or income types as parent cards with their children as
// chips. It works on its own copy of the choice; the caller's set is only
// read.
class ThemeShareTypeChooseSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTipKey = "book_type_choose_sheet";

    ThemeShareTypeChooseSheet(qint64 bookId, const QSet<qint64> &initialIds, QWidget *parent = nullptr);

    // The chosen ids on "确定"; none when the sheet was closed another way.
    static QCoro::Task<std::optional<QSet<qint64>>> show(QWidget *context, qint64 bookId,
                                                         const QSet<qint64> &initialIds);

    int kind() const { return kind_; }
    void setKind(int kind);
    const QSet<qint64> &selected() const { return selected_; }
    // The book's types of the kind shown.
    QList<BillTypeBean> types() const;
    QList<BillTypeBean> parents() const;
    QList<BillTypeBean> childrenOf(const BillTypeBean &parent) const;
    bool isWhollySelected(const BillTypeBean &parent) const;
    void toggle(qint64 tid);
    // The parent's circle: all of the family out when it is wholly chosen, else all in.
    void toggleFamily(const BillTypeBean &parent);
    QString countText() const;
    // The empty view's title, or empty while there are types.
    QString emptyTitle() const;
    QWidget *confirmButton() const { return confirm_; }
    ZySlidingControl *kindControl() const { return kindControl_; }
    // The parents' header parts and circles, and the chips, as built now.
    QList<QWidget *> tapTargets() const { return targets_; }

Q_SIGNALS:
    void confirmed(const QSet<qint64> &ids);

private:
    class TypeTap;
    void rebuild();
    void refresh();
    QWidget *buildFlowStyle(const QList<BillTypeBean> &parents);

    QList<BillTypeBean> allTypes_;
    int kind_ = 2;
    QSet<qint64> selected_;
    QLabel *count_ = nullptr;
    ZySlidingControl *kindControl_ = nullptr;
    QWidget *confirm_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *content_ = nullptr;
    QList<QWidget *> targets_;
};
