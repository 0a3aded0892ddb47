#include "gallery.h"

#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"

void gallerySignIn(qint64 uid)
{
    if (uid == 0) {
        UserController::instance().user().set(std::nullopt);
        return;
    }
    UserBean user;
    user.uid = uid;
    // The pages only read the id; the gallery makes no request.
    user.accessToken = QStringLiteral("gallery");
    UserController::instance().user().set(user);
}
