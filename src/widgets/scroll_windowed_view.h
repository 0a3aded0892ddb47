#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

// A long list inside a scroll area that builds only what lies near the
// area's view: it lays itself out again whenever it is resized or shown,
// the area scrolls, or the area's view changes size.
class ScrollWindowedView : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollWindowedView(QWidget *parent = nullptr);
    ~ScrollWindowedView() override;

    // The scroll area whose view decides what is built; without one,
    // everything is.
    void setScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const;

protected:
    // The part of the list in view, in its own coordinates: all of it
    // without a scroll area.
    struct ViewSpan
    {
        int top = 0;
        int height = 0;
        int bottom() const { return top + height; }
    };
    ViewSpan viewSpan() const;

    // Builds what has come near the view, drops what is far from it and
    // places the rest.
    virtual void relayout() = 0;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QScrollArea> area_;
};
