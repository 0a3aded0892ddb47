#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class ZySlidingControl;
template<class T> class WatchedQuery;

// The server steps of saving a shared book's types, each answering whether
// it went through: the deleted types' bills, the whole type list, and the
// pictures of the deleted types once the list is stored.
struct ShareBookTypeSaving
{
    std::function<QCoro::Task<bool>(QList<BillBean> bills)> deleteBills;
    std::function<QCoro::Task<bool>(QString sBid, QList<BillTypeBean> types)> updateTypes;
    std::function<QCoro::Task<>(QStringList icons)> deleteImages;

    // The shared-book manager and the image storage.
    static ShareBookTypeSaving fromManagers();
};

// The two-level bill types of one shared book. The page edits its own copy
// of the book's types, known by their server ids, and sends the whole list
// when saved; the server's answer then replaces the local rows. Nothing
// stored changes before that.
class ShareBookTypePage : public QWidget
{
    Q_OBJECT
public:
    ShareBookTypePage(BillBookBean book, std::optional<qint64> incomeKind = std::nullopt, bool withoutMarket = false,
                      std::function<void()> close = {}, QWidget *parent = nullptr);
    ~ShareBookTypePage() override;

    // Beside the opener when the window is wide enough, else as a dialog.
    static void open(QWidget *context, BillBookBean book, std::optional<qint64> incomeKind = std::nullopt,
                     bool withoutMarket = false);
    // As `open`; completes once the page closed.
    static QCoro::Task<> openUntilClosed(QWidget *context, BillBookBean book,
                                         std::optional<qint64> incomeKind = std::nullopt, bool withoutMarket = false);
    // A grid of `candidates` under `title`; the tapped one, none when closed.
    static QCoro::Task<std::optional<BillTypeBean>> chooseBillType(QWidget *context, QString title,
                                                                   QList<BillTypeBean> candidates);

    void setSaving(ShareBookTypeSaving saving) { saving_ = std::move(saving); }
    // In a dialog the lists keep 8 points from the sides.
    void setInDialog(bool inDialog);

    qint64 kind() const { return kind_; }
    void setKind(qint64 kind);
    const BillBookBean &book() const { return book_; }
    const QList<BillTypeBean> &types() const { return types_; }
    const QList<BillTypeBean> &deleted() const { return deleted_; }
    QList<BillTypeBean> firstLevel(qint64 income) const;
    QList<BillTypeBean> subTypesOf(const BillTypeBean &parent) const;
    std::optional<BillTypeBean> typeOfSTid(const QString &sTid) const;

    bool hasChanged() const;
    QCoro::Task<bool> onSave();
    // The back button and Escape: asks about unsaved edits, then closes.
    QCoro::Task<> leave();

    QCoro::Task<> onAdd(std::optional<BillTypeBean> parent);
    // Appends a type the add dialog made; false (said) for a taken name.
    bool addType(BillTypeBean made, const std::optional<BillTypeBean> &parent);
    QCoro::Task<> onModify(BillTypeBean type);
    QCoro::Task<> onDel(BillTypeBean type);
    QCoro::Task<> openTypeSheet(BillTypeBean type);
    QCoro::Task<> openSubTypeSheet(BillTypeBean parent, BillTypeBean sub);
    // A first-level type goes under `target`, its own sub-types first
    // becoming first-level; false (said) when the target has that name.
    bool moveUnder(const BillTypeBean &type, const BillTypeBean &target);
    // A sub-type goes under another first-level type, keeping its local parent
    // id until the server answers.
    bool moveSubTo(const BillTypeBean &sub, const BillTypeBean &target);
    bool toFirstLevel(const BillTypeBean &sub);
    void reorderFirst(int from, int to);
    void reorderSub(const BillTypeBean &parent, int from, int to);

    QWidget *row(const QString &sTid) const { return rows_.value(sTid); }
    QWidget *cell(const QString &sTid) const { return cells_.value(sTid); }
    QWidget *addCell(const QString &parentSTid) const { return addCells_.value(parentSTid); }
    bool isExpanded(const QString &sTid) const { return expanded_.value(sTid, false); }
    void setExpanded(const QString &sTid, bool open);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill(const BillBookBean &book);
    void rebuild();
    QWidget *buildTab(qint64 income);
    QWidget *buildRow(const BillTypeBean &type);
    int indexOf(const QString &sTid) const;
    // The rows that bills of this book use among `tids`.
    QList<BillBean> billsOf(const QList<qint64> &tids) const;
    bool ownsBook() const;
    void closePage();

    BillBookBean book_;
    bool withoutMarket_ = false;
    bool inDialog_ = false;
    std::function<void()> close_;
    qint64 kind_ = 2;
    QList<BillTypeBean> types_;
    // What the working list was filled from: a stored change of the book
    // replaces the list only while it still reads so.
    QList<BillTypeBean> filledFrom_;
    QList<BillTypeBean> deleted_;
    QHash<QString, bool> expanded_;
    ShareBookTypeSaving saving_;
    bool busy_ = false;
    std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> bookRow_;
    ZySlidingControl *kindSwitch_ = nullptr;
    QStackedWidget *tabs_ = nullptr;
    QScrollArea *areas_[2] = {nullptr, nullptr};
    QHash<QString, QPointer<QWidget>> rows_;
    QHash<QString, QPointer<QWidget>> cells_;
    QHash<QString, QPointer<QWidget>> addCells_;
    std::optional<QString> focusSTid_;
};
