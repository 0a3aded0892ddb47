#include "features/settings/account/bind_mobile_mail_dialog.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/email_rule.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/account_fields.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace AccountFields;

BindMobileMailDialog::BindMobileMailDialog(int kind, QWidget *parent)
    : QWidget(parent)
    , kind_(kind)
    , countdown_(new AccountCodeCountdown(this))
    , account_(new TextController(QString(), this))
    , code_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("BindMobileMailDialog"));
    setMaximumWidth(350);
    accountField_ = pillField(account_, isMobile() ? QStringLiteral("手机号") : QStringLiteral("邮箱"),
                              isMobile() ? LoginGlyphs::phone : LoginGlyphs::at, this);
    accountField_->setObjectName(QStringLiteral("BindAccountField"));
    accountField_->setKeyboardType(isMobile() ? ZyTextField::KeyboardType::number : ZyTextField::KeyboardType::email);
    accountField_->setAutofocus(true);
    if (isMobile())
        lineEditOf(accountField_)->setMaxLength(11);
    codeField_ = pillField(code_, QStringLiteral("输入验证码"), LoginGlyphs::mail, this);
    codeField_->setObjectName(QStringLiteral("BindCodeField"));
    codeButton_ = codeFieldButton(
        codeField_, QStringLiteral("BindCodeButton"),
        [this] {
            QCoro::Task<> pressed = onCodePress();
            Q_UNUSED(pressed);
        },
        this);
    accountField_->setOnSubmitted([this](const QString &) { codeField_->editor()->setFocus(); });
    codeField_->setOnSubmitted([this](const QString &) {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    });
    account_->listen(this, [this](const QString &text) {
        countdown_->addressChanged(isMobile() ? AccountTextRules::isBindableMobile(text) : isValidEmail(text));
    });
    const auto showButton = [this] { codeButton_->show(countdown_->countdown().get(), countdown_->sendEnabled().get()); };
    countdown_->countdown().listen(this, [showButton](int) { showButton(); });
    countdown_->sendEnabled().listen(this, [showButton](bool) { showButton(); });
    showButton();
    confirm_ = AccountFields::confirmButton(QStringLiteral("立即绑定"), QStringLiteral("BindConfirm"), [this] {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    }, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);
    column->addWidget(accountField_);
    column->addSpacing(15);
    column->addWidget(codeField_);
    column->addSpacing(30);
    column->addWidget(confirm_);
}

QCoro::Task<bool> BindMobileMailDialog::show(QWidget *context, int kind)
{
    auto *dialog = new BindMobileMailDialog(kind);
    ZyDialogOptions options;
    options.title = translate(kind == 1 ? QStringLiteral("绑定手机号") : QStringLiteral("绑定邮箱"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.barrierDismissible = false;
    const std::optional<QVariant> result = co_await showZyDialog(context, dialog, std::move(options));
    co_return result && result->toBool();
}

QCoro::Task<> BindMobileMailDialog::onCodePress()
{
    if (!countdown_->sendEnabled().get() || busy_)
        co_return;
    dropFocus(this);
    const QString address = account_->text();
    if (!isMobile() && !isValidEmail(address)) {
        showToast(translate(QStringLiteral("邮箱格式错误")));
        co_return;
    }
    const std::optional<ResponseBean> answer = co_await AccountFields::send(this, busy_, [&] {
        return isMobile() ? Apis::sendSmsCode(address, QStringLiteral("bind"))
                          : Apis::sendEmailCode(address, QStringLiteral("bind"));
    });
    if (!answer)
        co_return;
    countdown_->start();
    showToast(translate(QStringLiteral("验证码已发送，请注意查收")));
    codeField_->editor()->setFocus();
}

QCoro::Task<> BindMobileMailDialog::onConfirm()
{
    if (busy_)
        co_return;
    if (account_->text().isEmpty()) {
        showToast(translate(isMobile() ? QStringLiteral("请输入手机号") : QStringLiteral("请输入邮箱")));
        accountField_->editor()->setFocus();
        co_return;
    }
    if (code_->text().isEmpty()) {
        showToast(translate(QStringLiteral("请输入验证码")));
        codeField_->editor()->setFocus();
        co_return;
    }
    Apis::AccountBindFields fields;
    if (isMobile()) {
        fields.mobile = account_->text();
        fields.smsCode = code_->text();
    } else {
        fields.mail = account_->text();
        fields.mailCode = code_->text();
    }
    const std::optional<ResponseBean> answer
        = co_await AccountFields::send(this, busy_, [&] { return Apis::accountBind(std::move(fields)); });
    if (!answer)
        co_return;
    showToast(translate(QStringLiteral("绑定成功")));
    closeZyDialog(this, QVariant(true));
}
