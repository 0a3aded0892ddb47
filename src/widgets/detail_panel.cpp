/*
 * Builds a card whose heading button and body both follow one shared controller. A click only
 * toggles the controller; its change signal then updates the body and the mark, so a change made
 * elsewhere in the program shows here too.
 */
#include "widgets/detail_panel.h"

#include "widgets/expandable_controller.h"
#include "widgets/zy_card.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace DetailPanel {

ZyCard *foldable(const QString &heading, ExpandableController *state, QWidget *body, const QString &name)
{
    auto *box = new QWidget;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 6);
    auto *toggle = new QPushButton;
    toggle->setObjectName(name);
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 10px 12px; "
                                         "font-size: 15px; font-weight: 600; }"));
    const auto label
        = [heading, state] { return heading + (state->isExpanded() ? QStringLiteral("  ▴") : QStringLiteral("  ▾")); };
    toggle->setText(label());
    // The signal reports changes only, so the starting state is applied by hand.
    body->setVisible(state->isExpanded());
    QObject::connect(toggle, &QPushButton::clicked, state, [state] { state->toggle(); });
    // With the body as context the connection ends when the body is destroyed, so the controller
    // may outlive the card.
    QObject::connect(state, &ExpandableController::expandedChanged, body, [body, toggle, label](bool on) {
        body->setVisible(on);
        toggle->setText(label());
    });
    boxColumn->addWidget(toggle);
    boxColumn->addWidget(body);
    return new ZyCard(box);
}

} // namespace DetailPanel
