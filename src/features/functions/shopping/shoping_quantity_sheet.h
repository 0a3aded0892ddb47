#pragma once

#include "common/observable.h"
#include "core/db/beans/shopping_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class NumberCustomInput;
class NumericKeyboard;
class QLabel;
class QLineEdit;

// "商品详情": the unit price (digits and one point), the quantity on the
// number pad and the unit of an entry, edited on a copy.
class ShopingQuantitySheet : public QWidget
{
    Q_OBJECT
public:
    explicit ShopingQuantitySheet(ShoppingBean entry, QWidget *parent = nullptr);

    // The edited copy, or none when dismissed; the clear button answers an
    // empty entry.
    static QCoro::Task<std::optional<ShoppingBean>> show(QWidget *context, ShoppingBean entry);

    // The single-point rule of the price field: the new text when it holds
    // at most one point, else the old one.
    static QString formatEditUpdate(const QString &oldText, const QString &newText);

    Observable<QString> amountNotifier;
    Observable<QString> quantityNotifier;
    const ShoppingBean &shopping() const { return shopping_; }
    QLineEdit *priceField() const { return priceField_; }
    NumberCustomInput *quantityInput() const { return quantityInput_; }
    NumericKeyboard *keyboard() const { return keyboard_; }
    QLabel *unitLabel() const { return unitLabel_; }

    // Checks both texts; closes the sheet with the copy when they read.
    bool confirmSave();
    QCoro::Task<> chooseUnit();

Q_SIGNALS:
    void confirmed(const ShoppingBean &copy);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ShoppingBean shopping_;
    QString acceptedPrice_;
    QLineEdit *priceField_ = nullptr;
    NumberCustomInput *quantityInput_ = nullptr;
    NumericKeyboard *keyboard_ = nullptr;
    QLabel *unitLabel_ = nullptr;
};
