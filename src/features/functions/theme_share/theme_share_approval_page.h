#pragma once

#include "features/functions/theme_share/theme_share_list_page.h"

#include <QList>

// The staff's queue of themes awaiting review; the market's categories go
// on to each theme's review panel. Only a screen gate: the server decides
// who may review.
class ThemeShareApprovalPage : public ThemeShareListPage
{
    Q_OBJECT
public:
    explicit ThemeShareApprovalPage(QList<ThemeShareCategory> categories, QWidget *parent = nullptr);
};
