#pragma once

#include "core/db/beans/tag_bean.h"

#include <QHash>
#include <QList>

#include <optional>

// The process-wide cache of tags; loading is the caller's.
class TagManager
{
public:
    static TagManager &instance();

    void setTags(const QList<TagBean> &tags);
    // In the order they were set.
    const QList<TagBean> &tags() const { return tags_; }
    std::optional<TagBean> tagOf(qint64 tagId) const;

private:
    TagManager() = default;
    QList<TagBean> tags_;
    QHash<qint64, qsizetype> indexById_;
};
