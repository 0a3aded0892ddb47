#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The group that is never stored: id 0, named "默认分组" in the user's
// language, with the empty server group id.
TagBean defaultTagGroup();

// Adds or edits a tag (or a group with `isGroup`) and hands back the edited
// copy without storing it. `group` is the tag's group to start from,
// `groups` those offered, `book` the shared book whose tags these are.
QCoro::Task<std::optional<TagBean>> showEditTagDailog(QWidget *context, std::optional<TagBean> tag,
                                                      bool isGroup = false, std::optional<TagBean> group = std::nullopt,
                                                      std::optional<QList<TagBean>> groups = std::nullopt,
                                                      std::optional<BillBookBean> book = std::nullopt);

// Picks one of `groups` (the stored groups) or the default group, marking
// `current`; none when dismissed. With `bid` of a shared book the groups
// are told apart by their server ids.
QCoro::Task<std::optional<TagBean>> chooseTagGroup(QWidget *context, QList<TagBean> groups,
                                                   std::optional<TagBean> current,
                                                   std::optional<qint64> bid = std::nullopt);

// The result of the tag dialog's fields, as its confirm builds it.
TagBean editedTag(const std::optional<TagBean> &tag, bool isGroup, const QString &name,
                  const std::optional<QColor> &color, const std::optional<TagBean> &group);
