#pragma once

#include <QObject>

#include <memory>
#include <typeindex>
#include <unordered_map>

// A controller that lives as long as the page that shows it: started when it
// is registered, closed when it is removed.
class PageController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    friend class PageControllerRegistry;
    // Runs once, right after registration.
    virtual void onInit() { }
    // Runs once, right before the registry destroys the controller.
    virtual void onClose() { }
};

// The one place page controllers are kept, one per type: a page registers
// its controller when it is built (or adopts one its opener registered) and
// removes it when it goes, so a second page of the same kind never finds a
// stale controller.
class PageControllerRegistry
{
public:
    static PageControllerRegistry &instance();

    // Takes the controller, replacing (and closing) one of the same type, and
    // starts it before returning.
    template<class T> T &put(std::unique_ptr<T> controller)
    {
        static_assert(std::is_base_of_v<PageController, T>);
        T &kept = *controller;
        store(std::type_index(typeid(T)), std::move(controller));
        return kept;
    }
    template<class T> T *find() const { return static_cast<T *>(lookup(std::type_index(typeid(T)))); }
    template<class T> bool isRegistered() const { return find<T>() != nullptr; }
    // Closes and destroys the controller of that type; false when none is kept.
    template<class T> bool remove() { return erase(std::type_index(typeid(T))); }

    // Closes every controller (a fresh start of the process state).
    void clear();

private:
    PageControllerRegistry() = default;
    void store(std::type_index type, std::unique_ptr<PageController> controller);
    PageController *lookup(std::type_index type) const;
    bool erase(std::type_index type);

    std::unordered_map<std::type_index, std::unique_ptr<PageController>> controllers_;
};
