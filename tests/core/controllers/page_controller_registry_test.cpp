/*
 * Checks the life of page controllers in a registry that keeps them by type, by tag, or shared
 * between pages. Controllers write their start, close and destruction into one log, and the tests
 * compare that log with the expected order. The registry is a single instance used by all the
 * tests, so each clears it at the end to leave nothing for the next.
 */
#include "core/controllers/page_controller_registry.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One log for the whole run, which still holds the entries after the controllers that wrote them
// are destroyed. Tests that read it clear it first.
QStringList &events()
{
    static QStringList log;
    return log;
}

// Logs each stage of its life with its name and, at start and close, whether the registry can find
// its type at that moment. This makes the order inside the registry visible from outside.
class FirstController : public PageController
{
public:
    explicit FirstController(QString name)
        : name_(std::move(name))
    {
    }
    ~FirstController() override { events().append(QStringLiteral("destroyed ") + name_); }

protected:
    void onInit() override
    {
        // "self" shows that the controller is registered before onInit runs, so code there can
        // already look it up.
        events().append(QStringLiteral("init ") + name_ + QStringLiteral(" found:")
                        + (PageControllerRegistry::instance().find<FirstController>() == this ? QStringLiteral("self")
                                                                                              : QStringLiteral("none")));
    }
    void onClose() override
    {
        // "no" shows that the entry is taken out before onClose runs, so a closing controller can
        // no longer be found by its type.
        events().append(QStringLiteral("close ") + name_ + QStringLiteral(" found:")
                        + (PageControllerRegistry::instance().isRegistered<FirstController>() ? QStringLiteral("yes")
                                                                                              : QStringLiteral("no")));
    }

private:
    QString name_;
};

class OtherController : public PageController
{
};

TEST(PageControllerRegistry, OnePerTypeStartedOnPutAndClosedOnRemove)
{
    events().clear();
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    EXPECT_FALSE(registry.isRegistered<FirstController>());
    FirstController &first = registry.put(std::make_unique<FirstController>(QStringLiteral("a")));
    EXPECT_EQ(registry.find<FirstController>(), &first);
    EXPECT_EQ(registry.find<OtherController>(), nullptr) << "kept by type";
    registry.put(std::make_unique<OtherController>());
    // A second one of a type replaces the first, which closes first.
    registry.put(std::make_unique<FirstController>(QStringLiteral("b")));
    EXPECT_TRUE(registry.remove<FirstController>());
    // Removing a type that is not there is no error; it just returns false.
    EXPECT_FALSE(registry.remove<FirstController>());
    EXPECT_TRUE(registry.isRegistered<OtherController>());
    registry.clear();
    EXPECT_FALSE(registry.isRegistered<OtherController>());
    // On replacement the order is strict: a closes and is destroyed before b starts, so two typed
    // controllers of one kind never run at once. The other controller logs nothing, and its put
    // leaves a untouched.
    EXPECT_EQ(events(), (QStringList {QStringLiteral("init a found:self"), QStringLiteral("close a found:no"),
                                      QStringLiteral("destroyed a"), QStringLiteral("init b found:self"),
                                      QStringLiteral("close b found:no"), QStringLiteral("destroyed b")}));
}

} // namespace

namespace {

TEST(PageControllerRegistry, TaggedControllersLiveBesideTheTypedOnes)
{
    events().clear();
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    FirstController &typed = registry.put(std::make_unique<FirstController>(QStringLiteral("typed")));
    // A tag allows several controllers of one type side by side, each found under its own tag.
    FirstController &one
        = registry.put(QStringLiteral("subscription_edit_1"), std::make_unique<FirstController>(QStringLiteral("one")));
    registry.put(QStringLiteral("subscription_edit_2"), std::make_unique<FirstController>(QStringLiteral("two")));
    EXPECT_EQ(registry.find<FirstController>(QStringLiteral("subscription_edit_1")), &one);
    // The tag exists but holds a different type, so the lookup gives null instead of a pointer of
    // the wrong type.
    EXPECT_EQ(registry.find<OtherController>(QStringLiteral("subscription_edit_1")), nullptr) << "another type";
    EXPECT_EQ(registry.find<FirstController>(), &typed) << "the typed one is not replaced by a tagged one";
    // The same tag again replaces and closes the first.
    registry.put(QStringLiteral("subscription_edit_1"), std::make_unique<FirstController>(QStringLiteral("again")));
    EXPECT_TRUE(events().contains(QStringLiteral("destroyed one")));
    EXPECT_TRUE(registry.remove(QStringLiteral("subscription_edit_2")));
    EXPECT_FALSE(registry.remove(QStringLiteral("subscription_edit_2")));
    EXPECT_EQ(registry.find<FirstController>(QStringLiteral("subscription_edit_2")), nullptr);
    // Clears tagged and typed controllers alike, as the checks after it show.
    registry.clear();
    EXPECT_EQ(registry.find<FirstController>(QStringLiteral("subscription_edit_1")), nullptr);
    EXPECT_TRUE(events().contains(QStringLiteral("destroyed again")));
    EXPECT_FALSE(registry.isRegistered<FirstController>());
}

} // namespace

// Numbers each instance as it is made. Ids are compared where one may already be destroyed,
// because a new object can get the address of an old one.
class SharedController : public PageController
{
public:
    SharedController()
        : id(++made)
    {
    }
    static inline int made = 0;
    const int id;
};

// A rebuilt window builds its pages anew while the old ones still stand: they
// share one controller, which the last of them to go closes.
TEST(PageControllerRegistry, PagesBuiltWhileOthersOfTheirKindStandShareOneController)
{
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    registry.clear();
    SharedController &old = registry.share<SharedController>(true);
    // Passing true asks for a controller of its own, yet this page joins the first, because that
    // one is already shared by a standing page.
    SharedController &rebuilt = registry.share<SharedController>(true);
    EXPECT_EQ(&rebuilt, &old);
    registry.unshare(&old);
    ASSERT_EQ(registry.find<SharedController>(), &rebuilt) << "the old page going leaves it to the new one";
    // The second unshare matches the second share, so no page is left: the controller is closed
    // and its shared mark goes too.
    registry.unshare(&rebuilt);
    EXPECT_FALSE(registry.isRegistered<SharedController>());
    EXPECT_FALSE(registry.isShared<SharedController>());

    // One kept already (an opener's): the first page takes it unless it
    // starts its own.
    const int opener = registry.put(std::make_unique<SharedController>()).id;
    // Called without true, the first page takes over the controller the opener put there instead
    // of making another.
    EXPECT_EQ(registry.share<SharedController>().id, opener);
    registry.unshare(registry.find<SharedController>());
    const int stale = registry.put(std::make_unique<SharedController>()).id;
    // With true the first page does not take the kept controller, which no page shares yet, but
    // replaces it. Only the id of the old one was saved, since a reference to it would no longer
    // be valid.
    SharedController &own = registry.share<SharedController>(true);
    EXPECT_NE(own.id, stale);

    // A page whose controller was replaced since leaves the new one alone.
    const int newer = registry.put(std::make_unique<SharedController>()).id;
    // A page that no longer holds a controller passes null; this must not close the one now
    // registered, which belongs to someone else.
    registry.unshare(static_cast<const SharedController *>(nullptr));
    ASSERT_TRUE(registry.isRegistered<SharedController>());
    EXPECT_EQ(registry.find<SharedController>()->id, newer);
    registry.clear();
}
