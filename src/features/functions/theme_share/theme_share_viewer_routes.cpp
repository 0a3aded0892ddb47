/*
 * Sets the photoViewer hook to a function that passes the theme and options to
 * ThemeShareThemePhotoViewerPage::show() and returns its result.
 */
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_theme_photo_viewer_page.h"

// The opener of a theme's picture viewer.
void installThemeShareViewerPages()
{
    themeSharePages().photoViewer
        = [](QWidget *context, ThemeShareBean theme, ThemeSharePages::PhotoViewerOptions options) {
              return ThemeShareThemePhotoViewerPage::show(context, std::move(theme), options);
          };
}
