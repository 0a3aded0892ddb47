#include "features/functions/item/item_routes.h"

#include "features/functions/item/item_manager_page.h"
#include "features/home/more/overview_more.h"

void installItemPages()
{
    MorePages::setPageBuilder(MoreEntry::itemManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new ItemManagerPage(); });
}
