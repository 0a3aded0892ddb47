/*
 * Keeps one on/off flag in the key-value store, read afresh on each call.
 */
#include "core/managers/cash_amount_visibility.h"

#include "platform/key_value_store.h"

#include <QString>

namespace CashAmountVisibility {

bool isShown()
{
    const KeyValueStore::Json stored
        = KeyValueStore::instance().read(QString::fromLatin1(kStorageCashShowAmountFlag));
    // Anything but a boolean, such as null, reads as shown.
    return stored.is_boolean() ? stored.get<bool>() : true;
}

void setShown(bool shown)
{
    KeyValueStore::instance().write(QString::fromLatin1(kStorageCashShowAmountFlag), shown);
}

} // namespace CashAmountVisibility
