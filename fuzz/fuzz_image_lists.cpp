// The picture lists from disk and from backups: the not-found list of web
// pictures ("404_urls.json" in the temporary folder) and a stored background
// setting, both read as outside data and written back.
#include "fuzz_support.h"

#include "core/beans/profile/background_config.h"
#include "widgets/not_found_list.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const QStringList addresses = NotFoundList::parse(bytes);
    if (addresses.size() > NotFoundList::kLimit)
        __builtin_trap();
    NotFoundList list;
    list.reset(addresses);
    for (const QString &address : addresses) {
        if (address.size() > NotFoundList::kMaxAddress)
            __builtin_trap();
    }
    // What is written reads back the same.
    if (NotFoundList::parse(NotFoundList::serialize(addresses)) != addresses)
        __builtin_trap();
    list.add(QStringLiteral("https://img.example.com/new.png"));

    refusedOrRead([&] {
        const BackgroundConfig config = BackgroundConfig::fromStorage(QString::fromUtf8(bytes));
        const BackgroundConfig again = BackgroundConfig::fromStorage(QString::fromStdString(config.toJson().dump()));
        if (!(again == config))
            __builtin_trap();
    });
    return 0;
}
