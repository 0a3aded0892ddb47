#include "support/xlsx_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString scriptPath()
{
    QFile sourceDir(QCoreApplication::applicationDirPath() + QStringLiteral("/source_dir.txt"));
    if (!sourceDir.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(sourceDir.readAll()).trimmed() + QStringLiteral("/../tests/support/read_xlsx.py");
}

} // namespace

nlohmann::json readXlsx(const QString &path)
{
    QProcess reader;
    // Debian's interpreter, which has python3-openpyxl, whatever is first on PATH.
    reader.start(QStringLiteral("/usr/bin/python3"), {scriptPath(), path});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "read_xlsx.py failed: " << reader.readAllStandardError().toStdString();
        return nullptr;
    }
    return nlohmann::json::parse(reader.readAllStandardOutput().toStdString(), nullptr, false);
}

QStringList xlsxRowTexts(const nlohmann::json &row)
{
    QStringList texts;
    for (const nlohmann::json &cell : row) {
        if (cell.is_null()) {
            texts.append(QStringLiteral("<none>"));
            continue;
        }
        const std::string type = cell[0].get<std::string>();
        const QString value = QString::fromStdString(cell[1].is_string() ? cell[1].get<std::string>() : cell[1].dump());
        texts.append(type == "s" ? value : QString::fromStdString(type) + QLatin1Char(':') + value);
    }
    return texts;
}
