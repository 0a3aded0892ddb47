// Packing and encrypting a 100 MB database copy into a backup file, and back,
// against the shell's `gzip -6` plus `openssl enc -aes-256-cbc` on the same
// file in the same run. The "ratio" counter is our time over the shell's.
#include "support/bench_main.h"
#include "support/shell_timer.h"

#include "common/file_util.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks work on one generated 100 MiB file: each iteration times the FileUtil calls,
// then runs the shell tools, so the two sums behind "ratio" come from interleaved runs. The
// encrypt side hands its packed file straight to encryption; the restore side prepares one backup
// and one shell archive before its loop and unpacks them in every iteration. Scratch files share
// the temporary folder under fixed names.
constexpr qint64 kSourceSize = 100LL * 1024 * 1024;

// Rows that compress about as well as a bookkeeping database does: repeated
// structure with varying numbers and names.
QString sourceFile()
{
    // The static initialiser writes the file on the first call only; later calls return the same
    // path, so both benchmarks read identical bytes.
    static const QString path = [] {
        const QString file = QDir(directories().temporaryPath()).filePath(QStringLiteral("source.db"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        auto *random = QRandomGenerator::global();
        static const char *const names[] = {"餐饮", "交通", "购物", "工资", "房租", "Coffee", "Groceries"};
        QByteArray chunk;
        // Rows gather in memory and go out in pieces just over 1 MiB, so the test must add the
        // unwritten chunk to the file's size.
        while (out.size() + chunk.size() < kSourceSize) {
            chunk.append(QStringLiteral("INSERT INTO bill VALUES(%1,%2,'%3',%4.%5,%6);\n")
                             .arg(random->bounded(1'000'000))
                             .arg(1'700'000'000'000LL + random->bounded(100'000'000))
                             .arg(QString::fromUtf8(names[random->bounded(7)]))
                             .arg(random->bounded(10'000))
                             .arg(random->bounded(100), 2, 10, QLatin1Char('0'))
                             .arg(random->bounded(20))
                             .toUtf8());
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        // The last row usually runs past the target; cutting it makes the size exactly 104,857,600
        // bytes, which the restore check compares against.
        out.resize(kSourceSize);
        return file;
    }();
    return path;
}

QString copyOf(const QString &path, const QString &name)
{
    // QFile::copy refuses to overwrite, so a leftover of the same name has to go first.
    const QString copy = QDir(directories().temporaryPath()).filePath(name);
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

// The shell gets a password of the same length as the built-in one.
const QString kShellPassword = QStringLiteral("pass:0123456789012345678901234567890123456789abcdefghij");

// The reference: gzip -6, then AES-256-CBC by the openssl tool.
QString shellEncryptCommand(const QString &source, const QString &folder)
{
    // gzip -c leaves the source in place, and && starts openssl only if gzip succeeded. The
    // resulting ref.gz.enc is what the restore benchmark decrypts.
    return QStringLiteral("gzip -6 -c '%1' > '%2/ref.gz' && openssl enc -aes-256-cbc -pbkdf2 -pass %3 "
                          "-in '%2/ref.gz' -out '%2/ref.gz.enc'")
        .arg(source, folder, kShellPassword);
}

void BM_BackupZipEncrypt(benchmark::State &state)
{
    const QString source = sourceFile();
    const QString temp = directories().temporaryPath();
    double ours = 0;
    double shell = 0;
    for (auto _ : state) {
        // Copied before the timer starts, so the copying is in neither figure.
        const QString copy = copyOf(source, QStringLiteral("copy.db"));
        QElapsedTimer timer;
        timer.start();
        const QString backup = FileUtil::encryptFile(FileUtil::zipFile(copy));
        const double seconds = timer.nsecsElapsed() / 1e9;
        // With manual time only this value counts as the iteration's time; the copy, the shell run
        // and the removal stay out of it.
        state.SetIterationTime(seconds);
        ours += seconds;
        shell += runShell(shellEncryptCommand(source, temp));
        QFile::remove(backup);
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["shell_s"] = shell / double(state.iterations());
    // A ratio of sums, not a mean of ratios: 6 s of ours over 8 s of the shell's gives 0.75, and
    // below 1 we are faster.
    state.counters["ratio"] = ours / shell;
    state.SetBytesProcessed(state.iterations() * kSourceSize);
}
BENCHMARK(BM_BackupZipEncrypt)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BackupDecryptUnzip(benchmark::State &state)
{
    const QString source = sourceFile();
    const QString temp = directories().temporaryPath();
    // Made once, outside the timing. Every iteration decrypts this same file, so the loop relies
    // on decryptFile leaving it in place.
    const QString backup = FileUtil::encryptFile(FileUtil::zipFile(copyOf(source, QStringLiteral("restore.db"))));
    runShell(shellEncryptCommand(source, temp));
    double ours = 0;
    double shell = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString restored = FileUtil::unzipFile(FileUtil::decryptFile(backup));
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        // Only the size is compared, after the time is taken; changed bytes of the same length
        // would pass.
        if (QFileInfo(restored).size() != kSourceSize)
            state.SkipWithError("restored file has the wrong size");
        QFile::remove(restored);
        // The markers go by number, not position: %1 is the folder and %2 the password. The pipe
        // lets gzip unpack while openssl is still decrypting.
        shell += runShell(QStringLiteral("openssl enc -d -aes-256-cbc -pbkdf2 -pass %2 -in '%1/ref.gz.enc' "
                                         "| gzip -d -c > '%1/ref.out'")
                              .arg(temp, kShellPassword));
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["shell_s"] = shell / double(state.iterations());
    state.counters["ratio"] = ours / shell;
    state.SetBytesProcessed(state.iterations() * kSourceSize);
}
BENCHMARK(BM_BackupDecryptUnzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
