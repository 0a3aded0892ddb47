/*
 * Builds two pieces of a sheet and hands back, through reference parameters, the layout the caller
 * goes on to fill.
 */
#include "features/functions/invoice/invoice_sheet_parts.h"

#include "common/translation_service.h"
#include "widgets/page_kit/page_body.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace InvoiceSheetParts {

QWidget *closeTitleBar(int inset, const QString &closeName, std::function<void()> onClose, QHBoxLayout *&row)
{
    auto *titleBar = new QWidget;
    titleBar->setFixedHeight(70);
    // The close button is the row's first item, and no stretch follows it, so the caller settles
    // how the rest is spread.
    row = new QHBoxLayout(titleBar);
    row->setContentsMargins(inset, 0, inset, 0);
    auto *close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(closeName);
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    close->setFixedSize(32, 32);
    // A radius of 16 is half the fixed 32 pixels, which makes the button a circle.
    close->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; background: palette(midlight); }"));
    QObject::connect(close, &QPushButton::clicked, close, std::move(onClose));
    row->addWidget(close);
    return titleBar;
}

QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins, int spacing)
{
    auto *content = new QWidget;
    // Belongs to `content`, so the caller may add to it but must not delete it.
    column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return PageKit::plainScroll(content, PageKit::Sideways::clipped);
}

} // namespace InvoiceSheetParts
