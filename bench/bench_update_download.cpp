// A 256 MiB installer served over loopback (from a thread of its own, its
// bytes made as they are sent):
// downloaded by the update service, which streams it into "<name>.part",
// checks its SHA-256 and renames it; against a plain QNetworkAccessManager
// download that writes the same bytes to a file and hashes them as they
// arrive, the base of the ratio. Median and worst, and the program's peak
// resident memory during a download.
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
#include <QtEndian>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kInstallerBytes = 256LL * 1024 * 1024;

// The installer's bytes, each 8-byte word a mix of its position: made as
// they are read, so that the server holds none of them and the program's
// memory is the download's own.
quint64 installerWord(quint64 index)
{
    quint64 z = index + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class InstallerDevice : public QIODevice
{
public:
    InstallerDevice() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return kInstallerBytes; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 from = pos();
        const qint64 count = std::min(maxSize, kInstallerBytes - from);
        // A word at a time; the words' bytes low first, wherever a read starts.
        for (qint64 done = 0; done < count;) {
            const qint64 at = from + done;
            const quint64 word = qToLittleEndian(installerWord(quint64(at / 8)));
            const qint64 offset = at % 8;
            const qint64 take = std::min<qint64>(8 - offset, count - done);
            std::memcpy(data + done, reinterpret_cast<const char *>(&word) + offset, size_t(take));
            done += take;
        }
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

QString installerDigest()
{
    static const QString digest = [] {
        InstallerDevice device;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&device);
        return QString::fromLatin1(hash.result().toHex());
    }();
    return digest;
}

// Starts a new peak of the program's resident memory (VmHWM) from now.
void restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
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
        // Sent as the connection takes it, a chunk at a time.
        server.route(QStringLiteral("/pimo-desktop.deb"),
                     [](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                         responder.write(new InstallerDevice, QByteArrayLiteral("application/octet-stream"));
                     });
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
    double peak = 0;
    for (auto _ : state) {
        DesktopAppUpdateService service;
        restartPeak();
        const auto start = std::chrono::steady_clock::now();
        const QString path = QCoro::waitFor(service.downloadUpdate(info, [](double) {}));
        times.push_back(millisecondsSince(start));
        peak = std::max(peak, residentMib().second);
        if (QFileInfo(path).size() != kInstallerBytes) {
            state.SkipWithError("the installer did not arrive whole");
            break;
        }
        QFile::remove(path);
    }
    reportMedianAndWorst(state, times);
    // The most the program held during a download, the server's side in it.
    state.counters["peak_mib"] = peak;
}

void BM_PlainDownloadAndHash(benchmark::State &state)
{
    (void)installerDigest();
    const QUrl url(installerUrl());
    QTemporaryDir folder;
    QNetworkAccessManager network;
    std::vector<double> times;
    double peak = 0;
    for (auto _ : state) {
        restartPeak();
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
        peak = std::max(peak, residentMib().second);
        reply->deleteLater();
        if (!matched) {
            state.SkipWithError("the plain download's digest did not match");
            break;
        }
    }
    reportMedianAndWorst(state, times);
    state.counters["peak_mib"] = peak;
}

BENCHMARK(BM_UpdateServiceDownload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDownloadAndHash)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

PIMO_BENCHMARK_MAIN();
