/*
 * Hands a file to a Python script in a separate process and turns the JSON it prints into a value
 * for the tests. Both readers share one runner, which finds the script through a text file beside
 * the test program.
 */
#include "support/xlsx_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

QString supportScriptPath(const QString &name)
{
    // The file holds the path of a source folder; trimmed() drops its line end. With "/src/app"
    // the result is "/src/app/../tests/support/" plus the name. Without the file it is empty.
    QFile sourceDir(QCoreApplication::applicationDirPath() + QStringLiteral("/source_dir.txt"));
    if (!sourceDir.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(sourceDir.readAll()).trimmed() + QStringLiteral("/../tests/support/") + name;
}

namespace {

nlohmann::json runSupportReader(const QString &script, const QString &path)
{
    QProcess reader;
    // Debian's interpreter, which has python3-openpyxl, whatever is first on PATH.
    reader.start(QStringLiteral("/usr/bin/python3"), {supportScriptPath(script), path});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << reader.readAllStandardError().toStdString();
        return nullptr;
    }
    // The last argument turns exceptions off: output that is not JSON yields a discarded value
    // instead of a throw.
    return nlohmann::json::parse(reader.readAllStandardOutput().toStdString(), nullptr, false);
}

} // namespace

nlohmann::json readXlsx(const QString &path)
{
    return runSupportReader(QStringLiteral("read_xlsx.py"), path);
}

nlohmann::json readZip(const QString &path)
{
    return runSupportReader(QStringLiteral("read_zip.py"), path);
}

QStringList xlsxRowTexts(const nlohmann::json &row)
{
    QStringList texts;
    for (const nlohmann::json &cell : row) {
        if (cell.is_null()) {
            texts.append(QStringLiteral("<none>"));
            continue;
        }
        // A cell is a pair of type and value: ["s", "12"] becomes "12", while ["n", 12] becomes
        // "n:12", so text and number stay distinct.
        const std::string type = cell[0].get<std::string>();
        const QString value = QString::fromStdString(cell[1].is_string() ? cell[1].get<std::string>() : cell[1].dump());
        texts.append(type == "s" ? value : QString::fromStdString(type) + QLatin1Char(':') + value);
    }
    return texts;
}
