#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

// The server endpoints, one wrapper each.
namespace Apis {

// Deletes pictures the user no longer names: "webdav://" references on the
// user's WebDAV server (through the registered deleter, when WebDAV is set
// up), and web addresses in the signed-in user's own storage folder (the
// address holds ".com/<uid>/") through "users/qcloud_batch_delete". Only the
// user's own addresses are sent, and WebDAV paths that climb out of the store
// ("..") are refused. Completes when done; failures are logged, not raised.
QCoro::Task<> batchDeleteImage(QStringList references);

// The paths below the WebDAV store for a list of "webdav://" references,
// without the prefix; references with ".." path parts are left out.
QStringList webDavPathsToDelete(const QStringList &references);
// The web addresses that lie in the user's own folder of the storage.
QStringList ownStorageAddresses(const QStringList &references, qint64 uid);

// The WebDAV manager registers how it deletes files on the user's server;
// with none registered (WebDAV never set up) WebDAV references are skipped.
using WebDavDeleter = std::function<QCoro::Task<>(QStringList paths)>;
void setWebDavDeleter(WebDavDeleter deleter);

} // namespace Apis
