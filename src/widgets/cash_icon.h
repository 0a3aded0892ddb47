#pragma once

#include "core/db/beans/cash_bean.h"

#include <QWidget>

#include <optional>

class QPainter;

// An account's icon; without an account, the default account picture.
class CashIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultPicture = "assets/images/def_cash.png";

    explicit CashIcon(const std::optional<CashBean> &cash, int size, QWidget *parent = nullptr);

    const std::optional<CashBean> &cash() const { return cash_; }
    QSize sizeHint() const override { return QSize(size_, size_); }

    // Paints the icon into `rect`; shared with views that paint icons
    // without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, const std::optional<CashBean> &cash,
                      const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<CashBean> cash_;
    int size_;
};
