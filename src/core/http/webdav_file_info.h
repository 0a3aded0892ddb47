#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One member of a WebDAV folder listing.
struct WebdavFileInfo
{
    QString path; // the href exactly as the server sent it, usually percent-encoded
    QString size; // getcontentlength, empty when the server gave none
    QDateTime modificationTime; // local time
    QString creationTime; // creationdate, or the epoch in local time ("1970-01-01T08:00:00.000" at UTC+8)
    QString contentType; // always empty

    // The last segment of `path` (the one before a trailing "/" for a
    // folder), percent-decoded once. A display name chosen by the server:
    // never a local file name or path.
    QString name() const;
    bool isDirectory() const;
};

// The members of the folder that a PROPFIND answer (Depth 1) lists, in the
// server's order, without the folder's own entry. Throws FormatError for a
// document that is not well-formed, declares a DTD, nests too deeply, has a
// response without exactly one href or without a propstat, a
// getlastmodified that is missing or not an HTTP date, or no response at
// all: a listing is read whole or not at all.
QList<WebdavFileInfo> treeFromWebDavXml(const QString &xml);
