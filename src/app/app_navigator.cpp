/*
 * Keeps two parallel stacks, the page widgets and their route names, and ties lazily created
 * controllers to those names. A route entered by push or replacement has its page built and shown;
 * when its name leaves the stack, its controllers and factories go too. Routes are looked up by
 * name, and an unknown one throws before anything changes.
 */
#include "app/app_navigator.h"

#include "common/errors.h"

namespace {
// Becomes null by itself when the navigator is destroyed, so global() can answer null.
QPointer<AppNavigator> g_navigator;
}

AppNavigator::AppNavigator(QList<AppRoute> routes, QWidget *parent)
    : QStackedWidget(parent)
    , routes_(std::move(routes))
{
    setObjectName(QStringLiteral("AppNavigator"));
}

AppNavigator::~AppNavigator() = default;

AppNavigator *AppNavigator::global()
{
    return g_navigator;
}

void AppNavigator::setGlobal(AppNavigator *navigator)
{
    g_navigator = navigator;
}

bool AppNavigator::hasRoute(const QString &name) const
{
    return std::any_of(routes_.begin(), routes_.end(), [&](const AppRoute &r) { return r.name == name; });
}

const AppRoute &AppNavigator::route(const QString &name) const
{
    for (const AppRoute &candidate : routes_) {
        if (candidate.name == name)
            return candidate;
    }
    throw ArgumentError(QStringLiteral("Unknown route %1").arg(name));
}

QStringList AppNavigator::routeStack() const
{
    return stack_;
}

QString AppNavigator::currentRoute() const
{
    return stack_.isEmpty() ? QString() : stack_.last();
}

void AppNavigator::enter(const AppRoute &target)
{
    // The name goes on first: lazyPut() files a controller under currentRoute(), so onEnter and
    // buildPage must already see the new route.
    stack_.append(target.name);
    if (target.onEnter)
        target.onEnter();
    QWidget *page = target.buildPage();
    page->setProperty("route", target.name);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT routeChanged(target.name);
}

void AppNavigator::pushNamed(const QString &name)
{
    enter(route(name));
}

void AppNavigator::offAllNamed(const QString &name)
{
    const AppRoute &target = route(name);
    while (count() > 0) {
        QWidget *page = widget(count() - 1);
        removeWidget(page);
        page->deleteLater();
    }
    const QStringList removed = stack_;
    stack_.clear();
    // Old registrations must go before enter(), since lazyPut() ignores a type that is already
    // known.
    for (const QString &old : removed)
        removeControllersOf(old);
    enter(target);
}

bool AppNavigator::pop()
{
    if (stack_.size() <= 1)
        return false;
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    const QString removed = stack_.takeLast();
    // A route can be on the stack twice, as in /home, /login, /login; its controllers stay until
    // the last one is popped.
    if (!stack_.contains(removed))
        removeControllersOf(removed);
    Q_EMIT routeChanged(currentRoute());
    return true;
}

void AppNavigator::rebuildPages()
{
    for (int i = 0; i < count() && i < stack_.size(); ++i) {
        QWidget *old = widget(i);
        QWidget *fresh = route(stack_.at(i)).buildPage();
        fresh->setProperty("route", stack_.at(i));
        // The new page pushes the old one to i + 1, so removing that one keeps pages and names
        // aligned.
        insertWidget(i, fresh);
        removeWidget(old);
        old->deleteLater();
    }
    if (count() > 0)
        setCurrentIndex(count() - 1);
}

void AppNavigator::removeControllersOf(const QString &routeName)
{
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (it->second.route == routeName)
            it = controllers_.erase(it);
        else
            ++it;
    }
    for (auto it = factories_.begin(); it != factories_.end();) {
        if (it->second.route == routeName)
            it = factories_.erase(it);
        else
            ++it;
    }
}

QVariantMap &AppNavigator::routeParameters()
{
    static QVariantMap parameters;
    return parameters;
}
