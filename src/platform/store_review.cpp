/*
 * Answers through a task, so callers await it like any other implementation.
 */
#include "platform/store_review.h"

QCoro::Task<bool> UnavailableStoreReview::requestReview()
{
    co_return false;
}
