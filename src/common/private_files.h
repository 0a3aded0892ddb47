#pragma once

#include <QFileDevice>
#include <QString>

// The application keeps its user's books, pictures and logs: every folder it
// creates is 0700 and every file 0600.
QFileDevice::Permissions privateFolderPermissions();
QFileDevice::Permissions privateFilePermissions();

// Creates `path` and each missing parent as 0700 (folders already there keep
// their mode); true when `path` is a folder afterwards.
bool makePrivatePath(const QString &path);

// Narrows the process's file-creation mask to the owner, so that what
// libraries create on the application's behalf (SQLite's journals, Qt's
// temporary files, image writers) is private as well.
void restrictNewFileModes();
