#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class CashController;
class ImageSourceView;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoButton;

// The form that adds or changes an account group: its name and an optional
// icon, and for a shared book the book it belongs to. It works on a copy of
// the group, so a dismissed form leaves the caller's record untouched.
class CashGroupEditDialog : public QWidget
{
    Q_OBJECT
public:
    CashGroupEditDialog(std::optional<CashGroupBean> group, std::optional<BillBookBean> shareBook,
                        QWidget *parent = nullptr);

    const CashGroupBean &group() const { return group_; }
    QLineEdit *nameField() const { return name_; }
    QWidget *iconRow() const { return iconRow_; }
    QWidget *confirmButton() const { return confirm_; }

    // The icon chooser; a pick sets the icon, a dismissal keeps it.
    QCoro::Task<> chooseIcon();
    // Closes with the group, or toasts when the name is empty.
    void confirm();

    static constexpr int kWidth = 360;

private:
    CashGroupBean group_;
    bool isNew_;
    QLineEdit *name_ = nullptr;
    QWidget *iconRow_ = nullptr;
    ImageSourceView *icon_ = nullptr;
    QWidget *confirm_ = nullptr;
};

// The groups of one book to choose from, the current one ticked, with an
// add button that creates a group and offers it at once.
class CashGroupChooseDialog : public QWidget
{
    Q_OBJECT
public:
    CashGroupChooseDialog(std::optional<CashGroupBean> current, std::optional<BillBookBean> book,
                          QWidget *parent = nullptr);
    ~CashGroupChooseDialog() override;

    Observable<QList<CashGroupBean>> &groups() { return groups_; }
    QWidget *addButton() const { return add_; }
    // The rows of the list, in its order.
    QList<QWidget *> rows() const;
    QCoro::Task<> addGroup();

    static constexpr int kSize = 360;

private:
    void rebuild();

    std::optional<CashGroupBean> current_;
    std::unique_ptr<CashController> controller_;
    Observable<QList<CashGroupBean>> groups_;
    QWidget *add_ = nullptr;
    QVBoxLayout *list_ = nullptr;
};

// Asks where the accounts of a group that is being deleted go: every other
// candidate, one of them ticked; "确定" only once one is.
class CashGroupMoveDialog : public QWidget
{
    Q_OBJECT
public:
    CashGroupMoveDialog(CashGroupBean deleted, QList<CashGroupBean> candidates, QWidget *parent = nullptr);

    const QList<CashGroupBean> &candidates() const { return candidates_; }
    Observable<std::optional<CashGroupBean>> &selected() { return selected_; }
    QList<QWidget *> rows() const;
    ZyCupertinoButton *confirmButton() const { return confirm_; }

    static constexpr int kMaxWidth = 400;

private:
    void rebuild();

    CashGroupBean deleted_;
    QList<CashGroupBean> candidates_;
    Observable<std::optional<CashGroupBean>> selected_;
    QVBoxLayout *list_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
};

QCoro::Task<std::optional<CashGroupBean>> showEditGroupDailog(QWidget *context, std::optional<CashGroupBean> group,
                                                              std::optional<BillBookBean> shareBook);
QCoro::Task<std::optional<CashGroupBean>> showChooseGroup(QWidget *context, std::optional<CashGroupBean> current,
                                                          std::optional<BillBookBean> book);
QCoro::Task<std::optional<CashGroupBean>> showMoveCashGroupForDelete(QWidget *context, CashGroupBean deleted,
                                                                     QList<CashGroupBean> candidates);
