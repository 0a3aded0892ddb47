#pragma once

#include "core/db/beans/member_bean.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The member editor: creates a member (`member` none) or changes one, of a
// shared book when `share`. Until the editor itself is built it tells the
// user that editing members is yet to come.
class MemberEditDialog
{
public:
    static QCoro::Task<> show(QWidget *context, std::optional<MemberBean> member = std::nullopt, bool share = false);
};

// Makes the member choosers' add tiles open MemberEditDialog::show.
void installMemberEditDialog();
