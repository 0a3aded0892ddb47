/*
 * Lays out a title bar over one theme list and owns the controller behind it. A subclass sets the
 * controller up, then calls buildList(); a floating button may follow and is placed again at each
 * resize.
 */
#include "features/functions/theme_share/theme_share_list_page.h"

#include "common/translation_service.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QKeyEvent>
#include <QVBoxLayout>

ThemeShareListPage::ThemeShareListPage(ThemeShareSourceType source, const QString &titleKey, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ThemeShareController>(source))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(themeSharePageBar(titleKey));
}

ThemeShareListPage::~ThemeShareListPage()
{
    // Runs before the members go. The list view is a child widget and dies later still, in the
    // QWidget destructor, when its guarded controller pointer is already null.
    controller_->dispose();
}

void ThemeShareListPage::buildList(std::function<void()> onShareBtn)
{
    list_ = new ThemeShareListView(controller_.get(), std::move(onShareBtn));
    column_->addWidget(list_, 1);
    setFocusProxy(list_);
}

void ThemeShareListPage::setFloatingButton(QWidget *button)
{
    floating_ = button;
    floating_->setParent(this);
    floating_->show();
    placeFloatingButton(floating_, this);
}

void ThemeShareListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can come before a subclass has set a button, or without one at all.
    if (floating_)
        placeFloatingButton(floating_, this);
}

void ThemeShareListPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        zyPopRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
