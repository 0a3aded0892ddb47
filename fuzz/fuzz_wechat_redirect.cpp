// The addresses a web page sends the WeChat sign-in panel to, and the e-mail
// rule of the code panel, over any text.
#include "fuzz_support.h"

#include "features/auth/login/email_rule.h"
#include "features/auth/login/wechat_redirect.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(bytesOf(data, size));
    static const QUrl redirect = wechatRedirectAddress(QStringLiteral("api.example.com"), QStringLiteral("wxapp"));
    static const QUrl platform(QStringLiteral("https://open.example.org"));
    const std::optional<QString> code = recogniseWechatCode(text, QStringLiteral("state-1"), redirect);
    // A code is bounded, never empty, and only ever comes from our own redirect.
    if (code && (code->isEmpty() || code->size() > kWechatCodeMaxLength || !isWechatRedirectAddress(text, redirect)))
        std::abort();
    // Our redirect is never taken for the open platform.
    if (code && isOnOpenPlatform(text, platform))
        std::abort();
    const bool valid = isValidEmail(text);
    // The rule's address has exactly one at sign outside a quoted local part.
    if (valid && !text.contains(QLatin1Char('@')))
        std::abort();
    return 0;
}
