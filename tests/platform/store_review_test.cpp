/*
 * Pins that UnavailableStoreReview reports itself unavailable and that its review request ends in
 * false.
 */
#include "platform/store_review.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

TEST(StoreReviewTest, LinuxHasNoPromptToShow)
{
    UnavailableStoreReview review;

    EXPECT_FALSE(review.isAvailable());
    EXPECT_FALSE(awaitTask(review.requestReview()));
}
