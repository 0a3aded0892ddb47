#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The pages a help document opens in. They install themselves when they
// are built; until then a document goes to the user's browser.
struct DocumentPageOpeners
{
    // The in-app web page on `address` under `title`, its contact action
    // shown; pushed even when the same page is open already. Only https
    // addresses reach it.
    std::function<void(QWidget *context, const QString &title, const QUrl &address)> webPage;
    // The in-app video player on an ".mp4" address.
    std::function<void(QWidget *context, const QUrl &address)> videoPage;
};
DocumentPageOpeners &documentPageOpeners();

// Opens a help or tutorial document. The link comes from the server's
// configuration, so only web addresses with a host are opened: tutorial
// videos on the video site (the "tutorial_video_host" setting) in the
// browser, ".mp4" files in the video player, anything else in the in-app
// web page (plain http in the browser). An empty link does nothing.
void jumpDocument(QWidget *context, const QString &title, const QString &link);
