#pragma once

#include "core/db/beans/template_bill_bean.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

// One row of the template manager: the template's type, name and amount in a
// header line and, under a dotted line, its prefilled details as chips, the
// remark, the members and the accounts. It takes no taps of its own.
class TemplateBillCard : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateBillCard(TemplateBillBean bean, QWidget *parent = nullptr);

    const TemplateBillBean &bean() const { return bean_; }

    // "+" for a non-zero income, "-" or "+" by the sign for a non-zero
    // expense, nothing else; then the absolute amount with its code.
    static QString amountText(const BillBean &bill);
    // The income and expense colours unless the bill is left out of the
    // statistics; none: the surface text colour.
    static std::optional<QColor> amountColor(const BillBean &bill);
    // The chip texts in order (tags need the loaded tag list).
    static QStringList chipTexts(const BillBean &bill);
    static bool hasDetailContent(const BillBean &bill);

private:
    TemplateBillBean bean_;
};
