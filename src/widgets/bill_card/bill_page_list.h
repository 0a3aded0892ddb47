#pragma once

#include "widgets/loadmore_widget.h"

#include <QString>

class BillListView;
class BillRepository;

// The bill list of a whole page or sheet: named `objectName`, walked with the
// arrow keys, its scroll bar shown as needed, over the page's background.
void setUpPageBillList(BillListView *list, const QString &objectName);

// The endless form of `list`: each further page comes from `repository`,
// and nothing more once the repository is gone.
LoadMore *repositoryLoadMore(BillListView *list, BillRepository *repository, LoadMore::Options options,
                             QWidget *parent);
