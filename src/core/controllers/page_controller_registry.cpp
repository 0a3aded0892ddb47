/*
 * Owns the page controllers in two maps, one keyed by type and one by tag, and runs their hooks
 * around registration and removal. Storing closes the previous holder of the key, inserts the new
 * controller and only then starts it. A separate count per type tracks the pages sharing a
 * controller, and the header's share and unshare use it to decide when to close it.
 */
#include "core/controllers/page_controller_registry.h"

PageControllerRegistry &PageControllerRegistry::instance()
{
    static PageControllerRegistry registry;
    return registry;
}

void PageControllerRegistry::store(std::type_index type, std::unique_ptr<PageController> controller)
{
    // Needed before emplace, which would leave an existing entry in place.
    erase(type);
    PageController *started = controller.get();
    controllers_.emplace(type, std::move(controller));
    // Runs after the insertion, so onInit can already find its own controller.
    started->onInit();
}

PageController *PageControllerRegistry::lookup(std::type_index type) const
{
    const auto found = controllers_.find(type);
    return found == controllers_.end() ? nullptr : found->second.get();
}

bool PageControllerRegistry::erase(std::type_index type)
{
    // Out of the map first: a close hook that looks itself up finds nothing.
    std::unique_ptr<PageController> closing = take(type);
    if (!closing)
        return false;
    closing->onClose();
    return true;
}

std::unique_ptr<PageController> PageControllerRegistry::take(std::type_index type)
{
    const auto found = controllers_.find(type);
    if (found == controllers_.end())
        return nullptr;
    // Moved out first, as erasing the entry would otherwise destroy the controller.
    std::unique_ptr<PageController> taken = std::move(found->second);
    controllers_.erase(found);
    return taken;
}

void PageControllerRegistry::dispose(std::unique_ptr<PageController> controller)
{
    if (controller)
        controller->onClose();
}

void PageControllerRegistry::storeTagged(const QString &tag, std::unique_ptr<PageController> controller)
{
    eraseTagged(tag);
    PageController *started = controller.get();
    tagged_.emplace(tag, std::move(controller));
    started->onInit();
}

PageController *PageControllerRegistry::lookupTagged(const QString &tag) const
{
    const auto found = tagged_.find(tag);
    return found == tagged_.end() ? nullptr : found->second.get();
}

bool PageControllerRegistry::eraseTagged(const QString &tag)
{
    const auto found = tagged_.find(tag);
    if (found == tagged_.end())
        return false;
    std::unique_ptr<PageController> closing = std::move(found->second);
    // clear passes the key stored in this entry as tag, so tag must not be read after this line.
    tagged_.erase(found);
    closing->onClose();
    return true;
}

int PageControllerRegistry::joinShare(std::type_index type)
{
    // A type not yet counted starts at 0, so the first page gets 1.
    return ++sharingPages_[type];
}

bool PageControllerRegistry::leaveShare(std::type_index type)
{
    const auto found = sharingPages_.find(type);
    if (found == sharingPages_.end())
        return false;
    if (--found->second > 0)
        return true;
    // With two pages, the first to leave makes it 1 and gets true; the second makes it 0. The
    // entry goes then, because isShared tests only for its presence.
    sharingPages_.erase(found);
    return false;
}

void PageControllerRegistry::clear()
{
    sharingPages_.clear();
    // Starts from begin each time, as a close hook may itself change the map.
    while (!controllers_.empty())
        erase(controllers_.begin()->first);
    while (!tagged_.empty())
        eraseTagged(tagged_.begin()->first);
}
