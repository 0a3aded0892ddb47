/*
 * Builds the form for a new password typed twice, with a field for the old one on top when the
 * account has a password, and sends the change to the server. hasPassword_ is fixed at
 * construction and decides both the rows and what onConfirm() demands. Enter moves from field to
 * field and confirms in the last one, as the button does. onConfirm() checks the input locally,
 * sends it through AccountFields::send with busy_ as the shared gate, and closes the surrounding
 * dialog after an answer.
 */
#include "features/settings/account/reset_password_page.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/account_fields.h"
#include "features/settings/account/forget_password_page.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/text_controller.h"
#include "widgets/zy_card.h"
#include "widgets/zy_text_field.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace AccountFields;

ResetPasswordPage::ResetPasswordPage(bool hasPassword, QWidget *parent)
    : QWidget(parent)
    , hasPassword_(hasPassword)
    , old_(new TextController(QString(), this))
    , password_(new TextController(QString(), this))
    , confirmation_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("ResetPasswordPage"));
    QList<QWidget *> rows;
    // Only here does oldField_ get a widget; otherwise it stays null, which is why the submit
    // handler further down is attached under a test.
    if (hasPassword_) {
        oldField_ = rowField(old_, QStringLiteral("请输入旧密码"), true, this);
        oldField_->setObjectName(QStringLiteral("OldPasswordField"));
        rows.append(fieldRow(QStringLiteral("旧密码"), oldField_));
    }
    passwordField_ = rowField(password_, hasPassword_ ? QStringLiteral("请输入密码") : QStringLiteral("请输入新密码"),
                              true, this);
    passwordField_->setObjectName(QStringLiteral("NewPasswordField"));
    rows.append(fieldRow(hasPassword_ ? QStringLiteral("密码") : QStringLiteral("新密码"), passwordField_));
    confirmField_ = rowField(confirmation_,
                             hasPassword_ ? QStringLiteral("请再次输入密码") : QStringLiteral("请再次输入新密码"), true,
                             this);
    confirmField_->setObjectName(QStringLiteral("ConfirmPasswordField"));
    rows.append(fieldRow(QStringLiteral("确认密码"), confirmField_));
    if (oldField_)
        oldField_->setOnSubmitted([this](const QString &) { passwordField_->editor()->setFocus(); });
    passwordField_->setOnSubmitted([this](const QString &) { confirmField_->editor()->setFocus(); });
    confirmField_->setOnSubmitted([this](const QString &) {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    });

    forgetLink_ = new LinkText(QStringLiteral("  ") + translate(QStringLiteral("忘记密码？")), 12, [this] {
        // The dialog for a forgotten password opens over this page, which is not closed by it, so
        // the user comes back to the half-filled form.
        QCoro::Task<> shown = ForgetPasswordPage::show(this);
        Q_UNUSED(shown);
    }, this, true, false);
    forgetLink_->setObjectName(QStringLiteral("ResetForgetLink"));
    confirm_ = AccountFields::confirmButton(QStringLiteral("确 定"), QStringLiteral("ResetConfirm"), [this] {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    }, this);

    QVBoxLayout *column = AccountFields::formColumn(this, rows, forgetLink_);
    column->addSpacing(16);
    column->addWidget(confirm_);
    column->addStretch();
}

QCoro::Task<> ResetPasswordPage::onConfirm()
{
    if (busy_)
        co_return;
    dropFocus(this);
    const QString password = password_->text();
    // The new password and its repetition are judged before the old one, so with several faults
    // the toast names the one in the new password first.
    if (const QString problem = AccountTextRules::newPasswordProblem(password, confirmation_->text());
        !problem.isEmpty()) {
        showToast(problem);
        co_return;
    }
    // Trimming comes before the emptiness test: an old password of three spaces becomes the empty
    // text and is refused as missing. Without hasPassword_ no old one is asked for.
    const QString oldPassword = hasPassword_ ? old_->text().trimmed() : QString();
    if (hasPassword_ && oldPassword.isEmpty()) {
        showToast(translate(QStringLiteral("请输入旧密码")));
        co_return;
    }
    // The lambda refers to locals of this coroutine, which stay alive while the request is
    // awaited.
    const std::optional<ResponseBean> answer = co_await AccountFields::send(
        this, busy_, [&] { return Apis::resetPassword(oldPassword, password.trimmed()); });
    if (!answer)
        co_return;
    showToast(translate(QStringLiteral("密码修改成功")));
    closeZyDialog(this);
}
