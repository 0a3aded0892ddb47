// The fake services of the tests as one program, for trying the application
// against them by hand or from a test that runs two installations:
//
//   pimo_dev_server --state <folder> [--port <port>]
//
// It listens on 127.0.0.1 (a free port unless one is given), prints its base
// address on the first line of its output, and keeps the accounts and the
// shared books in <folder>/server_state.json, written after every request,
// so that they outlast a restart. The cloud backup, theme market and picture
// store answer as in the tests and start empty at every run.
#include "dev_server/dev_accounts.h"
#include "support/fake_account_service.h"
#include "support/fake_backup_service.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/fake_theme_market.h"

#include "common/random_id.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

Json readState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    Json state = Json::parse(file.readAll().toStdString(), nullptr, false);
    return state.is_object() ? state : Json::object();
}

bool writeState(const QString &path, const Json &state)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::fromStdString(state.dump()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The fake services of the tests on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("Folder of the kept state."),
                                         QStringLiteral("folder"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (default: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(stateOption);
    parser.addOption(portOption);
    parser.process(application);
    if (!parser.isSet(stateOption)) {
        std::fprintf(stderr, "pimo_dev_server: --state <folder> is required\n");
        return 2;
    }
    bool portRead = false;
    const uint port = parser.value(portOption).toUInt(&portRead);
    if (!portRead || port > 65535) {
        std::fprintf(stderr, "pimo_dev_server: --port takes a number up to 65535\n");
        return 2;
    }
    const QString folder = parser.value(stateOption);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "pimo_dev_server: cannot make %s\n", qPrintable(folder));
        return 2;
    }
    const QString statePath = QDir(folder).filePath(QStringLiteral("server_state.json"));
    Json state = readState(statePath);
    QByteArray secret = QByteArray::fromStdString(state.value("secret", std::string()));
    if (secret.isEmpty())
        secret = randomId(43).toLatin1();

    std::unique_ptr<FakeServer> server;
    try {
        server = std::make_unique<FakeServer>(quint16(port));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pimo_dev_server: %s\n", error.what());
        return 1;
    }
    server->setRecording(false);
    // The later of two services answering one route wins: the backup's upload
    // credentials over the picture store's.
    FakeThemeMarket themes(*server);
    FakeImageStore pictures(*server, 0);
    FakeBackupService backups(*server);
    FakeAccountService bindings(*server);
    DevAccounts accounts(*server, secret);
    FakeShareBookService books(*server);
    books.serveUsers([&accounts](const FakeRequest &request) { return accounts.userOf(request); });
    accounts.restore(state.value("accounts", Json::object()));
    books.restore(state.value("share_books", Json::object()));

    server->afterEachRequest([&] {
        const Json kept {
            {"secret", secret.toStdString()}, {"accounts", accounts.state()}, {"share_books", books.state()}};
        if (!writeState(statePath, kept))
            std::fprintf(stderr, "pimo_dev_server: cannot write %s\n", qPrintable(statePath));
    });

    std::printf("%s\n", qPrintable(server->baseUrl()));
    std::fflush(stdout);
    return application.exec();
}
