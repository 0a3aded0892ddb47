#include "features/auth/login/name_init_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/profile/profile_bean.h"
#include "core/http/apis.h"
#include "features/auth/login/login_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

ZyTextField *outlinedField(TextController *controller, const QString &hint, QWidget *parent)
{
    auto *field = new ZyTextField(controller, parent);
    field->setHint(translate(hint));
    field->setTextAlign(Qt::AlignHCenter);
    field->setFixedHeight(50);
    field->setBorderRadius(CornerRadii::all(25));
    field->setBackgroundColor(isLoginDark() ? AppTheme::instance().installed().card
                                                                         : QColor(0xF0, 0xF0, 0xF0));
    return field;
}

} // namespace

NameInitPage::NameInitPage(std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent)
    , onComplete_(std::move(onComplete))
    , nickname_(new TextController(DataCenter::instance().profile().get().nickname.value_or(QString()), this))
    , password_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("NameInitPage"));
    nicknameField_ = outlinedField(nickname_, QStringLiteral("昵称"), this);
    nicknameField_->setObjectName(QStringLiteral("NicknameField"));
    passwordField_ = outlinedField(password_, QStringLiteral("(选填)"), this);
    passwordField_->setObjectName(QStringLiteral("InitPasswordField"));
    if (auto *edit = qobject_cast<QLineEdit *>(passwordField_->editor()))
        edit->setEchoMode(QLineEdit::Password);
    const auto submit = [this](const QString &) {
        QCoro::Task<> run = onSubmit();
        Q_UNUSED(run);
    };
    passwordField_->setOnSubmitted(submit);
    nicknameField_->setOnSubmitted([this](const QString &) { passwordField_->editor()->setFocus(); });
    confirm_ = new WideButton(QStringLiteral("确 定"), [this] {
        QCoro::Task<> run = onSubmit();
        Q_UNUSED(run);
    }, this);
    confirm_->setObjectName(QStringLiteral("NameInitConfirm"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 40, 30, 30);
    column->setSpacing(0);
    column->addWidget(nicknameField_);
    column->addSpacing(15);
    column->addWidget(passwordField_);
    column->addSpacing(50);
    column->addWidget(confirm_);
    column->addStretch();
}

QCoro::Task<> NameInitPage::show(QWidget *context, std::function<void()> onComplete)
{
    auto *page = new NameInitPage(std::move(onComplete));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    options.constraints = SizeLimits {0, 420, 0, 440};
    // Neither Escape nor the back action leaves the page: only its button.
    setZyDialogDismissGuard(page, []() -> QCoro::Task<bool> { co_return false; });
    co_await showZyDialog(context, page, std::move(options));
}

QCoro::Task<> NameInitPage::onSubmit()
{
    if (submitting_)
        co_return;
    const QString nickname = nickname_->text();
    if (nickname.isEmpty()) {
        showToast(translate(QStringLiteral("请输入昵称")));
        co_return;
    }
    submitting_ = true;
    QPointer<NameInitPage> self(this);
    showLoading();
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.nickname = nickname;
    center.profile().replace(std::move(profile));
    co_await center.profileSync().syncProfile();
    const QString password = self ? password_->text() : QString();
    if (!password.isEmpty()) {
        const ResponseBean answer = co_await Apis::resetPassword(password, password);
        hideLoading();
        if (!answer.success())
            showToast(answer.msg);
    } else {
        hideLoading();
    }
    if (!self)
        co_return;
    const std::function<void()> complete = onComplete_;
    closeZyDialog(this);
    if (complete)
        complete();
}
