#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class PinnedHeader;

// A scrolling view of a pinned header above one content view: the content
// scrolls under the header, which shrinks from its tallest to its shortest
// height and then stays; the header's shadow falls on the content.
class PinnedHeaderScrollView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    PinnedHeaderScrollView(PinnedHeader *header, QWidget *content, QWidget *parent = nullptr);

    PinnedHeader *header() const { return header_; }
    QWidget *content() const { return content_; }
    // How far the view has scrolled.
    int scrollOffset() const;
    void setScrollOffset(int offset);
    // The content's height at the view's width.
    int contentHeight() const;
    // The shadow's room under the header.
    static constexpr int kShadowRoom = 8;

    QSize sizeHint() const override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Shadow;

    void relayout();

    PinnedHeader *header_;
    QWidget *content_;
    Shadow *shadow_;
    bool layingOut_ = false;
};
