#include "features/settings/account/account_code_countdown.h"

#include "common/translation_service.h"

#include <QRegularExpression>

#include <chrono>

AccountCodeCountdown::AccountCodeCountdown(QObject *parent)
    : QObject(parent)
    , timers_(TimerSource::current())
{
}

AccountCodeCountdown::~AccountCodeCountdown()
{
    stop();
}

void AccountCodeCountdown::addressChanged(bool qualifies)
{
    addressQualifies_ = qualifies;
    sendEnabled_.set(qualifies && !isRunning());
}

void AccountCodeCountdown::start()
{
    stop();
    countdown_.set(kSeconds);
    sendEnabled_.set(false);
    timer_ = timers_.start(std::chrono::seconds(1), this, [this] { tick(); });
}

void AccountCodeCountdown::stop()
{
    if (timer_)
        timers_.cancel(timer_);
    timer_ = 0;
}

void AccountCodeCountdown::tick()
{
    timer_ = 0;
    countdown_.set(countdown_.get() - 1);
    if (countdown_.get() <= 0) {
        countdown_.set(0);
        // The Part enables the button again at the end of the wait; an
        // address edited into something unusable meanwhile keeps it off.
        sendEnabled_.set(addressQualifies_);
        return;
    }
    timer_ = timers_.start(std::chrono::seconds(1), this, [this] { tick(); });
}

namespace AccountTextRules {

bool isBindableMobile(const QString &text)
{
    return text.trimmed().size() == 11;
}

bool isPhoneNumber(const QString &text)
{
    static const QRegularExpression rule(QStringLiteral("^\\+*\\(?[0-9]{1,4}\\)?[0-9\\s\\-./]*$"));
    return text.size() >= 9 && text.size() <= 16 && rule.match(text).hasMatch();
}

bool isLongEnoughPassword(const QString &password)
{
    return password.trimmed().size() >= 6;
}

QString newPasswordProblem(const QString &password, const QString &confirmation)
{
    if (!isLongEnoughPassword(password))
        return translate(QStringLiteral("密码不能少于6位"));
    if (password != confirmation)
        return translate(QStringLiteral("两次输入的密码不一致"));
    return {};
}

} // namespace AccountTextRules
