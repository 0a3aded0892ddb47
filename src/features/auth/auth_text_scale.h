#pragma once

// The user's desktop text scale (the profile's desktop setting `fontScale`),
// 1 without desktop settings: the sign-in screens size their own texts by it.
double authTextScale();

// `pixels` scaled by authTextScale(), never below 8.
int authScaledPixels(int pixels);
