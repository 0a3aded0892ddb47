/*
 * Keeps what widgets took from the theme current through one hidden child object per widget, which
 * holds a list of keyed callbacks. A callback runs when it is registered and again when the theme
 * changes or a new application font reaches the widget. Colours, style sheets, the number font and
 * rebuilds are callbacks under fixed keys, so a later call of the same kind replaces the earlier
 * one. Colours and sheets also remember the value they last set and withdraw once they find
 * another in its place.
 */
#include "widgets/theme_follow.h"

#include "app/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Lives as a child of the widget it serves, so it ends with it.
class ThemeFollower : public QObject
{
public:
    explicit ThemeFollower(QWidget *widget)
        : QObject(widget)
    {
        setObjectName(QString::fromLatin1(kName));
        connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ThemeFollower::runAll);
        widget->installEventFilter(this);
    }

    static constexpr const char *kName = "pimoThemeFollower";

    static ThemeFollower *of(QWidget *widget, bool create)
    {
        // Only direct children are looked at, and the class has no Q_OBJECT macro, so dynamic_cast
        // rather than qobject_cast tells a follower apart.
        for (QObject *child : widget->children()) {
            if (auto *follower = dynamic_cast<ThemeFollower *>(child))
                return follower;
        }
        return create ? new ThemeFollower(widget) : nullptr;
    }

    void add(const QString &key, std::function<void()> apply)
    {
        // Entries with an empty key are not compared, so several unnamed callbacks can sit side by
        // side on one widget.
        if (!key.isEmpty()) {
            for (auto &entry : appliers_) {
                if (entry.first == key) {
                    entry.second = std::move(apply);
                    entry.second();
                    return;
                }
            }
        }
        appliers_.emplace_back(key, std::move(apply));
        appliers_.back().second();
    }

    void remove(const QString &key)
    {
        std::erase_if(appliers_, [&key](const auto &entry) { return entry.first == key; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The text scale and the font family arrive as a new application font.
        if (watched == parent() && event->type() == QEvent::ApplicationFontChange)
            runAll();
        return false;
    }

private:
    void runAll()
    {
        // An applier may register again under its key while this runs.
        const auto current = appliers_;
        // Running from the copy also keeps a callback alive while it removes its own entry through
        // forget().
        for (const auto &entry : current)
            entry.second();
    }

    std::vector<std::pair<QString, std::function<void()>>> appliers_;
};

QString paletteKey(QPalette::ColorRole role)
{
    return QStringLiteral("palette:%1").arg(int(role));
}

void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

namespace ThemeFollow {

void apply(QWidget *widget, std::function<void()> apply, const QString &key)
{
    ThemeFollower::of(widget, true)->add(key, std::move(apply));
}

void setColor(QWidget *widget, QPalette::ColorRole role, const ThemeColor &color)
{
    // An earlier binding is dropped outright: left in place, it would take a fixed colour equal to
    // its last one for its own and change it later.
    if (!color.followsTheme()) {
        forget(widget, paletteKey(role));
        setPaletteColor(widget, role, color.at(widget));
        return;
    }
    // A colour the page set since by other means is its own: the binding ends.
    auto applied = std::make_shared<std::optional<QColor>>();
    apply(
        widget,
        [widget, role, color, applied] {
            if (*applied && widget->palette().color(role) != **applied) {
                forget(widget, paletteKey(role));
                return;
            }
            *applied = color.at(widget);
            setPaletteColor(widget, role, **applied);
        },
        paletteKey(role));
}

void setStyleSheet(QWidget *widget, std::function<QString(const QWidget *)> sheet)
{
    // A sheet the page set since by other means is its own: the binding ends.
    auto applied = std::make_shared<std::optional<QString>>();
    apply(
        widget,
        [widget, sheet = std::move(sheet), applied] {
            if (*applied && widget->styleSheet() != **applied) {
                forget(widget, QStringLiteral("styleSheet"));
                return;
            }
            *applied = sheet(widget);
            widget->setStyleSheet(**applied);
        },
        QStringLiteral("styleSheet"));
}

void useNumberFont(QWidget *widget)
{
    apply(
        widget, [widget] { widget->setFont(withNumberFamily(widget->font())); }, QStringLiteral("numberFont"));
}

QFont withNumberFamily(QFont font)
{
    if (const QString family = AppTheme::instance().numberStyleFamily(); !family.isEmpty()) {
        font.setFamily(family);
    } else {
        // No family of its own: the widget's.
        font.setResolveMask(font.resolveMask() & ~QFont::FamilyResolved & ~QFont::FamiliesResolved);
    }
    return font;
}

void rebuildOnChange(QWidget *widget, std::function<void()> rebuild)
{
    auto registered = std::make_shared<bool>(false);
    auto pending = std::make_shared<bool>(false);
    apply(
        widget,
        [widget, rebuild = std::move(rebuild), registered, pending] {
            // apply() calls this at once on registration; that first call only sets the flag.
            if (!*registered) {
                *registered = true;
                return;
            }
            // Two changes before the event loop turns find pending already true, so one rebuild
            // serves both.
            if (*pending)
                return;
            *pending = true;
            // The widget as context drops the queued call if the widget is destroyed first.
            // pending is cleared before rebuild() so that a change made during it queues another.
            QTimer::singleShot(0, widget, [rebuild, pending] {
                *pending = false;
                rebuild();
            });
        },
        QStringLiteral("rebuild"));
}

void forget(QWidget *widget, const QString &key)
{
    if (ThemeFollower *follower = ThemeFollower::of(widget, false))
        follower->remove(key);
}

} // namespace ThemeFollow
