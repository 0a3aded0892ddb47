#pragma once

#include "common/observable.h"
#include "common/timer_source.h"

#include <QObject>
#include <QString>

// The wait of a verification-code button: 120 seconds after the server sent
// a code, one tick a second on the timer source. While it runs sending stays
// off, whatever the user types into the address; at 0 sending is allowed
// again when the address still qualifies.
class AccountCodeCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;

    explicit AccountCodeCountdown(QObject *parent = nullptr);
    ~AccountCodeCountdown() override;

    // The address was edited: whether it may ask for a code now.
    void addressChanged(bool qualifies);
    // The server sent a code.
    void start();
    void stop();

    Observable<int> &countdown() { return countdown_; }
    Observable<bool> &sendEnabled() { return sendEnabled_; }
    bool isRunning() const { return countdown_.get() > 0; }

private:
    void tick();

    TimerSource &timers_;
    TimerSource::Id timer_ = 0;
    bool addressQualifies_ = false;
    Observable<int> countdown_ {0};
    Observable<bool> sendEnabled_ {false};
};

namespace AccountTextRules {
// A mobile number of the binding dialog: 11 characters once the white space
// around it is trimmed.
bool isBindableMobile(const QString &text);
// A phone number of the password retrieval: 9 to 16 characters of optional
// leading plus signs, an optional "(", one to four digits, an optional ")",
// then digits, white space, dashes, dots and slashes.
bool isPhoneNumber(const QString &text);
// The trimmed password is long enough for the account (6 characters).
bool isLongEnoughPassword(const QString &password);
// What is wrong with a new password and its confirmation, translated, for a
// toast; empty when nothing is. The two are compared as typed: a trailing
// space makes them differ.
QString newPasswordProblem(const QString &password, const QString &confirmation);
} // namespace AccountTextRules
