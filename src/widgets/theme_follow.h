#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

// A colour as a page asks for it: a fixed one, or a role of the theme that is
// read again at the widget's place whenever the theme changes. Pages pass the
// role itself (`ZyContextExtensions::color87`), not its value at construction,
// so that a page opened in one appearance stays legible in the other.
class ThemeColor
{
public:
    ThemeColor() = default;
    ThemeColor(const QColor &fixed)
        : fixed_(fixed)
    {
    }
    // None is an invalid colour: "leave the widget's own".
    ThemeColor(const std::optional<QColor> &fixed)
        : fixed_(fixed.value_or(QColor()))
    {
    }
    ThemeColor(std::nullopt_t) { }
    ThemeColor(Qt::GlobalColor fixed)
        : fixed_(fixed)
    {
    }
    // A role of the theme (`ZyContextExtensions::color87`) or any reading of it
    // at a place.
    template<class Read>
    requires std::is_invocable_r_v<QColor, Read, const QWidget *> ThemeColor(Read read)
        : read_(std::move(read))
    {
    }

    QColor at(const QWidget *place) const { return read_ ? read_(place) : fixed_; }
    bool followsTheme() const { return bool(read_); }
    // False for a fixed invalid colour, which helpers read as "leave it".
    bool isValid() const { return read_ || fixed_.isValid(); }

private:
    QColor fixed_;
    std::function<QColor(const QWidget *)> read_;
};

// The one way a widget keeps what it took from the theme up to date: what is
// registered here runs at once and again after every change of the theme (light
// or dark, the tint) and of the application font (text scale, family), for as
// long as the widget lives.
namespace ThemeFollow {

// Runs `apply` now and on every change. A non-empty `key` replaces what an
// earlier call with the same key registered on `widget`.
void apply(QWidget *widget, std::function<void()> apply, const QString &key = QString());

// Sets `role` of `widget`'s palette; a theme role is set again on every
// change, a fixed colour ends an earlier binding of that role.
void setColor(QWidget *widget, QPalette::ColorRole role, const ThemeColor &color);

// Sets `widget`'s style sheet from `sheet`, built again on every change.
void setStyleSheet(QWidget *widget, std::function<QString(const QWidget *place)> sheet);

// Keeps the figures' font family (the personalization's number font, or the
// interface font when that is off) on `widget`'s font, now and on every
// change; size and weight stay the widget's.
void useNumberFont(QWidget *widget);
// `font` in the figures' font family as it is now.
QFont withNumberFamily(QFont font);

// Runs `rebuild` after every change, not now: for a view that builds its
// content from the theme and the font and is simpler to build again than to
// follow piece by piece. It runs once the change has reached every widget
// (never while the change is being delivered), once for changes in a row.
void rebuildOnChange(QWidget *widget, std::function<void()> rebuild);

// Drops what was registered on `widget` under `key`.
void forget(QWidget *widget, const QString &key);

} // namespace ThemeFollow
