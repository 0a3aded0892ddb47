#pragma once

#include <QObject>
#include <QString>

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
    // Takes the controller of that type out, still open, for a page that
    // keeps using it while it goes (the next page of that kind then builds a
    // fresh one); `dispose` closes it at the end. None when none is kept.
    template<class T> std::unique_ptr<T> release()
    {
        return std::unique_ptr<T>(static_cast<T *>(take(std::type_index(typeid(T))).release()));
    }
    static void dispose(std::unique_ptr<PageController> controller);

    // Pages that a rebuilt window builds anew while the old ones still stand
    // (a change of language builds every page again before the old ones go)
    // share their controller: a page built while another of its kind stands
    // takes that page's controller instead of replacing it under the old
    // page, and the last of them to go closes it. The first page takes one
    // kept already (its opener's) unless `fresh`, when it starts its own.
    template<class T> T &share(bool fresh = false)
    {
        static_assert(std::is_base_of_v<PageController, T>);
        const int pages = joinShare(std::type_index(typeid(T)));
        if (T *kept = find<T>(); kept && (pages > 1 || !fresh))
            return *kept;
        return put(std::make_unique<T>());
    }
    // Whether pages share the controller of that type.
    template<class T> bool isShared() const { return sharingPages_.count(std::type_index(typeid(T))) > 0; }
    // A page that shares `controller` goes: the last one closes it, when it
    // is still the one kept.
    template<class T> void unshare(const T *controller)
    {
        if (!leaveShare(std::type_index(typeid(T))) && controller && find<T>() == controller)
            remove<T>();
    }

    // Pages that can be open more than once keep their controllers under a
    // tag of their own (a page prefix and an id or hash, such as
    // "subscription_edit_" and the page state's hash): put replaces (and
    // closes) one under the same tag; find answers none for a controller of
    // another type under that tag.
    template<class T> T &put(const QString &tag, std::unique_ptr<T> controller)
    {
        static_assert(std::is_base_of_v<PageController, T>);
        T &kept = *controller;
        storeTagged(tag, std::move(controller));
        return kept;
    }
    template<class T> T *find(const QString &tag) const { return dynamic_cast<T *>(lookupTagged(tag)); }
    bool remove(const QString &tag) { return eraseTagged(tag); }

    // Closes every controller (a fresh start of the process state).
    void clear();

private:
    PageControllerRegistry() = default;
    void store(std::type_index type, std::unique_ptr<PageController> controller);
    PageController *lookup(std::type_index type) const;
    bool erase(std::type_index type);
    std::unique_ptr<PageController> take(std::type_index type);
    void storeTagged(const QString &tag, std::unique_ptr<PageController> controller);
    PageController *lookupTagged(const QString &tag) const;
    bool eraseTagged(const QString &tag);
    // The pages sharing the controller of `type`, this one counted.
    int joinShare(std::type_index type);
    // True while other pages still share it.
    bool leaveShare(std::type_index type);

    std::unordered_map<std::type_index, std::unique_ptr<PageController>> controllers_;
    std::unordered_map<QString, std::unique_ptr<PageController>> tagged_;
    std::unordered_map<std::type_index, int> sharingPages_;
};
