// A 256 MiB installer served over loopback (from a thread of its own):
// downloaded by the update service, which streams it into "<name>.part",
// checks its SHA-256 and renames it; against a plain QNetworkAccessManager
// download that writes the same bytes to a file and hashes them as they
// arrive, the base of the ratio. Median and worst.
#include "support/bench_events.h"
#include "support/bench_main.h"

#include "features/settings/desktop_app_update_service.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

constexpr qint64 kInstallerBytes = 256LL * 1024 * 1024;

const QByteArray &installer()
{
    static const QByteArray bytes = [] {
        QByteArray made(kInstallerBytes, Qt::Uninitialized);
        quint32 state = 0x9E3779B9u;
        auto *words = reinterpret_cast<quint32 *>(made.data());
        for (qint64 i = 0; i < kInstallerBytes / 4; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            words[i] = state;
        }
        return made;
    }();
    return bytes;
}

QString installerDigest()
{
    static const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(installer(), QCryptographicHash::Sha256).toHex());
    return digest;
}

// Serves the installer under "/pimo-desktop.deb" until the program ends.
class InstallerServer : public QThread
{
public:
    quint16 start()
    {
        QThread::start();
        while (port_.load() == 0)
            QThread::msleep(5);
        return port_.load();
    }

protected:
    void run() override
    {
        QHttpServer server;
        const QByteArray body = installer();
        server.route(QStringLiteral("/pimo-desktop.deb"),
                     [body] { return QHttpServerResponse("application/octet-stream", body); });
        port_.store(server.listen(QHostAddress::LocalHost, 0));
        exec();
    }

private:
    std::atomic<quint16> port_ {0};
};

QString installerUrl()
{
    // Started once and left running: the program's end takes it down.
    static const quint16 port = [] { return (new InstallerServer)->start(); }();
    return QStringLiteral("http://127.0.0.1:%1/pimo-desktop.deb").arg(port);
}

void BM_UpdateServiceDownload(benchmark::State &state)
{
    (void)installerDigest();
    DesktopUpdateInfo info;
    info.platform = QStringLiteral("linux");
    info.latestVersionName = QStringLiteral("9.9.9");
    info.latestVersionCode = 999;
    info.downloadUrl = installerUrl();
    info.sha256 = installerDigest();
    info.fileSize = kInstallerBytes;
    info.hasUpdateInfo = true;
    info.hasUpdate = true;
    std::vector<double> times;
    for (auto _ : state) {
        DesktopAppUpdateService service;
        const auto start = std::chrono::steady_clock::now();
        const QString path = QCoro::waitFor(service.downloadUpdate(info, [](double) {}));
        times.push_back(millisecondsSince(start));
        if (QFileInfo(path).size() != kInstallerBytes) {
            state.SkipWithError("the installer did not arrive whole");
            break;
        }
        QFile::remove(path);
    }
    reportMedianAndWorst(state, times);
}

void BM_PlainDownloadAndHash(benchmark::State &state)
{
    (void)installerDigest();
    const QUrl url(installerUrl());
    QTemporaryDir folder;
    QNetworkAccessManager network;
    std::vector<double> times;
    for (auto _ : state) {
        QFile file(folder.filePath(QStringLiteral("plain.deb")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the plain download");
            break;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const auto start = std::chrono::steady_clock::now();
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const QByteArray chunk = reply->readAll();
            file.write(chunk);
            hash.addData(chunk);
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray rest = reply->readAll();
        file.write(rest);
        hash.addData(rest);
        file.close();
        const bool matched = QString::fromLatin1(hash.result().toHex()) == installerDigest();
        times.push_back(millisecondsSince(start));
        reply->deleteLater();
        if (!matched) {
            state.SkipWithError("the plain download's digest did not match");
            break;
        }
    }
    reportMedianAndWorst(state, times);
}

BENCHMARK(BM_UpdateServiceDownload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDownloadAndHash)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
