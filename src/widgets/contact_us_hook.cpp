/*
 * Keeps one program-wide opener for the contact page and runs it on request, or logs and shows a
 * toast while none is set.
 */
#include "widgets/contact_us_hook.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

namespace {

ContactUsOpener &installedContactUsOpener()
{
    // Built on first use, so an opener can be installed even during static initialisation.
    static ContactUsOpener opener;
    return opener;
}

} // namespace

void setContactUsOpener(ContactUsOpener opener)
{
    installedContactUsOpener() = std::move(opener);
}

const ContactUsOpener &contactUsOpener()
{
    return installedContactUsOpener();
}

void openContactUsPage(QWidget *context)
{
    if (installedContactUsOpener()) {
        installedContactUsOpener()(context);
        return;
    }
    logInfo(QStringLiteral("the contact page is not installed"), QStringLiteral("settings"));
    showToast(translate(QStringLiteral("暂不支持此功能")));
}
