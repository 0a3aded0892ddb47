// The book manager (personal and shared tabs, narrow and in its grid), the
// archived books, the all-books settings and the share history, over the
// gallery's database.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "core/managers/book_manager.h"
#include "features/functions/book/all_book_setting_page.h"
#include "features/functions/book/book_hide_page.h"
#include "features/functions/book/book_manager_page.h"
#include "features/functions/book/share_history_page.h"

#include <algorithm>

namespace {

// The gallery's database with a personal, an archived and two shared books.
void sampleManagedBooks()
{
    // Runs on every call, ahead of the flag check, so the database is prepared before BookManager
    // is read or written.
    prepareGalleryBillDatabase();
    // The seeding is tried once per process, however many samples ask for it.
    static bool stored = false;
    if (stored)
        return;
    stored = true;
    BookManager &books = BookManager::instance();
    // The name works as the key: a book whose name is already in the manager's list is skipped, so
    // a new sample needs a name of its own or it is not stored.
    const auto store
        = [&books](const QString &name, std::optional<QString> sBid, std::optional<qint64> del, const char *asset) {
              if (std::any_of(books.books().cbegin(), books.books().cend(),
                              [&name](const BillBookBean &book) { return book.name == name; }))
                  return;
              BillBookBean book;
              book.name = name;
              book.sBid = std::move(sBid);
              book.del = del;
              book.assetIcon = QString::fromLatin1(asset);
              books.updateBillBook(book);
          };
    // The four calls cover the combinations of sBid and del: neither set, del alone, sBid alone,
    // and both, so the last book is shared and archived at once.
    store(QStringLiteral("装修"), std::nullopt, std::nullopt, "assets/images/daily.jpg");
    store(QStringLiteral("旧房租"), std::nullopt, 1, "");
    store(QStringLiteral("家庭共享"), QStringLiteral("sb-family"), std::nullopt, "");
    store(QStringLiteral("毕业旅行"), QStringLiteral("sb-trip"), 1, "assets/images/daily.jpg");
}

// The books are stored before the page is built, so it never starts from an unseeded list. The
// width picks the layout to show: 420 for the narrow one, 920 for two columns.
QWidget *managerAt(int width, bool shared)
{
    sampleManagedBooks();
    auto *page = new BookManagerPage;
    page->setSharedTab(shared);
    page->setFixedSize(width, 620);
    return page;
}

// This constant is built during static initialisation, before a QApplication exists, so widgets
// may only be made inside the lambda.
const GalleryRegistration bookManager(QStringLiteral("books"), QStringLiteral("Book manager"), [] {
    return galleryRow({{QStringLiteral("personal, 420"), managerAt(420, false)},
                       {QStringLiteral("shared, 420"), managerAt(420, true)}});
});

const GalleryRegistration managerGrid(QStringLiteral("books"), QStringLiteral("Book manager grid"), [] {
    return galleryRow({{QStringLiteral("personal, 920: two columns"), managerAt(920, false)}});
});

const GalleryRegistration archive(QStringLiteral("books"), QStringLiteral("Archived books and share history"), [] {
    // Only books are seeded here; nothing is stored for the share history, which is why its
    // caption says empty.
    sampleManagedBooks();
    auto *hidden = new BookHidePage;
    hidden->setFixedSize(420, 520);
    auto *history = new ShareHistoryPage;
    history->setFixedSize(420, 520);
    return galleryRow({{QStringLiteral("archived books"), hidden}, {QStringLiteral("share history, empty"), history}});
});

const GalleryRegistration allBooks(QStringLiteral("books"), QStringLiteral("All-books settings"), [] {
    sampleManagedBooks();
    auto *settings = new AllBookSettingPage;
    settings->setFixedSize(420, 620);
    return galleryRow({{QStringLiteral("all books on"), settings}});
});

} // namespace
