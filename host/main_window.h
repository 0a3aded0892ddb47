#pragma once

#include <QWidget>

// The host's one top-level window. It has no title bar of its own: the main
// window's title bar moves it, and it resizes from its edges.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    static constexpr int kResizeMargin = 6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &windowPos) const;
};
