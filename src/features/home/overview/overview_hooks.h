#pragma once

#include "widgets/response_layouts/responsive_layout_scope.h"

#include <QString>
#include <QUrl>

#include <functional>

// What the overview takes from parts of the application that install
// themselves at start-up. A root page that is not installed stands as an
// empty placeholder; a page opener that is not installed only leaves a line
// in the log.
struct OverviewHooks
{
    // The dashboard of the current book with its sale entry shown (the left
    // root column).
    ResponsivePageBuilder dashboardPage;
    // The calendar pane of daily amounts (the right root column).
    ResponsivePageBuilder calendarPage;
    // Opens the announcement page for the announcement of this id; the page
    // loads the rest.
    std::function<void(const QString &announceId)> openAnnouncement;
    // Opens the in-app web page on `address` under `title`. It is only ever
    // handed https addresses (anything else goes to the system browser), and
    // the page it shows gets no channel into the application: the address
    // comes from the server and the page is not ours.
    std::function<void(const QUrl &address, const QString &title)> openWebPage;
};
OverviewHooks &overviewHooks();
