#pragma once

#include <nlohmann/json.hpp>

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class ThemeShareEditController;

// How one carried setting reads in the list: a text, a read-only switch, a
// colour swatch, a tick for a carried picture, or no line at all.
struct ThemeShareSettingValue
{
    enum class Kind { none, text, toggle, color, check };
    Kind kind = Kind::none;
    QString text;
    bool on = false;
    QColor color;

    bool operator==(const ThemeShareSettingValue &) const = default;
};

// The read-only list of the settings a composed theme carries, one line per
// key of the controller's map in its order (keys without a line are left
// out). It keeps no state: it reads the map again whenever it is drawn.
class ThemeShareSettings : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLineHeight = 20;
    static constexpr int kSwatchWidth = 50;
    static constexpr int kSwatchHeight = 14;

    explicit ThemeShareSettings(ThemeShareEditController *controller, QWidget *parent = nullptr);

    // The value view of `key` read from `settings` (translated texts).
    static ThemeShareSettingValue valueOf(const QString &key, const nlohmann::ordered_json &settings);

    struct Line
    {
        QString key;
        QString title;
        ThemeShareSettingValue value;
    };
    // The lines of the map now, in order.
    QList<Line> lines() const;
    // Reads the map again (after the book or the profile changed).
    void refresh();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeShareEditController *controller_;
    QList<Line> lines_;
};
