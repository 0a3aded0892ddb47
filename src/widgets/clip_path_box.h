#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class ZyDialogBoxEffect;

// A shape that clips a box, worked out for the box's size.
class CustomClipper
{
public:
    virtual ~CustomClipper() = default;

    virtual QPainterPath getClip(const QSizeF &size) const = 0;
    // Whether a box that took this clipper in place of `old` must work its
    // shape out again now; otherwise the old shape stays until the box's
    // size changes.
    virtual bool shouldReclip(const CustomClipper &old) const = 0;
};

// A box clipped to the shape of its clipper: it fills the shape with its
// colour and shows its children only inside it, with smooth edges at every
// pixel ratio. The shape is kept per size and worked out again when the box
// is resized or takes a clipper that asks for it.
class ClipPathBox : public QWidget
{
    Q_OBJECT
public:
    explicit ClipPathBox(std::unique_ptr<CustomClipper> clipper, QWidget *parent = nullptr);
    ~ClipPathBox() override;

    const CustomClipper &clipper() const { return *clipper_; }
    void setClipper(std::unique_ptr<CustomClipper> clipper);
    // None: the shape is left clear and only clips the children.
    void setFill(const std::optional<QColor> &fill);

    // The shape in force, in the box's coordinates.
    QPainterPath clipPath() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<CustomClipper> clipper_;
    std::optional<QColor> fill_;
    mutable std::optional<QPainterPath> shape_;
    mutable QSize shapeSize_;
    ZyDialogBoxEffect *clip_ = nullptr;
};
