#pragma once

#include "common/image_source.h"

#include <QImage>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Photo lists of bills and the records around them hold pictures and PDF
// attachments side by side. These helpers are the one place that says which
// is which and what a reference may load, so every view agrees.

// True when the reference names a PDF: the path of the trimmed text read as
// a URI (the whole text when it is no URI), lower-cased, ends in ".pdf". A
// query or fragment after the name does not hide it.
bool isPdfReference(const QString &reference);

// A web address or a file on the user's WebDAV server.
bool isRemotePhotoReference(const QString &reference);

// Where a photo reference may be read from: web addresses, packaged assets
// and "file:" references that stay inside the picture store. None for WebDAV
// files (not reachable from the views yet) and for every other text: bare
// paths arrive with synced and restored bills and are never opened.
std::optional<ImageSource> billPhotoSource(const QString &reference);

// "<temporary folder>/pdf_preview_<md5 of the reference>.pdf", where a web
// PDF is kept once fetched.
QString pdfPreviewPath(const QString &reference);

// The local file of a PDF reference. A web PDF is fetched once into its
// preview file, written under another name and moved there only when the
// whole body arrived, so an interrupted fetch is never taken for the file;
// a "file:" reference resolves inside the picture store. None for anything
// else and for every failure.
QCoro::Task<std::optional<QString>> resolvePdfFilePath(QString reference);

// Every page of a local PDF drawn at `dotsPerInch`; empty when the file is
// no readable PDF.
QList<QImage> renderPdfPages(const QString &path, double dotsPerInch);
