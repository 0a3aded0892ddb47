/*
 * Holds one replaceable presenter for the process and forwards chooser requests to it, or logs and
 * answers none while it is empty.
 */
#include "core/managers/contact_chooser.h"

#include "common/file_logger.h"

namespace {

ContactChooserPresenter &presenter()
{
    static ContactChooserPresenter current;
    return current;
}

} // namespace

void setContactChooserPresenter(ContactChooserPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<std::optional<Contact>> chooseContact(bool hideMgr, QList<qint64> excludeCmgid)
{
    // Calls a copy, so replacing the presenter while the chooser is open does not destroy the
    // running function.
    if (const ContactChooserPresenter current = presenter())
        co_return co_await current(hideMgr, excludeCmgid);
    logInfo(QStringLiteral("no contact chooser installed"), QStringLiteral("contact_chooser"));
    co_return std::nullopt;
}
