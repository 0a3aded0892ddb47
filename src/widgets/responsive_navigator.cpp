/*
 * Tells a widget where its page stands by finding the nearest frame around it and reading that
 * frame's place or scope state. The static queries look the frame up afresh, so a page that has
 * moved gets the answer of its present frame. Changes run the other way: setPlace stores and
 * signals, and a PlaceFollower hands the signal to its widget's callback. popRoute uses the same
 * place to choose which page to close.
 */
#include "widgets/responsive_navigator.h"

#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "widgets/response_layouts/hard_edge_clip.h"
#include "widgets/response_layouts/responsive_layout_scope.h"

#include <QEvent>

ResponsiveNavigatorScope::ResponsiveNavigatorScope(ResponsiveLayoutScopeState *state, ResponsivePlace place,
                                                   QWidget *parent)
    : PageHolder(parent)
    , state_(state)
    , place_(place)
{
}

ResponsiveLayoutScopeState *ResponsiveNavigatorScope::state() const
{
    // Null once the scope state is destroyed: maybeOf then returns null and popRoute false, while
    // the place can still be read.
    return state_;
}

void ResponsiveNavigatorScope::setPlace(const ResponsivePlace &place)
{
    if (place == place_)
        return;
    // Stored before the signal, so that a listener calling place() reads the new value.
    place_ = place;
    Q_EMIT placeChanged();
}

void ResponsiveNavigatorScope::setRouteIsDialog(bool isDialog)
{
    ResponsivePlace place = place_;
    place.routeIsDialog = isDialog;
    setPlace(place);
}

namespace {

// Keeps one widget connected to the frame it stands in.
class PlaceFollower : public QObject
{
public:
    PlaceFollower(QWidget *dependent, std::function<void()> onChange)
        : QObject(dependent)
        , dependent_(dependent)
        , onChange_(std::move(onChange))
    {
        dependent->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ParentChange comes only to the widget that is itself moved; when an ancestor is moved,
        // the Show that follows once it is visible again triggers the lookup.
        if (watched == dependent_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            follow();
        return false;
    }

private:
    void follow()
    {
        ResponsiveNavigatorScope *frame = ResponsiveNavigator::scopeAt(dependent_);
        if (frame == frame_)
            return;
        // Without this the former frame would go on calling onChange_ after a move. Changing
        // frames does not itself call it; only a later placeChanged does.
        disconnect(connection_);
        frame_ = frame;
        if (frame)
            connection_ = connect(frame, &ResponsiveNavigatorScope::placeChanged, this, [this] { onChange_(); });
    }

    QWidget *dependent_;
    std::function<void()> onChange_;
    QPointer<ResponsiveNavigatorScope> frame_;
    QMetaObject::Connection connection_;
};

} // namespace

ResponsiveNavigatorScope *ResponsiveNavigator::scopeAt(const QWidget *context)
{
    return nearestOfType<ResponsiveNavigatorScope>(context);
}

ResponsiveLayoutScopeState &ResponsiveNavigator::of(const QWidget *context)
{
    if (ResponsiveLayoutScopeState *state = maybeOf(context))
        return *state;
    throw StateError(QStringLiteral("ResponsiveNavigator.of called outside a responsive layout scope"));
}

ResponsiveLayoutScopeState *ResponsiveNavigator::maybeOf(const QWidget *context)
{
    const ResponsiveNavigatorScope *frame = scopeAt(context);
    return frame ? frame->state() : nullptr;
}

std::optional<int> ResponsiveNavigator::maybeCurrentNominalLevel(const QWidget *context)
{
    // An empty result means no frame or a root page; maybeRouteIsDialog is empty only without a
    // frame.
    const ResponsiveNavigatorScope *frame = scopeAt(context);
    return frame ? frame->place().nominalLevel : std::nullopt;
}

std::optional<bool> ResponsiveNavigator::maybeRouteIsDialog(const QWidget *context)
{
    if (const ResponsiveNavigatorScope *frame = scopeAt(context))
        return frame->routeIsDialog();
    return std::nullopt;
}

QWidget *ResponsiveNavigator::clipMaterialDarkTopRadiusChrome(const QWidget *context, QWidget *page, bool clip)
{
    if (!clip || !page || !ZyContextExtensions::isDarkAt(context))
        return page;
    return new HardEdgeClip(page, CornerRadii {kTopRadius, kTopRadius, 0, 0});
}

void ResponsiveNavigator::followPlace(QWidget *dependent, std::function<void()> onChange)
{
    if (dependent && onChange)
        new PlaceFollower(dependent, std::move(onChange));
}

bool ResponsiveNavigator::popRoute(QWidget *context, std::optional<QVariant> result)
{
    const ResponsiveNavigatorScope *frame = scopeAt(context);
    ResponsiveLayoutScopeState *state = frame ? frame->state() : nullptr;
    if (!state)
        return false;
    // With 2 root pages, a page at level 3 closes entry 3 - 2 = 1. A root page has no level and
    // goes on to pop, provided something is stacked.
    if (const std::optional<int> level = frame->place().nominalLevel) {
        // The page itself takes the result, whatever stands to its right.
        state->popEntry(*level - state->rootCount(), std::move(result));
        return true;
    }
    if (!state->canPop())
        return false;
    state->pop(std::move(result));
    return true;
}
