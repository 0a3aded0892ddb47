#pragma once

// Lets the bill rows open the photo viewer and the bill editor open the
// photo sheet. Called once at start-up.
void installBillPhotoViews();
