#include "features/functions/member/member_edit_dialog.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/sheet/chooser_pages.h"

QCoro::Task<> MemberEditDialog::show(QWidget *context, std::optional<MemberBean> member, bool share)
{
    Q_UNUSED(context);
    Q_UNUSED(member);
    Q_UNUSED(share);
    showToast(translate(QStringLiteral("成员编辑即将推出")));
    co_return;
}

void installMemberEditDialog()
{
    ChooserPages::setMemberEditorOpener(
        [](QWidget *context, std::optional<MemberBean> member, bool share) -> QCoro::Task<> {
            return MemberEditDialog::show(context, std::move(member), share);
        });
}
