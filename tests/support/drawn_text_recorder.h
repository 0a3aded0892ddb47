/*
 * Renders a widget into a paint device whose engine appends each text item to a list and discards
 * the other drawing calls. textsOf runs the whole path: it sizes a recorder to the widget, lets
 * render() paint through paintEngine(), and returns what the engine collected. The metrics
 * describe a 96 dpi screen of that size.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QWidget>

// Every text a widget draws when it is rendered, painted labels and
// hand-painted texts alike: a paint device that keeps the text items and
// draws nothing.
class DrawnTextRecorder : public QPaintDevice
{
public:
    explicit DrawnTextRecorder(const QSize &size)
        : engine_(this)
        , size_(size)
    {
    }

    // What `widget` and its children draw, in drawing order.
    static QStringList textsOf(QWidget *widget)
    {
        DrawnTextRecorder recorder(widget->size());
        // DrawChildren alone replaces render()'s default flags, so child widgets are drawn but the
        // window background is not.
        widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        return recorder.texts();
    }

    QStringList texts() const { return engine_.texts; }
    // The base class declares this const yet wants a mutable engine, hence the cast. Handing out
    // the same engine on each call keeps the texts in one list.
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine_); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // 25.4 mm per inch at 96 dpi, both scaled by ten to stay in integers: 960 pixels give
            // 254 mm, 100 pixels give 26.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric in fixed point, so a ratio of 1 is the scale factor itself.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features lets QPainter pass text on as text items instead of falling back
        // on its own emulation.
        explicit Engine(DrawnTextRecorder *)
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
        Type type() const override { return QPaintEngine::User; }

        QStringList texts;
    };

    Engine engine_;
    QSize size_;
};
