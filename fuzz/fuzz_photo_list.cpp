// The photo service's two page forms: the browse list and the search page,
// read with their bounds, and each photo's stored form read back.
#include "fuzz_support.h"

#include "core/beans/photo_bean.h"
#include "core/http/cloud_backup_apis.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Holds each page that was read to the same rules, whether it came from the browse list or the
// search page. A broken rule traps, which the fuzzer reports as a crash.
void checkPhotos(const QList<PhotoBean> &photos)
{
    if (photos.size() > PhotoAnswers::kMaxPhotosPerPage)
        __builtin_trap();
    for (const PhotoBean &photo : photos) {
        // The range test is negated so that NaN, which fails both comparisons, traps too; 0.1 and
        // 10.0 themselves pass.
        if (!(photo.aspectRatio >= 0.1 && photo.aspectRatio <= 10.0) || !std::isfinite(photo.aspectRatio))
            __builtin_trap();
        for (const QString *address : {&photo.raw, &photo.full, &photo.regular, &photo.small, &photo.thumb,
                                       &photo.download}) {
            // An empty address counts as absent and passes.
            if (!address->isEmpty() && !Apis::isHttpsOrLoopback(*address))
                __builtin_trap();
        }
        for (const QString *text : {&photo.author, &photo.username}) {
            if (text->size() > PhotoAnswers::kMaxTextLength)
                __builtin_trap();
        }
        PhotoBean again = PhotoBean::fromJson(photo.toJson());
        // The ratio is copied over before comparing, so a difference in it alone after the round
        // trip does not trap.
        again.aspectRatio = photo.aspectRatio;
        if (!(again == photo))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // Both readers get the same bytes, and a refused page is an empty optional. Neither call is
    // wrapped in refusedOrRead, so an exception ends the run as a finding.
    if (const std::optional<QList<PhotoBean>> browse = PhotoAnswers::readBrowsePage(bytes))
        checkPhotos(*browse);
    if (const std::optional<PhotoAnswers::SearchPage> search = PhotoAnswers::readSearchPage(bytes)) {
        if (search->totalPages < 0 || search->totalPages > PhotoAnswers::kMaxTotalPages)
            __builtin_trap();
        checkPhotos(search->results);
    }
    return 0;
}
