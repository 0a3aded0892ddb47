#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/choose_type.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class ThemeShareEditController;
class ZyBottomActions;

// Shares a set of the user's own bill types on the category market: one
// book's expense and income types, all chosen at first, as sections of
// top-level cards with their sub-types as chips.
class ThemeShareShareBillTypePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSectionHeight = 50;
    static constexpr int kChipHeight = 30;

    explicit ThemeShareShareBillTypePage(QWidget *parent = nullptr);
    ~ThemeShareShareBillTypePage() override;

    // As a full page; completes with the page's result (none: the category
    // market keeps its list).
    static QCoro::Task<std::optional<bool>> open(QWidget *context);

    ThemeShareEditController *shareController() const { return shareController_; }
    const QList<BillTypeBean> &expenseList() const { return expenseList_; }
    const QList<BillTypeBean> &incomeList() const { return incomeList_; }

    // Copies of the book's types and all of them chosen.
    void reload();
    // The section of `kind` (2 expense, 1 income).
    const QList<BillTypeBean> &sectionList(qint64 kind) const;
    // Top-level in a section: no parent, or a parent the section lacks.
    QList<BillTypeBean> topTypes(qint64 kind) const;
    QList<BillTypeBean> subTypes(qint64 kind, const BillTypeBean &top) const;
    int sectionSelectedCount(qint64 kind) const;
    bool sectionWhollySelected(qint64 kind) const;
    void toggleSection(qint64 kind);
    bool familyWhollySelected(qint64 kind, const BillTypeBean &top) const;
    void toggleFamily(qint64 kind, const BillTypeBean &top);
    void toggleOne(qint64 tid);
    bool isSelected(qint64 tid) const;

    QString confirmText() const;
    QString sectionTitle(qint64 kind) const;
    // The book button's name: "个人账本" for the book without id.
    QString bookName() const;

    QList<QWidget *> sectionHeaders() const { return headers_; }
    QList<QWidget *> topCards() const { return cards_; }
    QList<QWidget *> chips() const { return chips_; }
    QWidget *emptyView() const { return empty_; }
    QWidget *mySharesButton() const { return myShares_; }
    QWidget *bookButton() const { return bookButton_; }
    ZyBottomActions *actions() const { return actions_; }

    QCoro::Task<> chooseBook();
    QCoro::Task<> confirmShare();

    // The book chooser; the default is the real one.
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, ChooseType type,
                                                           std::optional<BillBookBean> current)>
        bookChooser;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class SectionHeader;
    class TopCard;
    class Chip;

    void rebuildBody();
    void refreshSelection();
    void refreshBottomBar();
    void updatePinned();
    void leave(std::optional<bool> result);

    ThemeShareEditController *shareController_ = nullptr;
    QList<BillTypeBean> expenseList_;
    QList<BillTypeBean> incomeList_;
    QVBoxLayout *bodyColumn_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *empty_ = nullptr;
    SectionHeader *pinned_ = nullptr;
    QList<QWidget *> headers_;
    QList<QWidget *> cards_;
    QList<QWidget *> chips_;
    QWidget *myShares_ = nullptr;
    QWidget *bookSlot_ = nullptr;
    QWidget *bookButton_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
    bool sharing_ = false;
};
