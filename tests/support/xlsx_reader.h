#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Reads a workbook with a second, independent reader (openpyxl under the
// system's python3, tests/support/read_xlsx.py): {"sheets": [...], "rows":
// [[[type, value] or null, ...], ...]} of the first sheet. Fails the current
// test and returns null when the reader does not run.
nlohmann::json readXlsx(const QString &path);

// The cells of one read row as texts: a text cell as its text, a cell
// without a value as "<none>", any other cell as "<type>:<value>".
QStringList xlsxRowTexts(const nlohmann::json &row);

// Reads a zip archive with Python's own zipfile (tests/support/read_zip.py):
// [{"name", "utf8", "bytes_hex"}, ...] in archive order. Fails the current
// test and returns null when the reader does not run.
nlohmann::json readZip(const QString &path);

// A helper script of tests/support/ by its file name.
QString supportScriptPath(const QString &name);
