#include "features/functions/budget/budget_page_parts.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel *budgetLabel(const QString &text, double points, QFont::Weight weight, const QColor &color)
{
    auto *line = new QLabel(text);
    QFont font = line->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

BudgetPeriodBar budgetPeriodBar(std::function<void(bool forward)> step, QWidget *trailing, const QString &namePrefix,
                                QWidget *place)
{
    BudgetPeriodBar parts;
    parts.bar = new QWidget;
    parts.bar->setObjectName(namePrefix + QStringLiteral("PeriodRow"));
    parts.bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(parts.bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto *previous = new ZyIconButton(AppIcon::keyboardArrowLeft, [step] { step(false); });
    previous->setObjectName(namePrefix + QStringLiteral("PreviousPeriod"));
    previous->setAccessibleName(translate(QStringLiteral("上一期")));
    auto *next = new ZyIconButton(AppIcon::keyboardArrowRight, [step] { step(true); });
    next->setObjectName(namePrefix + QStringLiteral("NextPeriod"));
    next->setAccessibleName(translate(QStringLiteral("下一期")));
    parts.titleBox = new QWidget;
    auto *titleColumn = new QVBoxLayout(parts.titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    parts.title = budgetLabel(QString(), 14, QFont::DemiBold, ZyContextExtensions::color87(place));
    parts.title->setAlignment(Qt::AlignCenter);
    parts.title->setObjectName(namePrefix + QStringLiteral("PeriodTitle"));
    parts.year = budgetLabel(QString(), 10, QFont::Normal, ZyContextExtensions::color54(place));
    parts.year->setAlignment(Qt::AlignCenter);
    parts.year->setObjectName(namePrefix + QStringLiteral("PeriodYear"));
    titleColumn->addWidget(parts.title);
    titleColumn->addWidget(parts.year);
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(parts.titleBox);
    row->addWidget(next);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    return parts;
}

void showBudgetPeriod(const BudgetPeriodBar &bar, qint64 type, const QString &description, const QDate &date)
{
    bar.title->setText(description);
    // The title shrinks down to 10 points to stay on one line in its box.
    bar.titleBox->setFixedWidth(type == 1 ? 80 : 100);
    QFont font = bar.title->font();
    double points = 14;
    font.setPointSizeF(points);
    while (points > 10 && QFontMetricsF(font).horizontalAdvance(description) > bar.titleBox->width()) {
        points -= 0.5;
        font.setPointSizeF(points);
    }
    bar.title->setFont(font);
    bar.year->setText(formatDateSkeleton(date, QStringLiteral("y"), currentDateTextContext().languageCode));
    bar.year->setVisible(type != 1 && date.year() != Clock::now().date().year());
}
