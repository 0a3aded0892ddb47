/*
 * Ends a page once, setting flag and result before the signal so listeners see both.
 */
#include "features/functions/home_card_params/home_card_page.h"

void HomeCardPage::finishWith(const std::optional<QVariant> &result)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    Q_EMIT finished();
    HomeCardPageParts::close(this, result_);
}
