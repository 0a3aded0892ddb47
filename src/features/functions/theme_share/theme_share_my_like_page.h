#pragma once

#include "features/functions/theme_share/theme_share_list_page.h"

#include <QCoro/QCoroTask>

// The themes the user liked. In mode 0 the user browses them; modes 1 and 2
// pick a picture (a background, a bill-type icon) from them and close with
// its address; mode 3 shows the liked bill-type sets.
class ThemeShareMyLikePage : public ThemeShareListPage
{
    Q_OBJECT
public:
    explicit ThemeShareMyLikePage(int mode = 0, QWidget *parent = nullptr);

    int mode() const { return mode_; }

    // In the common modal dialog; the picked address in modes 1 and 2.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, int mode);

private:
    int mode_;
};
