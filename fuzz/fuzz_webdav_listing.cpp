// A WebDAV server's PROPFIND answer, as the WebDAV client reads it: strict
// UTF-8, then the listing, then every entry's derived name and kind.
#include "fuzz_support.h"

#include "core/http/webdav_file_info.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytesOf(data, size));
    if (utf8.hasError())
        return 0;
    refusedOrRead([&] {
        for (const WebdavFileInfo &entry : treeFromWebDavXml(text)) {
            (void)entry.name();
            (void)entry.isDirectory();
            (void)entry.modificationTime.isValid();
        }
    });
    return 0;
}
