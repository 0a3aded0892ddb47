// The signing-in screens: the welcome notice, the login page with each panel
// and the last-login marker, the agreement dialog, the nickname dialog, and
// the WeChat panel over a QR page served from loopback.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "common/app_settings.h"
#include "features/auth/login/login_page.h"
#include "features/auth/login/name_init_page.h"
#include "features/auth/login/wechat_pc_login_panel.h"
#include "features/auth/welcome/welcome_page.h"
#include "platform/key_value_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A page standing for the open platform's QR page: a code-like pattern and
// its caption, answered to every request.
class GalleryQrSite : public QTcpServer
{
public:
    // No port is given, so the system picks a free one and serverPort() tells which. Listening on
    // the loopback address keeps the page reachable from this machine only.
    GalleryQrSite()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until nextPendingConnection returns null.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is read and dropped unparsed, so the path and the query that the
                    // panel adds make no difference to the answer.
                    socket->readAll();
                    const QByteArray body = page();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closing waits until the written bytes have been sent, so the answer is not
                    // cut off.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server, which lives as long as the program here;
                // without this they would pile up until its end.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Draws 21 by 21 cells of 8 units, which fills the 168 wide view box. The three corner blocks
    // of 7 by 7 are solid, and elsewhere the remainder decides: cell (8, 0) gives 56 % 5 = 1 and
    // is drawn, cell (9, 0) gives 63 % 5 = 3 and stays blank.
    static QByteArray page()
    {
        QByteArray cells;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                if (((x * 7 + y * 13) % 5 < 2) || (x < 7 && y < 7) || (x > 13 && y < 7) || (x < 7 && y > 13))
                    cells += "<rect x='" + QByteArray::number(x * 8) + "' y='" + QByteArray::number(y * 8)
                        + "' width='8' height='8'/>";
        return "<html><body style='margin:0;font-family:sans-serif;text-align:center;background:#fff'>"
               "<p style='margin-top:24px;font-size:18px'>Scan to sign in</p>"
               "<svg width='168' height='168' viewBox='0 0 168 168'>"
            + cells + "</svg><p style='color:#888'>loopback QR page</p></body></html>";
    }
};

// The WeChat panel reads the open platform's address when it is made: the
// settings point at the loopback page for that moment only.
QWidget *wechatPanelOverLocalPage()
{
    // Static, because the returned panel outlives this call and its page comes from this server.
    // Being local, both objects are first made when a sample is built, not during static
    // initialisation. A later call keeps the port and writes the file anew.
    static GalleryQrSite site;
    static QTemporaryDir folder;
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("app_settings.json")));
    settings.open(QIODevice::WriteOnly);
    settings.write(QStringLiteral(R"({"wechat_open_platform_url":"http://127.0.0.1:%1/connect/qrconnect","wechat_app_id":"wxgallery"})")
                       .arg(site.serverPort())
                       .toUtf8());
    // The file is closed before the settings are reloaded, so that its buffered text is on disk by
    // then.
    settings.close();
    // The order from here matters: point the variable at the file, reload, make the panel, restore
    // the variable, reload again. The panel has to be made between the two reloads.
    const QByteArray before = qgetenv("PIMO_APP_SETTINGS");
    qputenv("PIMO_APP_SETTINGS", settings.fileName().toLocal8Bit());
    AppSettings::instance().reload();
    auto *panel = new WechatPcLoginPanel([](const QString &) {}, [] {});
    // qgetenv gives an empty array for a variable that is not set, so that case is restored by
    // unsetting it, not by leaving an empty value behind.
    if (before.isEmpty())
        qunsetenv("PIMO_APP_SETTINGS");
    else
        qputenv("PIMO_APP_SETTINGS", before);
    // Without this second reload AppSettings would keep the loopback address for the samples built
    // afterwards.
    AppSettings::instance().reload();
    panel->setFixedSize(520, 430);
    panel->show();
    QElapsedTimer waited;
    waited.start();
    // Ends when the spinner is hidden or after eight seconds, whichever comes first. isVisible()
    // is true only while the parents are shown too, so without the show() above the wait would end
    // at once.
    while (waited.elapsed() < 8000 && panel->findChild<QWidget *>(QStringLiteral("WechatSpinner"))->isVisible())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The page paints a moment after it has loaded.
    waited.restart();
    while (waited.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return panel;
}

// Each call writes or removes the stored method before it makes its page, so a value from an
// earlier page does not carry over: the SMS page passes an empty string and clears the "email"
// left by the page before it.
LoginPage *loginPageAt(int panel, const QString &lastMethod)
{
    if (lastMethod.isEmpty())
        KeyValueStore::instance().remove(QString::fromLatin1(LoginPage::kLastLoginMethodKey));
    else
        KeyValueStore::instance().write(QString::fromLatin1(LoginPage::kLastLoginMethodKey), lastMethod.toStdString());
    auto *page = new LoginPage(false);
    page->setFixedSize(760, 620);
    page->panelIndex().set(panel);
    return page;
}

// The GalleryRegistration objects inside are temporaries that are gone after their own statement,
// so registering has to be complete when the constructor returns.
const bool signinRegistered = [] {
    GalleryRegistration(QStringLiteral("signin"), QStringLiteral("Welcome notice"), [] {
        auto *page = new WelcomePage;
        page->setFixedSize(760, 720);
        return galleryRow({{QStringLiteral("first start"), page}});
    });
    GalleryRegistration(QStringLiteral("signin"), QStringLiteral("Login page: the three panels"), [] {
        return galleryRow({{QStringLiteral("account, last login by e-mail"), loginPageAt(0, QStringLiteral("email"))},
                           {QStringLiteral("SMS"), loginPageAt(1, QString())},
                           {QStringLiteral("e-mail, last login by account"), loginPageAt(2, QStringLiteral("account"))}});
    });
    GalleryRegistration(QStringLiteral("signin"), QStringLiteral("Agreement and nickname dialogs"), [] {
        QWidget *agreement = galleryPopupWindowWith(
            [](QWidget *window) {
                auto *page = loginPageAt(0, QString());
                // setParent hides a widget, so show() has to come after it. The dialog is opened
                // last, over a page that already has the window's size.
                page->setParent(window);
                page->setFixedSize(window->size());
                page->show();
                leaveOpen(page->showPolicy());
            },
            QSize(760, 620));
        QWidget *nickname = galleryPopupWindowWith(
            [](QWidget *window) { leaveOpen(NameInitPage::show(window, [] {})); }, QSize(760, 620));
        return galleryRow({{QStringLiteral("请阅读并同意以下条款"), agreement}, {QStringLiteral("昵称"), nickname}});
    });
    GalleryRegistration(QStringLiteral("signin"), QStringLiteral("WeChat QR panel over a loopback page"), [] {
        return galleryRow({{QStringLiteral("the page loaded, 返回 above"), wechatPanelOverLocalPage()}});
    });
    return true;
}();

} // namespace
