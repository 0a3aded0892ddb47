#pragma once

#include "platform/file_selector.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Files the user asked for (an export, a template, a picture) are written
// where the user says, never only into the application's hidden folders: a
// save dialog proposes a name in the user's documents folder, and the notice
// afterwards names the file and offers to show it in its folder.
namespace UserFileSave {

// The XDG documents folder, else the download folder, else the home folder.
QString defaultFolder();

// A file name from a title: the characters file systems refuse or read as
// folders are replaced, and the extension is added when missing.
QString fileNameFor(const QString &title, const QString &extension);

// The system's save dialog, starting in defaultFolder() with `suggestedName`
// unless `options` names a folder; the application lock waits while it is
// open. None when the user cancelled, no dialog answers, or it failed
// (logged). The answer ends with ".<extension>" when the user left it off.
QCoro::Task<std::optional<QString>> askLocation(FileDialogOptions options, QString extension);

// Shows `path` in the desktop's file manager; false when nothing took it.
// Tests put a fake in place (none: the desktop).
using Revealer = std::function<bool(const QString &path)>;
void setRevealer(Revealer revealer);
bool reveal(const QString &path);

// The notice of a written file: `lead` (untranslated, "已保存到: " unless
// given) and the path, with the button "打开所在文件夹"; a folder that does
// not open is told as a failure.
void showSaved(const QString &path, const QString &lead = QStringLiteral("已保存到: "));

} // namespace UserFileSave
