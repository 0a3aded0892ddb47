#pragma once

#include "core/db/beans/shopping_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class NormalBillCard;
class QPlainTextEdit;
class QVBoxLayout;
class ShoppingChip;
class ShoppingEditController;
struct BillBean;

// The linked bill of an entry as the bill lists paint it; a tap (Enter,
// Space) opens the bill.
class ShoppingLinkedBillRow : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingLinkedBillRow(const BillBean &bill, QWidget *parent = nullptr);
    ~ShoppingLinkedBillRow() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<NormalBillCard> card_;
};

// The sheet in which an entry is added or changed: the type to preselect,
// the name and remark, the pictures of its template bill, its linked bill,
// and the chips for priority, list, price and quantity, and the template.
// Ctrl+Enter saves (the fields take plain Enter for new lines).
class ShoppingEditSheet : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingEditSheet(ShoppingBean entry, QWidget *parent = nullptr);
    ~ShoppingEditSheet() override;

    // "添加待办" for a new entry, "编辑待办" otherwise, unless `title` is given.
    static QCoro::Task<> show(QWidget *context, ShoppingBean entry, std::optional<QString> title = std::nullopt);

    ShoppingEditController &controller() const { return *controller_; }
    QPlainTextEdit *nameField() const { return nameField_; }
    QPlainTextEdit *remarkField() const { return remarkField_; }
    QWidget *typePicker() const { return typePicker_; }
    QWidget *photosCard() const { return photosCard_; }
    QWidget *linkedBill() const { return linkedBill_; }
    ShoppingChip *priorityChip() const { return priorityChip_; }
    ShoppingChip *groupChip() const { return groupChip_; }
    ShoppingChip *priceChip() const { return priceChip_; }
    ShoppingChip *templateChip() const { return templateChip_; }
    QWidget *saveButton() const { return saveButton_; }

    // The title of the price chip for an entry, empty without price and quantity.
    static QString priceChipTitle(const ShoppingBean &entry);

    QCoro::Task<> chooseType();
    QCoro::Task<> chooseGroup();
    QCoro::Task<> editQuantity();
    QCoro::Task<> editTemplate();
    void openPriorityMenu();
    bool save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void followLinkedBill();

    std::unique_ptr<ShoppingEditController> controller_;
    QPlainTextEdit *nameField_ = nullptr;
    QPlainTextEdit *remarkField_ = nullptr;
    QWidget *typePicker_ = nullptr;
    QWidget *typeDivider_ = nullptr;
    QWidget *photosCard_ = nullptr;
    QVBoxLayout *photosLayout_ = nullptr;
    QWidget *linkedBill_ = nullptr;
    QVBoxLayout *linkedLayout_ = nullptr;
    ShoppingChip *priorityChip_ = nullptr;
    ShoppingChip *groupChip_ = nullptr;
    ShoppingChip *priceChip_ = nullptr;
    ShoppingChip *templateChip_ = nullptr;
    QWidget *saveButton_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billQuery_;
    std::optional<qint64> followedRid_;
};
