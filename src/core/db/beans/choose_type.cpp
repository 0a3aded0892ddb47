/*
 * Builds the list of books behind each kind of chooser from what the book manager holds, putting
 * an extra entry at the head where the kind calls for one, and gives the kinds their text names.
 */
#include "core/db/beans/choose_type.h"

#include "core/core_settings.h"
#include "common/translation_service.h"
#include "core/db/beans/ledger_json.h"
#include "core/managers/book_manager.h"

namespace ChooseTypeExt {

QList<BillBookBean> books(ChooseType type)
{
    const BookManager &manager = BookManager::instance();
    switch (type) {
    case ChooseType::local:
        return manager.localBooks();
    case ChooseType::share:
        return manager.shareBooks();
    case ChooseType::all:
        return manager.allBooks();
    case ChooseType::allAll: {
        QList<BillBookBean> result = manager.allBooks();
        if (coreSettings().showsAllBook())
            result.prepend(manager.bookOf(0));
        return result;
    }
    case ChooseType::special: {
        BillBookBean personal;
        personal.bid = 1;
        personal.name = translate(QStringLiteral("个人账本"));
        QList<BillBookBean> result = manager.shareBooks();
        result.prepend(personal);
        return result;
    }
    }
    return {};
}

QString textForm(ChooseType type)
{
    // The names stand in the order the enum declares its values, so that special, number 4, meets
    // the fifth name.
    return LedgerJson::enumText("ChooseType", {"local", "share", "all", "allAll", "special"}, int(type));
}

} // namespace ChooseTypeExt
