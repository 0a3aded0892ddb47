/*
 * Shows markdown in a text browser that follows no link and loads no resource by itself. Clicks
 * arrive through anchorClicked and go to the platform's launcher only if isFollowedLink accepts
 * them. setMarkdownText parses the text and then restyles it block by block. The height is fitted
 * in fitHeightToText and on resizes, not when the text is set, so a caller sets the text first and
 * fits afterwards.
 */
#include "widgets/markdown_view.h"

#include "platform/platform_registry.h"
#include "platform/url_launcher.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

MarkdownView::MarkdownView(QWidget *parent)
    : QTextBrowser(parent)
{
    // The browser would otherwise try to open the target in place; anchorClicked is emitted either
    // way.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (!isFollowedLink(url))
            return;
        // Without a registered launcher the click does nothing.
        if (auto *launcher = PlatformRegistry::instance().find<UrlLauncher>())
            launcher->launchUrl(url);
    });
}

bool MarkdownView::isFollowedLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A mail link, an anchor within the text and an http address without a host are all refused.
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

QVariant MarkdownView::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    // Counts calls, not distinct names: a picture asked for twice counts twice.
    ++refusedResources_;
    return QVariant();
}

void MarkdownView::setMarkdownText(const QString &markdown, const QColor &textColor)
{
    QTextDocument *doc = document();
    doc->setMarkdown(
        markdown,
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    QTextCursor cursor(doc);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        QTextCharFormat chars;
        chars.setForeground(textColor);
        // Logical pixels, as every page's texts: points would grow with the
        // screen's resolution.
        if (level >= 1 && level <= 3) {
            // Headings from level 4 on take the branch for plain text, whose level is 0.
            chars.setProperty(QTextFormat::FontPixelSize, level == 1 ? 14 : level == 2 ? 13 : 12);
            chars.setFontWeight(QFont::DemiBold);
        } else {
            chars.setProperty(QTextFormat::FontPixelSize, 12);
            chars.setFontWeight(QFont::Normal);
        }
        // setBlockFormat replaces the whole format, so the change starts from a copy to keep the
        // heading level and indents.
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        // A block's length includes its separator. "Hello" at position 10 has length 6, so 10 to
        // 15 is selected; one more would reach the next block and format that too.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        // Merging keeps what is not set here, such as a link's address or italics.
        cursor.mergeCharFormat(chars);
        // A list's bullet is drawn in the block's own character format: the
        // same size as its text keeps the bullet on the text's line.
        cursor.mergeBlockCharFormat(chars);
        cursor.setBlockFormat(format);
    }
}

void MarkdownView::fitHeightToText(int minimum, int maximum)
{
    heightLimits_ = std::make_pair(minimum, maximum);
    applyFittedHeight();
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    applyFittedHeight();
}

void MarkdownView::applyFittedHeight()
{
    if (!heightLimits_)
        return;
    document()->setTextWidth(viewport()->width());
    const int wanted = int(std::ceil(document()->size().height())) + 2 * frameWidth() + 2;
    // std::clamp needs its lower limit not above its upper one, so a maximum below the minimum
    // counts as the minimum. With limits 60 and 150, a wanted height of 183 gives 150 and the text
    // scrolls.
    const int height = std::clamp(wanted, heightLimits_->first, std::max(heightLimits_->first, heightLimits_->second));
    // A new height brings another resizeEvent and so another call; the comparison ends this once
    // the height has settled.
    if (height != this->height())
        setFixedHeight(height);
}
