/*
 * Asks for consent to the user agreement and the privacy policy, and carries out the answer.
 * Agreeing starts a coroutine that initializes DataCenter and then sends the navigator to
 * "/login". A failure in either step is shown and logged, and the button comes back for another
 * try, so entering_ and the button's enabled state change together.
 */
#include "features/auth/welcome_page.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/translation_service.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

WelcomePage::WelcomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomePage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(translate(QStringLiteral("栗朵记账")), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *heading = new QLabel(translate(QStringLiteral("用户协议与隐私政策")), this);
    heading->setAlignment(Qt::AlignCenter);

    auto *buttons = new QHBoxLayout();
    auto *disagree = new QPushButton(translate(QStringLiteral("不同意")), this);
    disagree->setObjectName(QStringLiteral("DisagreeButton"));
    agree_ = new QPushButton(translate(QStringLiteral("同 意")), this);
    agree_->setObjectName(QStringLiteral("AgreeButton"));
    buttons->addStretch();
    buttons->addWidget(disagree);
    buttons->addSpacing(12);
    buttons->addWidget(agree_);
    buttons->addStretch();
    connect(disagree, &QPushButton::clicked, this, &WelcomePage::onExit);
    connect(agree_, &QPushButton::clicked, this, [this] { onEnter(); });

    // The spare height is shared 2 to 3: of 500 free pixels, 200 go above the title and 300 below
    // it.
    layout->addStretch(2);
    layout->addWidget(title);
    layout->addStretch(3);
    layout->addWidget(heading);
    layout->addLayout(buttons);
    layout->addSpacing(50);
}

QCoro::Task<> WelcomePage::onEnter()
{
    // A second call while the first still waits ends here, so this page does not start the
    // initialization twice.
    if (entering_)
        co_return;
    entering_ = true;
    agree_->setEnabled(false);
    // The page may be destroyed during the wait. From here on its members are reached through this
    // pointer.
    QPointer<WelcomePage> self(this);
    // A failed step lets the user agree again.
    const auto giveUp = [self](const QString &step, const std::exception &error) {
        if (self) {
            self->entering_ = false;
            self->agree_->setEnabled(true);
        }
        showToast(errorText(error));
        logError(step, error);
    };
    try {
        co_await DataCenter::instance().initialize();
    } catch (const std::exception &error) {
        giveUp(QStringLiteral("初始化数据库失败"), error);
        co_return;
    }
    if (!self)
        co_return;
    try {
        if (auto *navigator = AppNavigator::global())
            navigator->offAllNamed(QStringLiteral("/login"));
    } catch (const std::exception &error) {
        giveUp(QStringLiteral("WelcomePage: 跳转登录页失败"), error);
    }
}

void WelcomePage::onExit()
{
    // This asks the event loop to stop with code 0 and returns; the loop ends afterwards.
    QApplication::exit(0);
}
