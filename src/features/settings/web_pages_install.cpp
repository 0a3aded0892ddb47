/*
 * Assigns four shared hooks, so that their callers can open web, video and announcement pages
 * without including them; running it again just assigns them anew.
 */
#include "features/settings/web_pages_install.h"

#include "features/home/overview/overview_hooks.h"
#include "features/settings/announce_html_page.h"
#include "features/settings/video_player_page.h"
#include "features/settings/web_page.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"

void installWebPages()
{
    documentPageOpeners().webPage = [](QWidget *context, const QString &title, const QUrl &address) {
        WebPage::open(context, address, title, true);
    };
    documentPageOpeners().videoPage = [](QWidget *context, const QUrl &address) {
        QCoro::Task<> shown = VideoPlayerPage::show(context, address.toString());
        Q_UNUSED(shown);
    };
    overviewHooks().openAnnouncement = [](const QString &announceId) {
        // The overview hooks are given no widget, so they open over the root context and do
        // nothing while there is none.
        if (QWidget *context = zyRootContext())
            AnnounceHtmlPage::open(context, announceId);
    };
    overviewHooks().openWebPage = [](const QUrl &address, const QString &title) {
        if (QWidget *context = zyRootContext())
            WebPage::open(context, address, title, true);
    };
}
