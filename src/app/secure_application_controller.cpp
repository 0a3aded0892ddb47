#include "app/secure_application_controller.h"

SecureApplicationController::SecureApplicationController(QObject *parent)
    : QObject(parent)
{
}

void SecureApplicationController::secure()
{
    if (secured_)
        return;
    secured_ = true;
    Q_EMIT stateChanged();
}

void SecureApplicationController::open()
{
    if (!secured_)
        return;
    secured_ = false;
    Q_EMIT stateChanged();
}

void SecureApplicationController::lock()
{
    if (locked_)
        return;
    locked_ = true;
    Q_EMIT stateChanged();
}

void SecureApplicationController::unlock()
{
    if (!locked_)
        return;
    locked_ = false;
    unlockBaseline_ = QDateTime::currentDateTime();
    Q_EMIT stateChanged();
}

void SecureApplicationController::pause()
{
    paused_ = true;
}

void SecureApplicationController::unpause()
{
    paused_ = false;
}

void SecureApplicationController::setLockImmediately(bool on)
{
    lockImmediately_ = on;
}

void SecureApplicationController::setBlur(bool on)
{
    if (blur_ == on)
        return;
    blur_ = on;
    Q_EMIT stateChanged();
}

void SecureApplicationController::lockIfSecured(bool force)
{
    if (!secured_ || paused_)
        return;
    if (!force && unlockBaseline_ && unlockBaseline_->secsTo(QDateTime::currentDateTime()) < kGraceSeconds)
        return;
    lock();
}

void SecureApplicationController::tryUnlockWithFaceId()
{
    if (locked_)
        Q_EMIT faceIdUnlockRequested();
}

void SecureApplicationController::touchUnlockBaselineIfNeeded()
{
    if (secured_ && !locked_ && !unlockBaseline_)
        unlockBaseline_ = QDateTime::currentDateTime();
}
