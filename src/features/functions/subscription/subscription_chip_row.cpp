/*
 * Builds its chips once, in the constructor, and reports a choice through `choose_`. Nothing here
 * changes `current_` afterwards, so showing a new choice takes a new row.
 */
#include "features/functions/subscription/subscription_chip_row.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

SubscriptionChipRow::SubscriptionChipRow(QStringList names, QString current,
                                         std::function<void(const QString &)> choose, QWidget *parent)
    : QWidget(parent)
    , names_(std::move(names))
    , current_(std::move(current))
    , choose_(std::move(choose))
{
    setObjectName(QStringLiteral("SubscriptionChips"));
    setFixedHeight(44);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    const QString all = translate(QStringLiteral("全部"));
    for (const QString &name : names_) {
        // "游戏&娱乐": an ampersand is text here, not a shortcut mark.
        auto *chip = new QPushButton(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The row itself takes the keys, so a click on a chip must not draw the focus away from
        // it.
        chip->setFocusPolicy(Qt::NoFocus);
        // With an empty `current_` the highlight falls on the name equal to the translated "全部",
        // so the caller has to pass that same translation.
        const bool chosen = name == current_ || (current_.isEmpty() && name == all);
        chip->setObjectName(chosen ? QStringLiteral("SubscriptionChipChosen") : QStringLiteral("SubscriptionChip"));
        ThemeFollow::setStyleSheet(chip, [=](const QWidget *place) {
            return chosen ? QStringLiteral("QPushButton { border-radius: 14px; padding: 4px 12px;"
                                           " font-weight: bold; font-size: 15px; background: %1; color: white; }")
                                .arg(ZyContextExtensions::tintColor(place).name())
                          : QStringLiteral("QPushButton { border-radius: 14px; padding: 4px 12px;"
                                           " font-size: 14px; color: #9E9E9E; }");
        });
        // Hands out the plain name, not the label with its doubled ampersand.
        connect(chip, &QPushButton::clicked, this, [this, name] { choose_(name); });
        row->addWidget(chip);
    }
    row->addStretch();
}

void SubscriptionChipRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    qsizetype index = names_.indexOf(current_);
    // An empty or unknown choice counts as the first chip: Right then chooses index 1.
    if (index < 0)
        index = 0;
    index += event->key() == Qt::Key_Left ? -1 : 1;
    // The ends do not wrap: Left on index 0 gives -1 and chooses nothing.
    if (index >= 0 && index < names_.size())
        choose_(names_.at(index));
}
