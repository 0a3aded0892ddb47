#pragma once

#include "core/beans/theme_share_bean.h"
#include "core/beans/theme_share_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class ThemeShareController;

// How the theme screens open one another. Each page installs its own entry
// when the application starts (installThemeSharePages); a screen that opens
// another only goes through here, so the market, the detail page and the
// resource pages can be built and tested apart. An entry left empty logs and
// does nothing.
struct ThemeSharePages
{
    // The detail page of a theme, in the common modal dialog: a server theme
    // (`remote`) or one of the user's saved themes. `categories` are the
    // market's categories offered to staff, if the caller has them. Completes
    // with true when the theme was withdrawn, deleted or reviewed away.
    std::function<QCoro::Task<bool>(QWidget *context, ThemeShareBean theme, bool remote,
                                    std::optional<QList<ThemeShareCategory>> categories)>
        detail;
    // A bill-type set's page (a theme with bill types only).
    std::function<QCoro::Task<>(QWidget *context, ThemeShareBean theme)> billTypeDetail;
    // The resources of a theme part by part, as a dialog without header.
    std::function<QCoro::Task<>(QWidget *context, ThemeShareBean theme)> resource;
    // The pictures of a theme to pick one from; the picked address, or none.
    struct PhotoViewerOptions
    {
        bool hidePreviews = false;
        bool setMainImage = false;
        bool typesOnly = false;
        bool fetchDetail = false;
    };
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, ThemeShareBean theme,
                                                      PhotoViewerOptions options)>
        photoViewer;
    // The liked themes in a mode (0 browse, 1 pick a picture, 2 pick a
    // bill-type icon, 3 liked bill-type sets); in modes 1 and 2 the picked
    // address.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, int mode)> myLikes;
    // The user's shared themes.
    std::function<QCoro::Task<>(QWidget *context)> myShares;
    // Composing a theme: shared (`share`) or saved on this device. True when
    // it was shared or saved.
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context, bool share)> resourceEdit;

    // Views and dialogs of the market that other theme screens embed. The
    // list view of a controller's themes (the view takes no ownership of
    // it); `onShareBtn` is the action of an empty shares list's button.
    std::function<QWidget *(ThemeShareController *controller, std::function<void()> onShareBtn)> listView;
    // The thanks after a share reached the server: true for "我的分享",
    // false for "关闭", none when closed otherwise.
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context)> shareSuccess;
};
ThemeSharePages &themeSharePages();

// Installs every theme page's entry above; called once at start.
void installThemeSharePages();
void installThemeShareDetailPages();
void installThemeShareResourcePages();
void installThemeShareViewerPages();
void installThemeShareMarketPages();
void installThemeShareTypesPages();
void installThemeShareCreatePages();
