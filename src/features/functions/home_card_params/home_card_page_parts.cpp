#include "features/functions/home_card_params/home_card_page_parts.h"

#include "app/zy_context_extensions.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QLabel>
#include <QVBoxLayout>

namespace HomeCardPageParts {

QVBoxLayout *column(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout *frame(QWidget *page, const QString &title, std::function<void()> onBack, QWidget *titleWidget,
                   QWidget *action)
{
    QVBoxLayout *layout = column(page);
    // The common dialog that shows these pages paints no ground of its own
    // under them: without one the bar's title stood over whatever the window
    // showed beneath it.
    page->setAutoFillBackground(true);
    CustomCupertinoPageBar::Options bar;
    bar.title = title;
    bar.middle = titleWidget;
    bar.leading = new ZyBackButton(std::move(onBack));
    bar.trailing = action;
    bar.borderRadius = CornerRadii {8, 8, 0, 0};
    layout->addWidget(new CustomCupertinoPageBar(bar));
    return layout;
}

void close(QWidget *page, const std::optional<QVariant> &result)
{
    if (closeZyDialog(page, result))
        return;
    zyPopRoute(page, {}, result.value_or(QVariant()));
}

} // namespace HomeCardPageParts
