#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The web picture addresses that answered 404, oldest first, as the file
// "404_urls.json" keeps them: never asked again while they stay listed.
// The file comes back from disk, so it is read as outside data: a JSON array
// of texts of at most 2 KiB each, at most 2000 kept (the newest).
class NotFoundList
{
public:
    static constexpr qsizetype kLimit = 2000;
    static constexpr qsizetype kMaxAddress = 2048;
    // A file larger than every list the limits allow is no such list.
    static constexpr qint64 kMaxFileBytes = kLimit * (kMaxAddress * 6 + 8) + 16;

    // The addresses of a file's bytes, or none of them for anything that is
    // not such an array. Texts too long or not texts are left out, repeats
    // once.
    static QStringList parse(const QByteArray &bytes);
    static QByteArray serialize(const QStringList &addresses);

    void reset(QStringList addresses);
    bool contains(const QString &address) const { return set_.contains(address); }
    // Adds an address not listed yet (at 2000 or more the older half goes
    // first); false when it was there or cannot be kept.
    bool add(const QString &address);
    const QStringList &addresses() const { return addresses_; }
    qsizetype size() const { return addresses_.size(); }

private:
    QStringList addresses_;
    QSet<QString> set_;
};
