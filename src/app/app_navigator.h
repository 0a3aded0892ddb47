#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// One named route: how its page is built and what happens when it is entered.
struct AppRoute
{
    QString name;
    std::function<QWidget *()> buildPage;
    std::function<void()> onEnter; // may be empty
};

// The page stack of the window with its named routes. Pages are pushed and
// replaced by route name; controllers registered while a route is on the
// stack are destroyed with it.
class AppNavigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit AppNavigator(QList<AppRoute> routes, QWidget *parent = nullptr);
    ~AppNavigator() override;

    // The navigator of the root view, reachable without a view context.
    static AppNavigator *global();
    static void setGlobal(AppNavigator *navigator);

    // The parameters handed to the route being entered (such as the "type"
    // of a quick-record link); whoever reads one removes it.
    static QVariantMap &routeParameters();

    bool hasRoute(const QString &name) const;
    QStringList routeStack() const;
    QString currentRoute() const;

    // Throws ArgumentError for an unknown route.
    void pushNamed(const QString &name);
    // Replaces the whole stack by the one route.
    void offAllNamed(const QString &name);
    // Removes the top page unless it is the only one.
    bool pop();
    // Builds every page on the stack again (after the language changed);
    // the stack and its controllers stay.
    void rebuildPages();

    // Controllers: created lazily on first find, kept while the route that
    // registered them stays on the stack.
    template<class T> void lazyPut(std::function<std::unique_ptr<T>()> factory)
    {
        const std::type_index key(typeid(T));
        if (factories_.count(key) || controllers_.count(key))
            return;
        factories_[key] = Registration {currentRoute(), [factory] { return std::shared_ptr<void>(factory()); }};
    }

    template<class T> T *find()
    {
        const std::type_index key(typeid(T));
        if (auto it = controllers_.find(key); it != controllers_.end())
            return static_cast<T *>(it->second.instance.get());
        auto registration = factories_.find(key);
        if (registration == factories_.end())
            return nullptr;
        Controller controller {registration->second.route, registration->second.create()};
        auto *instance = static_cast<T *>(controller.instance.get());
        controllers_[key] = std::move(controller);
        return instance;
    }

    template<class T> bool isRegistered() const
    {
        const std::type_index key(typeid(T));
        return factories_.count(key) || controllers_.count(key);
    }

Q_SIGNALS:
    void routeChanged(const QString &route);

private:
    struct Registration
    {
        QString route;
        std::function<std::shared_ptr<void>()> create;
    };
    struct Controller
    {
        QString route;
        std::shared_ptr<void> instance;
    };

    const AppRoute &route(const QString &name) const;
    void enter(const AppRoute &route);
    void removeControllersOf(const QString &route);

    QList<AppRoute> routes_;
    QStringList stack_;
    std::unordered_map<std::type_index, Registration> factories_;
    std::unordered_map<std::type_index, Controller> controllers_;
};
