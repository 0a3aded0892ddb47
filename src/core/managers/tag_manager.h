#pragma once

#include "common/observable.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>

#include <optional>

class SqlBatch;

// The process-wide keeper of the tags and owner of the bill-to-tag links
// (`bill_tag_rel`, an index of the bills' tags text). The cache mirrors
// table `tag` through a live query once `init` ran.
class TagManager
{
public:
    static TagManager &instance();

    // Drops the earlier subscription, loads every tag and follows the table
    // from then on. Runs at start-up and again after the file was replaced.
    QCoro::Task<> init();
    void reload();

    // Every tag row in the table's `sort` order, deleted ones included.
    const QList<TagBean> &tags() const { return tags_.get(); }
    Observable<QList<TagBean>> &observableTags() { return tags_; }
    // Test only: replaces the cache without the database.
    void setTags(const QList<TagBean> &tags);

    std::optional<TagBean> tagOf(qint64 tagId) const;
    std::optional<TagBean> tagOfSTagId(const QString &sTagId) const;
    // Read from the table, in the order of `tagIds`; unknown ids are skipped.
    // Empty while the database is closing.
    QList<TagBean> tagsOf(const QList<qint64> &tagIds) const;

    // None, with nothing written, when another tag of the same shared book
    // and group already has that name; else the saved tag (a new one with
    // its key).
    std::optional<TagBean> updateTag(TagBean tag);
    // All inserted when the first has no key, else all updated.
    void updateTags(const QList<TagBean> &tags);
    bool isTagUsing(const TagBean &tag) const;

    // Queues in the caller's batch the rewrite of the links of bill `rid`:
    // one per tag with a key above 0.
    void recreateBillTagRel(const QList<TagBean> &tags, qint64 rid, SqlBatch &batch) const;
    // Without a batch the links go at once and the table is announced.
    void deleteTagRels(const QList<qint64> &rids, SqlBatch *batch = nullptr) const;
    // Removes the tag, its links and its id from the tags text of its bills,
    // all in one transaction; raises and leaves everything as it was when
    // any of it fails.
    void deleteTag(const TagBean &tag);

private:
    TagManager() = default;
    void replaceTags(const QList<TagBean> &tags);

    Observable<QList<TagBean>> tags_;
    QHash<qint64, qsizetype> indexById_;
    QuerySubscription subscription_;
};
