#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/watched_query.h"
#include "features/functions/bill/bill_type_lists.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class ZySlidingControl;

// The categories one local book offers, and their order: the top-level
// entries of one kind with their sub types, reordered by dragging (or Alt
// and the arrows), chosen again from the library, or reset to all types.
class BillTypeBookManagerPage : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<qint64> bookId;
        qint64 kind = 2;
        bool hideBack = false;
        bool hideTitleBar = false;
        std::function<void(qint64 kind)> onKind;
        std::function<void(const BillBookBean &book)> onBook;
    };

    explicit BillTypeBookManagerPage(Inputs inputs, QWidget *parent = nullptr);

    const BillBookBean &book() const { return book_; }
    qint64 kind() const { return kind_; }
    // The host's switch and book menu.
    void setKind(qint64 kind);
    void setBookId(qint64 bookId);
    // The top-level entries shown for a kind.
    QList<BillTypeBean> topEntries(qint64 kind) const;
    QWidget *row(qint64 tid) const { return rows_.value(tid); }
    QWidget *cell(qint64 tid) const { return cells_.value(tid); }
    QWidget *addCell(qint64 fatherTid) const { return addCells_.value(fatherTid); }
    bool isExpanded(qint64 tid) const { return expanded_.contains(tid); }
    void setExpanded(qint64 tid, bool open);

    QCoro::Task<> reorderTop(int from, int to);
    QCoro::Task<> reorderSub(qint64 parent, int from, int to);
    QCoro::Task<> onChooseBillTypes();
    QCoro::Task<> useAllTypes();
    QCoro::Task<> onAddType(BillTypeBean parent);

private:
    void rebuild();
    QWidget *buildTab(qint64 kind);
    QWidget *buildRow(const BillTypeBean &type, qint64 kind);
    void save(const QString &types);

    Inputs inputs_;
    BillBookBean book_;
    qint64 kind_ = 2;
    QSet<qint64> expanded_;
    QStackedWidget *tabs_ = nullptr;
    QScrollArea *areas_[2] = {nullptr, nullptr};
    ZySlidingControl *kindSwitch_ = nullptr;
    QWidget *bookMenu_ = nullptr;
    QHash<qint64, QPointer<QWidget>> rows_;
    QHash<qint64, QPointer<QWidget>> cells_;
    QHash<qint64, QPointer<QWidget>> addCells_;
    std::optional<qint64> focusTid_;
};

// The disabled types of one kind in groups under their parents, each to be
// restored or deleted, and the types in use beside them to be disabled.
class BillUnlinkTypePage : public QWidget
{
    Q_OBJECT
public:
    BillUnlinkTypePage(qint64 kind, std::function<void(qint64 kind)> onKind, QWidget *parent = nullptr);

    qint64 kind() const { return kind_; }
    void setKind(qint64 kind);
    std::optional<qint64> selectedTid() const { return selectedTid_; }
    QList<BillTypeLists::DisabledTypeGroup> groups(qint64 kind) const;
    // The head row or pill of a type on the shown kind.
    QWidget *typeView(qint64 tid) const { return views_.value(tid); }

    QCoro::Task<> onTypeTap(BillTypeBean type);

private:
    void setTypes(QList<BillTypeBean> types);
    void rebuild();
    QWidget *buildTab(qint64 kind);
    QWidget *buildGroupCard(const BillTypeLists::DisabledTypeGroup &group);
    // True when carried out; false after a declined question.
    QCoro::Task<bool> disableType(BillTypeBean type);

    qint64 kind_ = 2;
    std::function<void(qint64)> onKind_;
    QList<BillTypeBean> types_;
    std::optional<qint64> selectedTid_;
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> typesSubscription_;
    QStackedWidget *tabs_ = nullptr;
    QScrollArea *areas_[2] = {nullptr, nullptr};
    QHash<qint64, QPointer<QWidget>> views_;
};

// The system types in three sections (expense, income, other); a tap edits
// a type's name and icon.
class BillSystemTypePage : public QWidget
{
    Q_OBJECT
public:
    explicit BillSystemTypePage(QWidget *parent = nullptr);

    const BillTypeLists::SystemSections &sections() const { return sections_; }
    QWidget *typeButton(qint64 tid) const { return buttons_.value(tid); }
    // The space between buttons of a row `width` wide, and at its ends.
    static double buttonSpacing(double width);
    static constexpr double kButtonWidth = 60;

private:
    void setTypes(const QList<BillTypeBean> &types);
    void rebuild();

    BillTypeLists::SystemSections sections_;
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> typesSubscription_;
    QWidget *body_ = nullptr;
    QHash<qint64, QPointer<QWidget>> buttons_;
};

// The dialogs of the manager page: the book-link dialog (its kind switch,
// book menu and page in step), the disabled types of a side, the system
// types.
QCoro::Task<> showBookTypeLinkDialog(QWidget *context, qint64 side, std::optional<qint64> bookId);
QCoro::Task<> showDisabledTypesDialog(QWidget *context, qint64 side);
QCoro::Task<> showSystemTypesDialog(QWidget *context);
