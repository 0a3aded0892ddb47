/*
 * Puts the new column on a plain widget and wraps that in a card; the caller fills the column
 * afterwards.
 */
#include "widgets/page_kit/card_frame.h"

#include <QVBoxLayout>

namespace PageKit {

ZyCard *cardFrame(QVBoxLayout *&column, const QMargins &padding, int spacing, ZyCard::Options options)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(padding);
    column->setSpacing(spacing);
    return new ZyCard(content, options);
}

} // namespace PageKit
