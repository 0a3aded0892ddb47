#pragma once

#include <QtGlobal>

// The book the gallery's bill samples list.
inline constexpr qint64 kGalleryBillBook = 2;

// Opens the gallery's database in its private home once, with a few weeks
// of bills in book kGalleryBillBook.
void prepareGalleryBillDatabase();
