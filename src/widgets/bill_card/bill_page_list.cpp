/*
 * Gives page bill lists their common look and keyboard use, and wraps a list so that scrolling can
 * fetch more bills from a repository.
 */
#include "widgets/bill_card/bill_page_list.h"

#include "core/managers/bill_repository.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/zy_scroll_configuration.h"

#include <QPointer>

void setUpPageBillList(BillListView *list, const QString &objectName)
{
    list->setObjectName(objectName);
    list->setKeyboardNavigation(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(palette);
    list->setAutoFillBackground(false);
}

LoadMore *repositoryLoadMore(BillListView *list, BillRepository *repository, LoadMore::Options options, QWidget *parent)
{
    // The callback can outlive the repository, so it holds a guarded pointer: once the repository
    // is destroyed, a load returns false instead of touching it.
    QPointer<BillRepository> source(repository);
    return new LoadMore(
        new ZyScrollConfiguration(list),
        [source]() -> QCoro::Task<bool> {
            if (!source)
                co_return false;
            co_return co_await source->loadmore();
        },
        std::move(options), parent);
}
