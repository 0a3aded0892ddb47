#pragma once

#include "core/managers/member_manager.h"

#include <optional>

// Stores a member row and returns its id; archived with `del` 1, of a
// shared book with `sBid`.
inline qint64 storeMember(const QString &name, qint64 sort, std::optional<qint64> del = std::nullopt,
                          std::optional<QString> sBid = std::nullopt)
{
    MemberBean member;
    member.name = name;
    member.sort = sort;
    member.del = del;
    member.sBid = std::move(sBid);
    return *MemberManager::instance().updateMember(member).mid;
}
