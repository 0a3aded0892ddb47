#pragma once

#include "core/beans/contact.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

// Opens the contact chooser: `hideMgr` hides its manage button, and the
// contacts of `excludeCmgid` are not offered. Completes with the chosen
// contact, none when the chooser was closed.
QCoro::Task<std::optional<Contact>> chooseContact(bool hideMgr, QList<qint64> excludeCmgid);

// Who shows the chooser. Until the contact screens install theirs nothing is
// chosen, which every caller treats as a cancellation.
using ContactChooserPresenter
    = std::function<QCoro::Task<std::optional<Contact>>(bool hideMgr, const QList<qint64> &excludeCmgid)>;
void setContactChooserPresenter(ContactChooserPresenter presenter);
