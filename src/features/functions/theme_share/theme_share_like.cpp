/*
 * Sends a like toggle to the server and carries the outcome to the returned theme, the event bus
 * and the linked button. The link works on the page's theme through a plain pointer.
 */
#include "features/functions/theme_share/theme_share_like.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/http/apis_theme_share.h"
#include "widgets/like_button.h"

#include <QPointer>

QCoro::Task<std::optional<ThemeShareBean>> toggleThemeLike(ThemeShareBean theme)
{
    if (!co_await ApisThemeShare::likeOrUnlikeTheme(theme.id))
        co_return std::nullopt;
    // Read before the flag turns, as the old flag gives the direction: a liked theme at 5 goes to
    // 4, an unliked one to 6.
    theme.likeCount = theme.isLiked ? std::max<qint64>(theme.likeCount - 1, 0) : theme.likeCount + 1;
    theme.isLiked = !theme.isLiked;
    AppEventBus::instance().post(EventThemeShareLike {theme.id, theme.likeCount, theme.isLiked});
    co_return theme;
}

ThemeShareLikeLink::ThemeShareLikeLink(LikeButton *button, ThemeShareBean *theme, QObject *parent)
    : QObject(parent)
    , button_(button)
    , theme_(theme)
{
    connect(button_, &LikeButton::toggled, this, [this](bool) { toggle(); });
    show();
}

void ThemeShareLikeLink::show()
{
    if (button_->isLiked() != theme_->isLiked)
        button_->setLiked(theme_->isLiked);
    if (button_->count() != theme_->likeCount)
        button_->setCount(int(theme_->likeCount));
}

QCoro::Task<> ThemeShareLikeLink::toggle()
{
    if (liking_) {
        // A second tap while the first is on its way is taken back.
        show();
        co_return;
    }
    // The link can be destroyed during the wait, so this guard is checked before a member is
    // touched.
    QPointer<ThemeShareLikeLink> self(this);
    liking_ = true;
    const std::optional<ThemeShareBean> changed = co_await toggleThemeLike(*theme_);
    if (!self)
        co_return;
    liking_ = false;
    if (changed) {
        theme_->likeCount = changed->likeCount;
        theme_->isLiked = changed->isLiked;
    }
    show();
    if (changed)
        Q_EMIT liked();
}
