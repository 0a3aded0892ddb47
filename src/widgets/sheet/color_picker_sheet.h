#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChooserGrid;
class ColorWheel;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class ZySlidingControl;
template<class T> class WatchedQuery;

// How the colour picker is opened.
struct ColorPickerOptions
{
    // None: the app's tint colour.
    std::optional<QColor> initialColor;
    std::function<void()> onReset;
    // None: the close button closes the dialog without a colour.
    std::function<void()> onClose;
    bool enableAlpha = false;
    // None: confirming closes the dialog with the colour.
    std::function<void(const QColor &)> onConfirm;
};

// The general colour picker. A base colour is chosen from the Material
// swatches, the colour wheel, the recently confirmed colours or typed in
// hexadecimal; a shade of it from the grid beside them is the final colour
// (choosing a base makes it the final colour too), with the opacity when
// the slider is shown. "确定" puts the final colour first among the recent
// ones and hands it over; "重置" closes, runs the reset action and says so.
class ColorPickerView : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPickerView(ColorPickerOptions options, QWidget *parent = nullptr);
    ~ColorPickerView() override;

    // The final colour.
    QColor color() const { return hueColor_; }
    QColor baseColor() const { return selected_; }
    int alpha() const { return alpha_; }
    int panel() const { return panel_; }
    const QList<QColor> &recentColorsShown() const { return recent_; }
    // The shades the grid offers now, lightest first.
    const QList<QColor> &shades() const { return shades_; }

    void onColorChanged(std::optional<QColor> select, std::optional<QColor> hueColor = std::nullopt);
    void onAlphaChanged(int alpha);
    // 0 standard, 1 recently used, 2 the wheel.
    void setPanel(int panel);
    void confirm();
    void reset();
    void copyHex();
    void closeView();

    QLineEdit *hexField() const { return hex_; }
    QLabel *prefixLabel() const { return prefix_; }
    QSlider *alphaSlider() const { return alphaSlider_; }
    ChooserGrid *presetGrid() const { return presets_; }
    ChooserGrid *recentGrid() const { return recentGrid_; }
    ChooserGrid *shadeGrid() const { return shadeGrid_; }
    ColorWheel *wheel() const { return wheel_; }

    // The stored recent colours, newest first (app_kv "kv_recently_colors",
    // a JSON list of ARGB numbers).
    static QList<QColor> recentColors();
    // `color` put first, then the first 20 without repeats.
    static QList<quint32> withRecent(const QList<quint32> &recent, quint32 color);
    // The main shades of the 19 primary swatches.
    static QList<QColor> presetColors();
    // Any text reads as a colour, black at worst: "#", blanks and "0x" go,
    // three digits are doubled, the rest is padded with "0" to six and "F"
    // to eight digits, and the last eight read as AARRGGBB.
    static QColor parseHex(const QString &text);
    // RRGGBB in upper case, the field's text.
    static QString hexOf(const QColor &color);
    // What stands before the field: "0x" and the opacity's two digits, or
    // "0xFF" without the opacity control.
    static QString prefixOf(int alpha, bool enableAlpha);
    // The copied text: "0x" and AARRGGBB.
    static QString copiedTextOf(const QColor &base);

    static constexpr int kRecentLimit = 20;

private:
    void refreshViews();
    void setRecent(QList<QColor> recent);

    ColorPickerOptions options_;
    int panel_ = 0;
    QColor selected_;
    QColor hueColor_;
    int alpha_ = 255;
    QList<QColor> recent_;
    QList<QColor> presetColors_;
    QList<QColor> shades_;
    std::unique_ptr<WatchedQuery<QList<qint64>>> recentQuery_;

    QLineEdit *hex_ = nullptr;
    QLabel *prefix_ = nullptr;
    QSlider *alphaSlider_ = nullptr;
    QLabel *alphaText_ = nullptr;
    ZySlidingControl *panels_ = nullptr;
    QStackedWidget *panelStack_ = nullptr;
    ChooserGrid *presets_ = nullptr;
    ChooserGrid *recentGrid_ = nullptr;
    QWidget *recentEmpty_ = nullptr;
    ChooserGrid *shadeGrid_ = nullptr;
    ColorWheel *wheel_ = nullptr;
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
