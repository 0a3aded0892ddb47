/*
 * Builds a small dialog with its own title row, one masked password field and a confirm button,
 * and sends the typed password to the server as the account's first. Enter in the field and a
 * press on the button both start onConfirm(), which refuses an empty text, sends the rest through
 * AccountFields::send and closes the dialog once an answer is there. busy_ is shared between that
 * call and the test at the start of onConfirm(), so both ways of confirming pass the same gate.
 */
#include "features/settings/account/init_password_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_fields.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace AccountFields;

InitPasswordDialog::InitPasswordDialog(QWidget *parent)
    : QWidget(parent)
    , password_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("InitPasswordDialog"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    QLabel *title = PageKit::text(translate(QStringLiteral("设置初始密码")),
                                  PageKit::TextLook {.size = 17,
                                                     .weight = QFont::DemiBold,
                                                     .color = ZyContextExtensions::color87,
                                                     .alignment = Qt::AlignCenter,
                                                     .wrap = true});
    close_ = new LoginGlyphButton(AppIcon::close, [this] { closeZyDialog(this); }, this);
    close_->setObjectName(QStringLiteral("InitPasswordClose"));
    close_->setFixedSize(40, 40);
    // These 40 pixels match the close button's width at the other end, so the title is centred in
    // the whole row and not just in the space left of the button.
    titleRow->addSpacing(40);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close_);

    QLabel *tip = PageKit::text(translate(QStringLiteral("设置后，可通过手机或邮箱+密码方式登录哦")),
                                PageKit::TextLook {.size = 13,
                                                   .weight = QFont::Normal,
                                                   .color = ZyContextExtensions::color54,
                                                   .alignment = Qt::AlignCenter,
                                                   .wrap = true});
    tip->setWordWrap(true);

    passwordField_ = pillField(password_, QStringLiteral("输入初始密码"), 0, this);
    passwordField_->setObjectName(QStringLiteral("InitPasswordField"));
    passwordField_->setMaximumWidth(350);
    passwordField_->setTextAlign(Qt::AlignHCenter);
    passwordField_->setShowClear(false);
    passwordField_->setAutofocus(true);
    setSecretShown(passwordField_, false);
    passwordField_->setSuffix(eyeToggle(passwordField_, this));
    passwordField_->setOnSubmitted([this](const QString &) {
        // The callback cannot await, so it starts the task and drops the handle; a QCoro task runs
        // on without it.
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    });
    confirm_ = AccountFields::confirmButton(QStringLiteral("确 定"), QStringLiteral("InitPasswordConfirm"), [this] {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    }, this);
    confirm_->setMaximumWidth(350);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(25, 12, 25, 25);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addSpacing(8);
    column->addWidget(tip);
    column->addSpacing(20);
    column->addWidget(passwordField_);
    column->addSpacing(24);
    column->addWidget(confirm_);
}

QCoro::Task<> InitPasswordDialog::show()
{
    // Without a root window there is nothing to open over: the task completes at once, and a
    // caller awaiting it carries on as after a closed dialog.
    QWidget *context = zyRootContext();
    if (!context)
        co_return;
    ZyDialogOptions options;
    // The constructor lays out a title and a close button itself, so the standard header would
    // double them.
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, 400};
    co_await showZyDialog(context, new InitPasswordDialog, std::move(options));
}

QCoro::Task<> InitPasswordDialog::onConfirm()
{
    if (busy_)
        co_return;
    // The local copy lives in the coroutine until the request is over, so the lambda below may
    // refer to it, and the text sent is the text checked here.
    const QString password = password_->text();
    if (password.isEmpty()) {
        showToast(translate(QStringLiteral("请输入密码")));
        co_return;
    }
    // The account has no password yet: the old one is the empty text.
    const std::optional<ResponseBean> answer
        = co_await AccountFields::send(this, busy_, [&] { return Apis::resetPassword(QString(), password); });
    // Without an answer neither the success toast nor the close runs, and the dialog is not
    // touched again from here.
    if (!answer)
        co_return;
    showToast(translate(QStringLiteral("设置成功")));
    closeZyDialog(this);
}
