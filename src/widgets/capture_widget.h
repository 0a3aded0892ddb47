#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CaptureWidget;

// Holds the key of one capture boundary, so that what the boundary shows
// can be saved as a picture later.
class CaptureController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The boundary that holds this key now, or none.
    CaptureWidget *boundary() const { return boundary_; }
    // What the boundary shows, rendered on its own (clear where nothing is
    // painted) at `pixelRatio` image pixels per point, as PNG bytes. Throws
    // StateError when no boundary with this key is shown.
    QByteArray capture(double pixelRatio = 1) const;

private:
    friend class CaptureWidget;
    QPointer<CaptureWidget> boundary_;
};

// A boundary around a view that its controller can render to a picture.
// The boundary holds the controller's key: a later boundary given the same
// controller takes the key over.
class CaptureWidget : public QWidget
{
    Q_OBJECT
public:
    CaptureWidget(QWidget *child, CaptureController *controller, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
    QPointer<CaptureController> controller_;
};
