#pragma once

#include <QWidget>

// A view laid over the whole of a host, above the host's own children,
// that lets every pointer event through: what a host draws over its
// content (a focus ring, a corner badge). It follows the host's size and
// stays on top of children added later.
class HostOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit HostOverlay(QWidget *host);

    QWidget *host() const { return host_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *host_;
};
