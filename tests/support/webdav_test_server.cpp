/*
 * Runs a private Apache process over a temporary folder. The constructor lays out the folders,
 * makes the password file and the certificate, and then tries start(), which picks the ports,
 * writes the configuration and waits for the server to answer. The URLs are built from the ports
 * of the attempt that succeeded, so they hold for the object's whole life. reset() and the log
 * readers work on the folder's files directly and ask nothing of Apache. A setup step that fails
 * throws, while start() returns false so that the constructor can try again.
 */
#include "support/webdav_test_server.h"

#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Absolute paths: the constructor looks for the program with QFileInfo::exists(), which does not
// search PATH.
const QString kApache = QStringLiteral("/usr/sbin/apache2");
const QString kModules = QStringLiteral("/usr/lib/apache2/modules");

// A port nobody listens on right now. Another process may take it before
// Apache binds it; start() then tries again with fresh ports.
int freeLoopbackPort()
{
    // Port 0 lets the system choose. The probe closes when it goes out of scope, which frees the
    // number for Apache to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}

// Makes only the TCP connection, so it works for the TLS port as well: no handshake takes place
// and the self-signed certificate does not matter. Waits at most 500 ms.
bool acceptsConnections(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    const bool connected = socket.waitForConnected(500);
    socket.abort();
    return connected;
}

void runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    // Merged so that readAll() below puts the tool's error output into the exception text too.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started. The exit status
    // is tested before the exit code, because the code means nothing after a crash.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(tool.readAll())).toStdString());
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure. The file is truncated because each attempt of start()
    // writes httpd.conf again with other ports.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// The folders Apache's workers write to belong to the user they run as.
void handToServer(const QString &path)
{
    // Without root the workers run as the user who made the folders, so they can write there
    // already.
    if (!isRoot())
        return;
    const passwd *user = ::getpwnam("nobody");
    const group *users = ::getgrnam("nogroup");
    if (!user || !users)
        throw std::runtime_error("the user nobody or the group nogroup is missing");
    // The iterator yields only what lies below `path`, so the folder itself is put in the list
    // first.
    QStringList paths {path};
    QDirIterator below(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (below.hasNext())
        paths.append(below.next());
    for (const QString &entry : paths) {
        if (::chown(QFile::encodeName(entry).constData(), user->pw_uid, users->gr_gid) != 0)
            throw std::runtime_error(QStringLiteral("cannot hand %1 to nobody").arg(entry).toStdString());
    }
}

} // namespace

WebdavTestServer::WebdavTestServer()
    // Under /tmp rather than the test home: the workers (nobody) must be
    // able to reach the DAV folder, and the test home is private.
    : folder_(QStringLiteral("/tmp/pimo-webdav-XXXXXX"))
{
    if (!folder_.isValid())
        throw std::runtime_error("cannot make the WebDAV server's folder");
    if (!QFileInfo::exists(kApache))
        throw std::runtime_error("Apache is not installed (apache2-bin, see scripts/install-deps.sh)");
    const QString root = folder_.path();
    // QTemporaryDir makes its folder for the owner alone. These rights amount to 0755, so workers
    // running as nobody can pass through it to the files below.
    QFile::setPermissions(root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    QDir(root).mkpath(QStringLiteral("run"));
    QDir(root).mkpath(QStringLiteral("lock"));
    // The workers write the lock database here; it is the folder DavLockDB names in writeConfig().
    handToServer(root + QStringLiteral("/lock"));
    makeDavFolder();
    // -c creates the file, -b takes the password from the arguments instead of prompting for it,
    // and -B hashes it with bcrypt.
    runTool(QStringLiteral("htpasswd"),
            {QStringLiteral("-bcB"), root + QStringLiteral("/htpasswd"), QString::fromUtf8(kUser),
             QString::fromUtf8(kPassword)});
    // -nodes leaves the key without a passphrase, which Apache would otherwise need at start. The
    // address is also given as a subjectAltName of type IP, where clients look when they connect
    // to an address rather than a name.
    runTool(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), root + QStringLiteral("/server.key"), QStringLiteral("-out"),
             root + QStringLiteral("/server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start())
            return;
    }
    // The destructor does not run when a constructor throws, but every failed start() leaves
    // `apache_` empty, so no server stays behind.
    throw std::runtime_error(("Apache did not come up:\n" + errorLog()).toStdString());
}

WebdavTestServer::~WebdavTestServer()
{
    stop();
}

QString WebdavTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/dav/").arg(port_);
}

QString WebdavTestServer::tlsBaseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/dav/").arg(tlsPort_);
}

QString WebdavTestServer::davFolder() const
{
    return folder_.path() + QStringLiteral("/htdocs/dav");
}

void WebdavTestServer::makeDavFolder() const
{
    QDir(folder_.path()).mkpath(QStringLiteral("htdocs/dav/denied"));
    // The folders were just made by the test's own user. Under root they have to be handed over
    // each time, or the workers could not write to them after a reset().
    handToServer(davFolder());
}

void WebdavTestServer::reset()
{
    QDir dav(davFolder());
    // Hidden entries count as well, since mod_dav_fs keeps properties in folders named .DAV; left
    // in place, they would carry over into the next case.
    const QStringList entries = dav.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        const QString path = dav.filePath(entry);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    makeDavFolder();
}

void WebdavTestServer::writeConfig() const
{
    const QString root = folder_.path();
    // %1 is the root folder, %2 the plain port, %3 the TLS port and %4 the module folder, filled
    // in that order by the arg() calls below. The log format's "%>s %u %r" has no digit after its
    // percent signs, so arg() leaves it alone. accessLog() depends on that format's field order.
    // MaxRequestWorkers has to stay within ServerLimit times ThreadsPerChild, here 1 x 16.
    QString config = QStringLiteral(R"(ServerRoot "%1"
ServerName 127.0.0.1
Listen 127.0.0.1:%2
Listen 127.0.0.1:%3
LoadModule mpm_event_module %4/mod_mpm_event.so
LoadModule authn_core_module %4/mod_authn_core.so
LoadModule authn_file_module %4/mod_authn_file.so
LoadModule authz_core_module %4/mod_authz_core.so
LoadModule authz_user_module %4/mod_authz_user.so
LoadModule auth_basic_module %4/mod_auth_basic.so
LoadModule dav_module %4/mod_dav.so
LoadModule dav_fs_module %4/mod_dav_fs.so
LoadModule dir_module %4/mod_dir.so
LoadModule alias_module %4/mod_alias.so
LoadModule ssl_module %4/mod_ssl.so
PidFile "%1/run/httpd.pid"
DefaultRuntimeDir "%1/run"
Mutex file:%1/run default
ErrorLog "%1/error.log"
LogLevel warn
LogFormat "%>s %u %r" plain
CustomLog "%1/access.log" plain
StartServers 1
ServerLimit 1
ThreadsPerChild 16
MinSpareThreads 1
MaxSpareThreads 16
MaxRequestWorkers 16
KeepAlive On
DocumentRoot "%1/htdocs"
DavLockDB "%1/lock/DavLock"
<Directory "%1/htdocs/dav">
  Dav On
  AuthType Basic
  AuthName "pimo"
  AuthBasicProvider file
  AuthUserFile "%1/htpasswd"
  Require valid-user
</Directory>
# "/dav/away/<port>/..." sends the client to the same path on another port.
RedirectMatch 301 "^/dav/away/([0-9]+)/(.*)$" "http://127.0.0.1:$1/dav/$2"
<LocationMatch "^/dav/(denied|forbidden)/$">
  Require all denied
</LocationMatch>
<VirtualHost 127.0.0.1:%3>
  SSLEngine on
  SSLCertificateFile "%1/server.crt"
  SSLCertificateKeyFile "%1/server.key"
</VirtualHost>
)")
                         .arg(root)
                         .arg(port_)
                         .arg(tlsPort_)
                         .arg(kModules);
    // The names must match those in handToServer(), or the workers would not own the folders they
    // write to. Only root can switch users, so otherwise the lines are left out.
    if (isRoot())
        config += QStringLiteral("User nobody\nGroup nogroup\n");
    writeFile(root + QStringLiteral("/httpd.conf"), config.toUtf8());
}

bool WebdavTestServer::start()
{
    port_ = freeLoopbackPort();
    // The first probe has already released its port, so the second call may return the same
    // number.
    do
        tlsPort_ = freeLoopbackPort();
    while (tlsPort_ == port_);
    writeConfig();
    const QString pidFile = folder_.path() + QStringLiteral("/run/httpd.pid");
    // A pid file left by an earlier attempt would otherwise pass for this one's sign of being up.
    QFile::remove(pidFile);

    apache_ = std::make_unique<QProcess>();
    apache_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    apache_->setStandardOutputFile(QProcess::nullDevice());
    // A test program that dies takes its server along.
    apache_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -DFOREGROUND keeps Apache from detaching. The QProcess then stays the server itself, which
    // state() and terminate() rely on.
    apache_->start(
        kApache,
        {QStringLiteral("-f"), folder_.path() + QStringLiteral("/httpd.conf"), QStringLiteral("-DFOREGROUND")});
    if (!apache_->waitForStarted(30000)) {
        apache_.reset();
        return false;
    }
    // Listening on both ports and the pid file written: the server is up,
    // and the ports are its own rather than another process's.
    const QDeadlineTimer deadline(kConditionTimeout);
    while (!deadline.hasExpired()) {
        if (apache_->state() != QProcess::Running) {
            apache_.reset();
            return false;
        }
        // The pid file is tested first, so no connection is tried before it exists.
        if (QFileInfo::exists(pidFile) && acceptsConnections(port_) && acceptsConnections(tlsPort_))
            return true;
        QThread::msleep(50);
    }
    stop();
    return false;
}

void WebdavTestServer::stop()
{
    if (!apache_)
        return;
    if (apache_->state() != QProcess::NotRunning) {
        // SIGTERM: Apache stops its workers and exits.
        apache_->terminate();
        // Kills the process only if it has not ended 30 seconds after the request to stop.
        if (!apache_->waitForFinished(30000)) {
            apache_->kill();
            apache_->waitForFinished(5000);
        }
    }
    apache_.reset();
}

QList<WebdavLogLine> WebdavTestServer::accessLog(qsizetype from) const
{
    QFile file(folder_.path() + QStringLiteral("/access.log"));
    QList<WebdavLogLine> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // `from` counts rows of the file, starting at 0. The file ends with a newline, so the split
    // yields an empty last row, which the field count below drops.
    const QList<QByteArray> rows = file.readAll().split('\n');
    for (qsizetype i = from; i < rows.size(); ++i) {
        // "207 tester PROPFIND /dav/ HTTP/1.1" gives five fields: status, user, method, target and
        // the protocol, which is not kept. A user name with a space in it would shift the later
        // ones.
        const QList<QByteArray> fields = rows.at(i).split(' ');
        if (fields.size() < 4)
            continue;
        lines.append(WebdavLogLine {fields.at(0).toInt(), QString::fromUtf8(fields.at(1)),
                                    QString::fromUtf8(fields.at(2)), QString::fromUtf8(fields.at(3))});
    }
    return lines;
}

bool WebdavTestServer::waitForLogLine(qsizetype from, const std::function<bool(const WebdavLogLine &)> &predicate) const
{
    // The log is read again on every check, so lines that arrive during the wait are seen.
    return processEventsUntil([&] {
        const QList<WebdavLogLine> lines = accessLog(from);
        return std::any_of(lines.cbegin(), lines.cend(), predicate);
    });
}

QString WebdavTestServer::errorLog() const
{
    QFile file(folder_.path() + QStringLiteral("/error.log"));
    // Empty when the log cannot be opened, for instance because Apache ended before creating it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
