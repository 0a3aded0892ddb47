/*
 * Builds one icon-over-label button and runs a one-off opacity fade on a widget; the two functions
 * share no state.
 */
#include "features/functions/theme_share/theme_share_bar_parts.h"

#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/zy_cupertino_button.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace ThemeShareBarParts {

ZyCupertinoButton *iconButton(AppIcon icon, const QString &label, std::function<void()> onTap, const QWidget *place,
                              QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(1);
    auto *picture = new QLabel(body);
    picture->setAlignment(Qt::AlignCenter);
    // The icon is drawn once, in the colour and pixel ratio `place` has now, so a later change of
    // either does not reach this button.
    picture->setPixmap(AppIcons::pixmap(icon, 20, ZyContextExtensions::color87(place), place->devicePixelRatioF()));
    auto *text = new QLabel(label, body);
    QFont font = place->font();
    font.setPixelSize(10);
    font.setBold(true);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    column->addWidget(text);
    auto *button = new ZyCupertinoButton(body, std::move(onTap), {}, parent);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(label);
    return button;
}

void fadeIn(QWidget *view, int ms)
{
    // Effect and animation are both children of `view`, so they go with it if it is deleted
    // halfway through the fade.
    auto *fade = new QGraphicsOpacityEffect(view);
    fade->setOpacity(0);
    view->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", view);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Passing null makes the view delete its effect, so it paints directly again instead of
    // through an offscreen pixmap.
    QObject::connect(animation, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ThemeShareBarParts
