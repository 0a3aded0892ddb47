#pragma once

#include <QTextBrowser>

#include <optional>
#include <utility>

// Markdown text from outside (release notes): headings of the first three
// levels at 14, 13 and 12 points semi-bold, text at 12 points with line
// height 1.35. It loads no resources (no pictures, local or remote) and
// hands only http(s) links to the browser; raw HTML in the text is shown as
// text.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MarkdownView(QWidget *parent = nullptr);

    void setMarkdownText(const QString &markdown, const QColor &textColor);
    // Whether a clicked link goes to the browser.
    static bool isFollowedLink(const QUrl &url);

    // Takes the height of its text at its own width, within these limits;
    // beyond the greatest it scrolls.
    void fitHeightToText(int minimum, int maximum);

    QVariant loadResource(int type, const QUrl &name) override;
    // Every resource the text asked for, for tests.
    int refusedResourceCount() const { return refusedResources_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyFittedHeight();

    int refusedResources_ = 0;
    std::optional<std::pair<int, int>> heightLimits_;
};
