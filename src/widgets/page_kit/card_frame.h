#pragma once

#include "widgets/zy_card.h"

class QVBoxLayout;

namespace PageKit {

// A card around a new column: the application's card (rounded, shadowed,
// outlined in the dark theme) with `padding` inside it. The column is
// returned in `column`.
ZyCard *cardFrame(QVBoxLayout *&column, const QMargins &padding = QMargins(16, 12, 16, 12), int spacing = 8,
                  ZyCard::Options options = {});

} // namespace PageKit
