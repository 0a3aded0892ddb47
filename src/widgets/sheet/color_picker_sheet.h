#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChooserGrid;
class QLineEdit;
class QSlider;

// The general colour picker: a swatch of the colour with its hexadecimal
// form to type, the preset colours, the recently confirmed ones and, when
// asked, an opacity slider. "确定" remembers the colour among the recent
// ones and closes with it; "重置" closes without one, runs the reset action
// and says so.
class ColorPickerView : public QWidget
{
    Q_OBJECT
public:
    ColorPickerView(std::optional<QColor> initial, std::function<void()> reset, bool enableAlpha,
                    QWidget *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);
    QLineEdit *hexField() const { return hex_; }
    QSlider *alphaSlider() const { return alpha_; }
    ChooserGrid *presetGrid() const { return presets_; }
    ChooserGrid *recentGrid() const { return recent_; }

    void confirm();
    void reset();

    // The stored recent colours, newest first (app_kv "kv_recently_colors",
    // a JSON list of ARGB numbers).
    static QList<QColor> recentColors();
    // `color` first, then the earlier ones without it, at most 20.
    static QList<quint32> withRecent(const QList<quint32> &recent, quint32 color);
    static QList<QColor> presetColors();
    // "#RRGGBB", or "#AARRGGBB" with opacity; none for text that names no
    // colour.
    static std::optional<QColor> parseHex(const QString &text, bool enableAlpha);
    static QString hexOf(const QColor &color, bool enableAlpha);

    static constexpr int kRecentLimit = 20;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
    std::function<void()> reset_;
    bool enableAlpha_;
    QList<QColor> presetColors_;
    QList<QColor> recentColors_;
    QLineEdit *hex_ = nullptr;
    QSlider *alpha_ = nullptr;
    ChooserGrid *presets_ = nullptr;
    ChooserGrid *recent_ = nullptr;
    QRectF swatch_;
};

// Opens the colour picker: as a dialog without a title bar, or (by default)
// as the bottom panel. Completes with the confirmed colour; none when it was
// closed or reset.
class ColorPickerSheet
{
public:
    static QCoro::Task<std::optional<QColor>> show(QWidget *context, std::optional<QColor> initial,
                                                   std::function<void()> reset, bool enableAlpha = false,
                                                   bool isWholeDialog = false);
};
