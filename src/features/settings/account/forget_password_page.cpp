#include "features/settings/account/forget_password_page.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/email_rule.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/account_fields.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/text_controller.h"
#include "widgets/zy_card.h"
#include "widgets/zy_text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace AccountFields;

namespace {

bool isRetrievableAccount(const QString &text)
{
    return isValidEmail(text) || AccountTextRules::isPhoneNumber(text);
}

ZyTextField *forgetCardField(TextController *controller, const QString &hint, QWidget *parent)
{
    auto *field = new ZyTextField(controller, parent);
    field->setHint(translate(hint));
    field->setFixedHeight(50);
    field->setContentPadding(QMargins(12, 0, 4, 0));
    return field;
}

} // namespace

ForgetPasswordPage::ForgetPasswordPage(QWidget *parent)
    : QWidget(parent)
    , countdown_(new AccountCodeCountdown(this))
    , account_(new TextController(QString(), this))
    , code_(new TextController(QString(), this))
    , password_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("ForgetPasswordPage"));
    accountField_ = forgetCardField(account_, QStringLiteral("请输入邮箱或手机号"), this);
    accountField_->setObjectName(QStringLiteral("ForgetAccountField"));
    accountField_->setKeyboardType(ZyTextField::KeyboardType::email);
    accountField_->setAutofocus(true);
    codeField_ = forgetCardField(code_, QStringLiteral("输入验证码"), this);
    codeField_->setObjectName(QStringLiteral("ForgetCodeField"));
    codeButton_ = codeFieldButton(
        codeField_, QStringLiteral("ForgetCodeButton"),
        [this] {
            QCoro::Task<> pressed = onCodePress();
            Q_UNUSED(pressed);
        },
        this);
    passwordField_ = forgetCardField(password_, QStringLiteral("请输入新密码"), this);
    passwordField_->setObjectName(QStringLiteral("ForgetPasswordField"));
    passwordField_->setShowClear(false);
    setSecretShown(passwordField_, false);
    passwordField_->setSuffix(eyeToggle(passwordField_, this));

    accountField_->setOnSubmitted([this](const QString &) { codeField_->editor()->setFocus(); });
    codeField_->setOnSubmitted([this](const QString &) { passwordField_->editor()->setFocus(); });
    passwordField_->setOnSubmitted([this](const QString &) {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    });
    // Only the account and the wait decide the button, never the password.
    account_->listen(this, [this](const QString &text) { countdown_->addressChanged(isRetrievableAccount(text)); });
    const auto showButton = [this] { codeButton_->show(countdown_->countdown().get(), countdown_->sendEnabled().get()); };
    countdown_->countdown().listen(this, [showButton](int) { showButton(); });
    countdown_->sendEnabled().listen(this, [showButton](bool) { showButton(); });
    showButton();

    noCodeLink_ = new LinkText(QStringLiteral("收不到验证码？"), 12, [] {
        TipDialogOptions options;
        options.showService = true;
        QCoro::Task<> shown = showTipDialog(translate(QStringLiteral("提示")),
                                            translate(QStringLiteral("邮箱收不到验证码，请确认是否被放入邮箱的垃圾箱中，或者联系我们处理。")),
                                            options);
        Q_UNUSED(shown);
    }, this, true, false);
    noCodeLink_->setObjectName(QStringLiteral("NoCodeLink"));
    confirm_ = AccountFields::confirmButton(QStringLiteral("确 定"), QStringLiteral("ForgetConfirm"), [this] {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    }, this);

    QVBoxLayout *column = AccountFields::formColumn(this, {accountField_, codeField_}, noCodeLink_);
    column->addWidget(SettingSheetRows::card({passwordField_}));
    column->addSpacing(24);
    column->addWidget(confirm_);
    column->addStretch();
}

QCoro::Task<> ForgetPasswordPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("找回密码"));
    options.constraints = SizeLimits {400, 400, 0, 400};
    co_await showZyDialog(context, new ForgetPasswordPage, std::move(options));
}

QCoro::Task<> ForgetPasswordPage::onCodePress()
{
    if (!countdown_->sendEnabled().get() || busy_)
        co_return;
    dropFocus(this);
    const QString account = account_->text();
    if (!isRetrievableAccount(account)) {
        showToast(translate(QStringLiteral("请输入有效手机号或邮箱")));
        co_return;
    }
    const bool mail = isValidEmail(account);
    accountType_ = mail ? QStringLiteral("mail") : QStringLiteral("mobile");
    const std::optional<ResponseBean> answer = co_await AccountFields::send(this, busy_, [&] {
        return mail ? Apis::sendEmailCode(account, QStringLiteral("forget_pwd"))
                    : Apis::sendSmsCode(account, QStringLiteral("forget_pwd"));
    });
    if (!answer)
        co_return;
    countdown_->start();
    showToast(translate(QStringLiteral("验证码已发送，请注意查收")));
}

bool ForgetPasswordPage::validate()
{
    const auto fail = [](const char *message, ZyTextField *field) {
        showToast(translate(QString::fromUtf8(message)));
        field->editor()->setFocus();
        return false;
    };
    if (!isRetrievableAccount(account_->text()))
        return fail("请输入有效手机号或邮箱", accountField_);
    if (code_->text().isEmpty())
        return fail("请输入验证码", codeField_);
    if (password_->text().isEmpty())
        return fail("请输入新密码", passwordField_);
    return true;
}

QCoro::Task<> ForgetPasswordPage::onConfirm()
{
    if (busy_ || !validate())
        co_return;
    const std::optional<ResponseBean> answer = co_await AccountFields::send(this, busy_, [&] {
        return Apis::forgetPassword(account_->text(), accountType_, code_->text(), password_->text());
    });
    if (!answer)
        co_return;
    closeZyDialog(this);
}
