// One-entry ZIP archives, as backup files carry them.
#include "fuzz_support.h"

#include "common/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    refusedOrRead([&] {
        const std::optional<ZipArchive::Entry> entry = ZipArchive::firstFile(bytesOf(data, size));
        if (entry)
            (void)entry->content.size();
    });
    return 0;
}
