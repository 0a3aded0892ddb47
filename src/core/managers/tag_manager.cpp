#include "core/managers/tag_manager.h"

TagManager &TagManager::instance()
{
    static TagManager manager;
    return manager;
}

void TagManager::setTags(const QList<TagBean> &tags)
{
    tags_ = tags;
    indexById_.clear();
    for (qsizetype i = 0; i < tags_.size(); ++i) {
        // The first of two rows with one id wins, as a linear search would.
        if (tags_[i].tagId && !indexById_.contains(*tags_[i].tagId))
            indexById_.insert(*tags_[i].tagId, i);
    }
}

std::optional<TagBean> TagManager::tagOf(qint64 tagId) const
{
    const auto found = indexById_.constFind(tagId);
    if (found == indexById_.cend())
        return std::nullopt;
    return tags_[*found];
}
