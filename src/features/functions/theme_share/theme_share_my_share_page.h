#pragma once

#include "features/functions/theme_share/theme_share_list_page.h"

#include <QCoro/QCoroTask>

// The themes and bill-type sets the user shared, with their review state;
// the floating button (and the empty view's) shares another.
class ThemeShareMySharePage : public ThemeShareListPage
{
    Q_OBJECT
public:
    explicit ThemeShareMySharePage(QWidget *parent = nullptr);

    QWidget *shareButton() const { return shareButton_; }

    // In the common modal dialog.
    static QCoro::Task<> show(QWidget *context);

    // Composes a theme to share; a share that went through reloads the list.
    QCoro::Task<> onShareBtn();

private:
    QWidget *shareButton_ = nullptr;
};
