/*
 * Fills the hooks through which the account controller and the cards open this feature's screens
 * and store pictures. It copies the current screen hooks, replaces some of them and sets the copy
 * back, then sets an image store and one card hook. A hook that opens a screen first turns its
 * context into a widget through screenContext and hands the other arguments on to the screen.
 */
#include "features/home/cash/cash_screens_install.h"

#include "app/app_navigator.h"
#include "core/controllers/cash_screens.h"
#include "core/http/image_apis.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/cash/cash_edit_page.h"
#include "features/home/cash/cash_group_dialogs.h"
#include "features/home/cash/cash_page.h"
#include "widgets/response_layouts/responsive_layout_push.h"

#include <QPointer>

namespace {

// A context that is null or no widget gives the navigator's global widget, since qobject_cast
// yields null for both.
QWidget *screenContext(QObject *context)
{
    if (auto *widget = qobject_cast<QWidget *>(context))
        return widget;
    return AppNavigator::global();
}

// The file type the stored picture is named and sent as: the icon chooser
// and the background dialog hand over PNG, JPEG or WebP bytes.
QString pictureExtension(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    // RIFF is a container shared with other formats, so the form name at byte 8 decides: "RIFF",
    // four size bytes, "WEBP". RIFF data of another form ends up as png, as do unknown or empty
    // bytes.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return QStringLiteral("png");
}

} // namespace

void installCashScreens()
{
    CashScreens screens = cashScreens();
    screens.editGroup = [](QObject *context, std::optional<CashGroupBean> group,
                           std::optional<BillBookBean> shareBook) -> QCoro::Task<std::optional<CashGroupBean>> {
        return showEditGroupDailog(screenContext(context), std::move(group), std::move(shareBook));
    };
    screens.chooseGroup = [](QObject *context, CashGroupBean current,
                             std::optional<BillBookBean> book) -> QCoro::Task<std::optional<CashGroupBean>> {
        return showChooseGroup(screenContext(context), std::move(current), std::move(book));
    };
    screens.moveGroupForDelete = [](QObject *context, CashGroupBean deleted,
                                    QList<CashGroupBean> candidates) -> QCoro::Task<std::optional<CashGroupBean>> {
        return showMoveCashGroupForDelete(screenContext(context), std::move(deleted), std::move(candidates));
    };
    screens.editCash
        = [](QObject *context, std::optional<CashBean> start, bool asPage) -> QCoro::Task<std::optional<CashBean>> {
        QWidget *place = screenContext(context);
        if (!asPage)
            co_return co_await CashEditPage::show(place, start);
        // The push may use the fallback or the page builder, so each holds its own copy of start.
        ResponsivePushOptions<CashBean> options;
        options.fallback
            = [place, start]() -> QCoro::Task<std::optional<CashBean>> { return CashEditPage::show(place, start); };
        co_return co_await ResponsiveLayoutPush::pushOrShow<CashBean>(
            place,
            [start](int level, bool, std::function<void()>) -> QWidget * { return new CashEditPage(start, level); },
            options);
    };
    screens.openCash = [](QObject *context, CashBean cash) -> QCoro::Task<> {
        return CashPage::pushOrShow(screenContext(context), std::move(cash));
    };
    setCashScreens(screens);
    CashImageStore store;
    store.uploadImage = [](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
        // Worked out before the call: arguments are evaluated in no fixed order, so bytes could
        // already have been moved from.
        const QString extension = pictureExtension(bytes);
        return Apis::uploadImage(std::move(bytes), std::move(tag), extension);
    };
    store.deleteImage = [](QString reference) -> QCoro::Task<> { return Apis::deleteImage(std::move(reference)); };
    setCashImageStore(store);
    // The task is dropped here, so the caller does not wait for the page.
    cardHooks().openCashPage = [](QWidget *context, const CashBean &cash) {
        CashPage::pushOrShow(screenContext(context), cash);
    };
}
