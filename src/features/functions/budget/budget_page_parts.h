#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// One line of text in a size, weight and colour of its own.
QLabel *budgetLabel(const QString &text, double points, QFont::Weight weight, const QColor &color);

// The period row of the budget pages: previous, the period's title (with
// its year under it for another year), next, and a trailing action.
struct BudgetPeriodBar
{
    QWidget *bar = nullptr;
    QLabel *title = nullptr;
    QLabel *year = nullptr;
    QWidget *titleBox = nullptr;
};
BudgetPeriodBar budgetPeriodBar(std::function<void(bool forward)> step, QWidget *trailing, const QString &namePrefix,
                                QWidget *place);
// Shows the period `date` of kind `type` titled `description`.
void showBudgetPeriod(const BudgetPeriodBar &bar, qint64 type, const QString &description, const QDate &date);
