/*
 * Derives the header's height from its extents and shrink offset.
 */
#include "widgets/sliver_header/pinned_header.h"

#include <algorithm>

double PinnedHeader::extent() const
{
    // With extents 200 and 56, offset 100 gives 100 and offset 180 gives 56.
    return std::max(maxExtent() - std::max(0.0, shrinkOffset_), minExtent());
}
