#pragma once

#include "widgets/keyboard_focus_shown.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnimationController;

// The sizes of a sliding control.
struct ZySlidingControlOptions
{
    double fixedWidth = 60;
    double height = 34;
    bool mini = false;
    // Space left and right of a label inside its segment.
    double padding = 5;
};

// The segmented choice: a row of labelled segments of one fixed width with a
// thumb under the selected one. It shows the value it is given and reports a
// tapped segment through the callback; the thumb slides when the owner sets
// the new value. Keys are QVariants (a widget class cannot be a template);
// `create` takes and reports keys of any one type.
class ZySlidingControl : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    struct Segment
    {
        QVariant key;
        // None: the segment shows no label.
        std::optional<QString> label;
    };

    using Options = ZySlidingControlOptions;

    ZySlidingControl(const QVariant &value, std::function<void(const QVariant &)> onValueChanged,
                     const QList<Segment> &items, const Options &options = {}, QWidget *parent = nullptr);

    template<class T>
    static ZySlidingControl *create(const T &value, std::function<void(const T &)> onValueChanged,
                                    const QList<std::pair<T, std::optional<QString>>> &items,
                                    const Options &options = {}, QWidget *parent = nullptr)
    {
        QList<Segment> segments;
        for (const auto &[key, label] : items)
            segments.append({QVariant::fromValue(key), label});
        auto report = [onValueChanged = std::move(onValueChanged)](const QVariant &key) {
            if (onValueChanged)
                onValueChanged(key.value<T>());
        };
        return new ZySlidingControl(QVariant::fromValue(value), std::move(report), segments, options, parent);
    }

    QVariant value() const { return value_; }
    // Slides the thumb to the segment of `value` (at once while hidden).
    void setValue(const QVariant &value);
    void setItems(const QList<Segment> &items);
    void setOnValueChanged(std::function<void(const QVariant &)> onValueChanged);
    void setOptions(const Options &options);
    const Options &options() const { return options_; }

    // Where the thumb is drawn, in segments from the first (fractions while
    // it slides); none when the value has no segment.
    std::optional<double> thumbPosition() const;
    // The size a segment's label is drawn at, after shrinking to fit.
    int labelPixelSize(int index) const;
    QString labelText(int index) const;

    void showHoverForPreview(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int indexOf(const QVariant &key) const;
    int segmentAt(const QPointF &position) const;
    QRectF segmentRect(double position) const;
    QFont labelFont(int index, int pixelSize) const;
    void choose(int index);

    QVariant value_;
    std::function<void(const QVariant &)> onValueChanged_;
    QList<Segment> items_;
    Options options_;
    // On the timer source in effect when the control was made.
    AnimationController *slide_;
    double slideFrom_ = 0;
    double slideTo_ = 0;
    double thumbPosition_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
};
