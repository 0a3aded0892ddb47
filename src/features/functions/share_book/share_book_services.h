#pragma once

struct ShareBookCashCalls;

// The account calls of a shared book's screens, sent to the server: the
// book is the one the lists belong to, else the current book.
void installShareBookCashCalls(ShareBookCashCalls &calls);
// What the shared-book service leaves to the screens: the way back to book
// management after the server denied a book, and the layout backgrounds
// uploaded under the upload overlay.
void installShareBookReturns();
// Sharing bills as a link: the profile's name and picture and the share
// page's address.
void installBillShareServices();
