/*
 * Builds a form with a user name, its availability line and one or two password fields, and binds
 * the name to the signed-in account. Submitting or leaving the name field starts a check with the
 * server; checkAccount() records the name in lastChecked_ and the outcome in status_, and
 * showStatus() listens to status_ and redraws the line. onConfirm() checks the passwords, sends
 * name and password, and closes the dialog with the new bindings, which show() unpacks for its
 * caller. Answers can arrive late, so lastChecked_ also decides which check may still write the
 * status.
 */
#include "features/settings/account/set_username_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/account_fields.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/text_controller.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace AccountFields;

SetUsernamePage::SetUsernamePage(const QString &userName, bool hasPassword, QWidget *parent)
    : QWidget(parent)
    , userName_(userName)
    , hasPassword_(hasPassword)
    , name_(new TextController(userName, this))
    , password_(new TextController(QString(), this))
    , confirmation_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("SetUsernamePage"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new ZyBackButton([this] { closeZyDialog(this); });
    back->setObjectName(QStringLiteral("SetUsernameBack"));
    bar->addWidget(back);
    bar->addWidget(PageKit::text(title(),
                                 PageKit::TextLook {.size = 17,
                                                    .weight = QFont::DemiBold,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignCenter,
                                                    .wrap = true}),
                   1);
    // An empty stretch as wide as the back button balances it, so the title stands in the middle
    // of the bar.
    bar->addSpacing(back->sizeHint().width());

    TipViewOptions tipOptions;
    tipOptions.dismissKey = QStringLiteral("set_username_page");
    auto *tip = new TipView(translate(QStringLiteral("设置用户名密码后，可通过用户名/手机号/邮箱+密码登录")), tipOptions);

    nameField_ = rowField(name_, QStringLiteral("请输入用户名"), false, this);
    nameField_->setObjectName(QStringLiteral("UsernameField"));
    // A name passed in is only displayed and cannot be edited, which leaves the password as the
    // one thing to type.
    if (!userName_.isEmpty())
        lineEditOf(nameField_)->setReadOnly(true);
    spinner_ = new ZyProgressIndicator;
    spinner_->setFixedSize(40, 40);
    spinner_->hide();
    // Spinner and field share the row's trailing widget, so the spinner appears right before the
    // name while a check runs and the row itself stays the same.
    auto *nameTrailing = new QWidget;
    auto *nameTrailingRow = new QHBoxLayout(nameTrailing);
    nameTrailingRow->setContentsMargins(0, 0, 0, 0);
    nameTrailingRow->addWidget(spinner_);
    nameTrailingRow->addWidget(nameField_);
    MyListTileOptions nameOptions;
    nameOptions.title = translate(QStringLiteral("用户名"));
    nameOptions.trailing = nameTrailing;
    nameOptions.margin = QMargins();
    auto *nameRow = new MyListTile(nameOptions);

    statusRow_ = new QWidget;
    auto *statusLine = new QHBoxLayout(statusRow_);
    statusLine->setContentsMargins(0, 4, 12, 0);
    statusLine->setSpacing(4);
    statusLine->addStretch();
    statusIcon_ = new QLabel;
    statusIcon_->setFont(AppIcons::font(14));
    statusText_ = PageKit::text(QString(),
                                PageKit::TextLook {.size = 12,
                                                   .weight = QFont::Normal,
                                                   .color = ZyContextExtensions::color54,
                                                   .alignment = Qt::AlignRight,
                                                   .wrap = true});
    statusText_->setObjectName(QStringLiteral("UsernameStatus"));
    statusLine->addWidget(statusIcon_);
    statusLine->addWidget(statusText_);

    QList<QWidget *> passwordRows;
    // An account with a password proves it by typing it once; one without chooses a new password
    // and has to repeat it in confirmField_, which otherwise stays null.
    passwordField_ = rowField(password_, hasPassword_ ? QStringLiteral("请输入密码") : QStringLiteral("请输入新密码"),
                              true, this);
    passwordField_->setObjectName(QStringLiteral("UsernamePasswordField"));
    passwordRows.append(fieldRow(hasPassword_ ? QStringLiteral("密码") : QStringLiteral("新密码"), passwordField_));
    if (!hasPassword_) {
        confirmField_ = rowField(confirmation_, QStringLiteral("请再次输入新密码"), true, this);
        confirmField_->setObjectName(QStringLiteral("UsernameConfirmField"));
        passwordRows.append(fieldRow(QStringLiteral("确认密码"), confirmField_));
    }

    confirm_ = AccountFields::confirmButton(QStringLiteral("确 定"), QStringLiteral("SetUsernameConfirm"), [this] {
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    }, this);

    // The check runs for a text not checked yet: when the field is
    // submitted and when it lets go of the keyboard.
    nameField_->setOnSubmitted([this](const QString &) {
        // The check starts before the focus moves. Losing the focus calls startCheckIfNew() a
        // second time, but lastChecked_ already holds this text by then, so just one request goes
        // out.
        startCheckIfNew();
        passwordField_->editor()->setFocus();
    });
    connect(nameField_->focusNode(), &FocusNode::focusChanged, this, [this](bool focused) {
        if (!focused)
            startCheckIfNew();
    });
    passwordField_->setOnSubmitted([this](const QString &) {
        // Enter goes on to the repetition where there is one; with a single password field it
        // confirms at once.
        if (confirmField_) {
            confirmField_->editor()->setFocus();
            return;
        }
        QCoro::Task<> run = onConfirm();
        Q_UNUSED(run);
    });
    if (confirmField_)
        confirmField_->setOnSubmitted([this](const QString &) {
            QCoro::Task<> run = onConfirm();
            Q_UNUSED(run);
        });
    status_.listen(this, [this](int) { showStatus(); });
    // Draws the starting state by hand: with `nothing`, spinner and icon are hidden and the text
    // is empty.
    showStatus();

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 0, 16, 16);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(tip);
    bodyColumn->addSpacing(12);
    bodyColumn->addWidget(SettingSheetRows::card({nameRow}));
    bodyColumn->addWidget(statusRow_);
    bodyColumn->addSpacing(12);
    bodyColumn->addWidget(SettingSheetRows::card(passwordRows));
    bodyColumn->addSpacing(30);
    bodyColumn->addWidget(confirm_);
    bodyColumn->addStretch();
    QScrollArea *scroll = SettingSheetRows::scrollArea();
    scroll->setWidget(body);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(scroll, 1);
}

QCoro::Task<std::optional<UserBindInfo>> SetUsernamePage::show(QWidget *context, QString userName, bool hasPassword)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> result
        = co_await showZyDialog(context, new SetUsernamePage(userName, hasPassword), std::move(options));
    // Leaving by the back button brings no bindings, and a result of another type counts the same:
    // the caller gets none and can leave its own bindings alone.
    if (!result || !result->canConvert<UserBindInfo>())
        co_return std::nullopt;
    co_return result->value<UserBindInfo>();
}

QString SetUsernamePage::title() const
{
    return translate(userName_.isEmpty() ? QStringLiteral("设置用户名") : QStringLiteral("修改用户名"));
}

void SetUsernamePage::startCheckIfNew()
{
    // Only the last text is remembered. After "tom" was checked, leaving the field again asks
    // nothing; changing it to "tim" asks once, and going back to "tom" asks anew. An empty field
    // is not checked and leaves the line as it was.
    const QString text = name_->text();
    if (text.isEmpty() || text == lastChecked_.get())
        return;
    QCoro::Task<> check = checkAccount(text);
    Q_UNUSED(check);
}

QCoro::Task<> SetUsernamePage::checkAccount(QString name)
{
    // Both values are set before the first await: the name so that a repeated trigger is dropped
    // and an outdated answer is recognised, the status so that the spinner shows during the
    // request.
    lastChecked_.set(name);
    status_.set(checking);
    // The page may close while the server is asked, so it is tested through this pointer before
    // any member is read.
    QPointer<SetUsernamePage> self(this);
    // With "tom" and then "tim" under way, the answer for "tom" finds "tim" in lastChecked_ and is
    // dropped, whichever of the two comes back first.
    const bool exists = co_await Apis::accountExist(name);
    // A later check owns the line.
    if (!self || lastChecked_.get() != name)
        co_return;
    status_.set(exists ? taken : free);
}

void SetUsernamePage::showStatus()
{
    // The states exclude each other: `checking` shows the spinner alone, `free` and `taken` show
    // icon and text, `nothing` shows none of them.
    const int status = status_.get();
    spinner_->setVisible(status == checking);
    statusIcon_->setVisible(status == free || status == taken);
    QPalette palette = statusIcon_->palette();
    if (status == free) {
        statusIcon_->setText(AppIcons::glyph(AppIcon::checkCircle));
        palette.setColor(QPalette::WindowText, QColor(0x4C, 0xAF, 0x50));
        statusText_->setText(translate(QStringLiteral("有效")));
    } else if (status == taken) {
        statusIcon_->setText(AppIcons::glyph(AppIcon::cancel));
        palette.setColor(QPalette::WindowText, QColor(0xF4, 0x43, 0x36));
        // The name comes from lastChecked_ and not from the field, which may have been edited
        // since the question was sent.
        statusText_->setText(translate(QStringLiteral("用户名")) + QLatin1Char(' ') + lastChecked_.get()
                             + QLatin1Char(' ') + translate(QStringLiteral("已存在")));
    } else {
        statusText_->clear();
    }
    statusIcon_->setPalette(palette);
}

QCoro::Task<> SetUsernamePage::onConfirm()
{
    if (busy_)
        co_return;
    dropFocus(this);
    const QString password = password_->text();
    // An existing password only has to be there, since the server judges it; a new one must also
    // pass the shared rules and match its repetition.
    if (hasPassword_) {
        if (password.isEmpty()) {
            showToast(translate(QStringLiteral("请输入帐号密码")));
            co_return;
        }
    } else {
        if (const QString problem = AccountTextRules::newPasswordProblem(password, confirmation_->text());
            !problem.isEmpty()) {
            showToast(problem);
            co_return;
        }
    }
    Apis::AccountBindFields fields;
    fields.username = name_->text().trimmed();
    fields.password = password.trimmed();
    // The lambda moves `fields` away, so it is good for a single call; a second run would send
    // emptied texts.
    const std::optional<ResponseBean> answer
        = co_await AccountFields::send(this, busy_, [&] { return Apis::accountBind(std::move(fields)); });
    if (!answer)
        co_return;
    showToast(translate(QStringLiteral("用户名设置成功")));
    UserBindInfo bindings;
    // The change has been answered by now, so a body that cannot be parsed is logged and does not
    // turn the success into a failure for the user.
    try {
        bindings = UserBindInfo::fromJson(answer->data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("user name bindings"), error);
    }
    // The bindings travel as a QVariant, which needs the Q_DECLARE_METATYPE in the header; show()
    // converts them back.
    closeZyDialog(this, QVariant::fromValue(bindings));
}
