#pragma once

#include <QString>

// The picture files this run of the application made itself: copies of
// pictures the user picked and the icons compressed from them, all in the
// private temporary folder. A "file:" reference from anywhere else (a
// server list, a shared book, a stored record) names no file of ours, so
// uploads and deletions of edited pictures go only through these.
namespace OwnImageFiles {

// Records `path`, a file just written into the temporary folder.
void remember(const QString &path);
// Whether `path` is a remembered file that still lies inside the temporary
// folder (compared by canonical path, so links cannot lead out of it).
bool isOwn(const QString &path);
// Deletes a remembered file and forgets it; anything else is left alone.
void removeOwn(const QString &path);
// The local path of a "file:" reference when it names one of our files;
// empty otherwise.
QString ownPathOfReference(const QString &reference);

} // namespace OwnImageFiles
