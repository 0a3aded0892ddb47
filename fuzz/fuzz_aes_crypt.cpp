// AES Crypt files, as a restored backup arrives.
#include "fuzz_support.h"

#include "common/aes_crypt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The seeds are encrypted under this password, so the fuzzer also gets
    // past the key check into the data.
    refusedOrRead([&] { (void)AesCryptFile::decrypt(bytesOf(data, size), QStringLiteral("fuzz-password")); });
    return 0;
}
