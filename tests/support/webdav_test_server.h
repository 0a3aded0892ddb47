#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// One line of the server's access log: what it was asked and answered.
struct WebdavLogLine
{
    int status = 0;
    QString user; // "-" when the request carried no accepted credentials
    QString method;
    QString target; // the request target as sent, still percent-encoded
};

// A real WebDAV server for the tests: Apache 2.4 with mod_dav and mod_dav_fs
// on two free loopback ports, configured in a temporary folder of its own.
// Plain HTTP serves the DAV folder at "/dav/" behind Basic authentication
// (kUser, kPassword); "/dav/denied/" (a folder) and "/dav/forbidden/" (none)
// answer 403 to everything while what lies below them is served; "/dav/away/<port>/<path>" redirects to "/dav/<path>"
// on that port of 127.0.0.1; a TLS listener serves the same folder with a
// self-signed certificate that no trust store knows. Run as root, the server
// answers as nobody/nogroup. Throws std::runtime_error when Apache does not
// come up; stops it when destroyed.
class WebdavTestServer
{
public:
    static constexpr const char *kUser = "tester";
    // A colon and Chinese text: both must survive the Basic header.
    static constexpr const char *kPassword = "pa ss:词";

    WebdavTestServer();
    ~WebdavTestServer();
    WebdavTestServer(const WebdavTestServer &) = delete;
    WebdavTestServer &operator=(const WebdavTestServer &) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/dav/"
    QString baseUrl() const;
    // "https://127.0.0.1:<tls port>/dav/"
    QString tlsBaseUrl() const;
    // The local folder behind "/dav/".
    QString davFolder() const;

    // Empties the DAV folder (the denied folder is made again).
    void reset();
    // The access log from line `from` on; lines appear once Apache has
    // finished the request, which may be a moment after the client has
    // its answer.
    QList<WebdavLogLine> accessLog(qsizetype from = 0) const;
    // Waits until the log holds a line from `from` on for which
    // `predicate` holds; false after the condition time-out.
    bool waitForLogLine(qsizetype from, const std::function<bool(const WebdavLogLine &)> &predicate) const;
    QString errorLog() const;

private:
    bool start();
    void stop();
    void writeConfig() const;
    void makeDavFolder() const;

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> apache_;
    int port_ = 0;
    int tlsPort_ = 0;
};

// One server for every case of a suite: `Base` is the suite's fixture base.
// A server that did not come up fails each case with Apache's complaint.
template<class Base> class WebdavServerSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        try {
            server = std::make_unique<WebdavTestServer>();
        } catch (const std::exception &error) {
            startFailure = error.what();
        }
    }
    static void TearDownTestSuite() { server.reset(); }

    // Null when the server did not start; `startFailure` says why.
    static inline std::unique_ptr<WebdavTestServer> server;
    static inline std::string startFailure;
};
