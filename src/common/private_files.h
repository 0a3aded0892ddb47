#pragma once

#include <QFileDevice>
#include <QByteArray>
#include <QString>

// The application keeps its user's books, pictures and logs: every folder it
// creates is 0700 and every file 0600.
QFileDevice::Permissions privateFolderPermissions();
QFileDevice::Permissions privateFilePermissions();

// Creates `path` and each missing parent as 0700 (folders already there keep
// their mode); true when `path` is a folder afterwards.
bool makePrivatePath(const QString &path);

// Replaces `path` with `bytes` in one step (a crash leaves the old file or
// the new one), as an owner-only file; false, with the reason in `error`
// when given, when it could not.
bool writePrivateFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Narrows the process's file-creation mask to the owner, so that what
// libraries create on the application's behalf (SQLite's journals, Qt's
// temporary files, image writers) is private as well.
void restrictNewFileModes();
