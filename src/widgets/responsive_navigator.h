#pragma once

#include "widgets/response_layouts/page_holder.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class ResponsiveLayoutScopeState;

// Where one page of a responsive layout scope stands.
struct ResponsivePlace
{
    // How many pages were stacked when the place was given.
    int entryCount = 0;
    // The page is inside the scope's dialog.
    bool routeIsDialog = false;
    // None for the scope's root pages; stacked pages count on from the roots.
    std::optional<int> nominalLevel;

    bool operator==(const ResponsivePlace &) const = default;
};

// The frame around every page a responsive layout scope shows: it tells the
// page which scope it belongs to and where it stands. It travels with the
// page when the page moves between a column and the dialog.
class ResponsiveNavigatorScope : public PageHolder
{
    Q_OBJECT
public:
    explicit ResponsiveNavigatorScope(ResponsiveLayoutScopeState *state, ResponsivePlace place = {},
                                      QWidget *parent = nullptr);

    // None for a frame outside any scope's stack (a stand-in of tests).
    ResponsiveLayoutScopeState *state() const;
    const ResponsivePlace &place() const { return place_; }
    // Tells the page, by placeChanged, only when something differs.
    void setPlace(const ResponsivePlace &place);
    bool routeIsDialog() const { return place_.routeIsDialog; }
    void setRouteIsDialog(bool isDialog);

Q_SIGNALS:
    void placeChanged();

private:
    QPointer<ResponsiveLayoutScopeState> state_;
    ResponsivePlace place_;
};

// What a page finds out about where it stands, from any view inside it.
class ResponsiveNavigator
{
public:
    // The nearest frame around `context`, or none.
    static ResponsiveNavigatorScope *scopeAt(const QWidget *context);

    // The scope `context` stands in; throws StateError outside any scope.
    static ResponsiveLayoutScopeState &of(const QWidget *context);
    static ResponsiveLayoutScopeState *maybeOf(const QWidget *context);
    // None outside a scope and for its root pages.
    static std::optional<int> maybeCurrentNominalLevel(const QWidget *context);
    // None outside a scope.
    static std::optional<bool> maybeRouteIsDialog(const QWidget *context);

    static bool useMaterialAppBarTopRadius() { return true; }
    static constexpr double kTopRadius = 8;
    // In the dark theme at `context`, and only when `clip` is set: `page`
    // inside a frame that cuts it to rounded top corners (square at the
    // bottom), which is returned; otherwise `page` itself.
    static QWidget *clipMaterialDarkTopRadiusChrome(const QWidget *context, QWidget *page, bool clip);

    // Calls `onChange` whenever the frame around `dependent` gives it another
    // place, for as long as `dependent` lives; the frame is looked up again
    // whenever `dependent` is shown or moved to another parent.
    static void followPlace(QWidget *dependent, std::function<void()> onChange);

    // Leaves the page holding `context` inside its scope, handing `result`
    // to whoever opened it. False when `context` stands in no scope or on a
    // root page with nothing stacked, so there was nothing to leave here.
    static bool popRoute(QWidget *context, std::optional<QVariant> result = std::nullopt);
};
