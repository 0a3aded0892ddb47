// The invoice screens: rows, the list with a selection, the archived list,
// the detail sheet wide and narrow, the editor new and stored, the
// recognition dialog's cards and the bill editor's invoice panel.
#include "gallery.h"

#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "features/home/cards/bill_list_card_view.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/invoice/invoice_hide_page.h"
#include "features/functions/invoice/invoice_link_sheet.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/functions/invoice/widgets/invoice_card.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>

namespace {

// Lets the live queries deliver before the picture is taken.
void galleryInvoiceSettle()
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns as soon as nothing is pending, so a single call could end before a
    // query has answered. The loop keeps polling for the full 300 ms, and the 20 bounds the time
    // of one pass.
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The shared fixtures of the invoice samples. They are handed out as a const reference, so a
// sample that needs a variation changes a copy of the row.
struct GalleryInvoices
{
    // Id of the merchant group the invoices belong to, or 0 if the stored group came back without
    // one.
    qint64 shop = 0;
    // In the order of the seeds, and the samples rely on it by index: 0 and 2 are issued, 1 is
    // pending and 3 is archived.
    QList<InvoiceBean> rows;
};

// Stores the fixtures on the first call and returns the same ones afterwards, so the samples can
// run in any order without inserting duplicates. The reference stays valid because the holder is
// static.
const GalleryInvoices &galleryInvoices()
{
    static std::optional<GalleryInvoices> made;
    if (made)
        return *made;
    openGalleryDatabase();
    GalleryInvoices invoices;
    CommonGroupBean shop;
    shop.type = 4;
    shop.name = QStringLiteral("星河咖啡");
    // The group has no id yet, so this call stores a new one, and the id is read from the bean it
    // returns.
    invoices.shop = CommonGroupManager::instance().updateGroup(shop).cmgid.value_or(0);
    CommonGroupBean project;
    project.type = 1;
    project.name = QStringLiteral("出差上海");
    const qint64 trip = CommonGroupManager::instance().updateGroup(project).cmgid.value_or(0);
    // A null number leaves both the number and the tax number unset, and status 1 also ties the
    // invoice to the trip. The day falls in May 2024.
    const struct
    {
        const char *number;
        double amount;
        qint64 status;
        int day;
        bool archived;
    } seeds[] = {{"24312000000012345678", 128.5, 1, 12, false},
                 {nullptr, 36, 0, 9, false},
                 {"88001234", 980, 1, 3, false},
                 {"99007766", 55, 0, 20, true}};
    for (const auto &seed : seeds) {
        InvoiceBean invoice;
        invoice.merchantId = invoices.shop;
        // Without the check a null pointer would still produce a filled optional holding a null
        // string, which is not the same as having no number.
        invoice.number = seed.number ? std::optional<QString>(QString::fromLatin1(seed.number)) : std::nullopt;
        invoice.taxNumber = seed.number ? std::optional<QString>(QStringLiteral("91310000MA1K00000X")) : std::nullopt;
        invoice.amount = seed.amount;
        invoice.status = seed.status;
        invoice.rgId = seed.status == 1 ? std::optional<qint64>(trip) : std::nullopt;
        invoice.invoiceTime = QDateTime(QDate(2024, 5, seed.day), QTime(14, 20));
        invoice.createTime = invoice.invoiceTime;
        if (seed.archived)
            invoice.del = 1;
        // The new id is written back before the bean is copied into the list, as samples later
        // select invoices by it.
        invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
        invoices.rows.append(invoice);
    }
    // Set before settling, because settling runs the event loop: a nested call arriving then finds
    // the fixtures instead of inserting them again.
    made = invoices;
    // The merchant cache follows the table's announcement.
    galleryInvoiceSettle();
    return *made;
}

QWidget *galleryInvoicePage(QWidget *page, QSize size)
{
    // The size comes before settling, so what the queries deliver is laid out at the final size.
    page->setFixedSize(size);
    galleryInvoiceSettle();
    return page;
}

const GalleryRegistration invoiceCards(QStringLiteral("invoice"), QStringLiteral("InvoiceCard"), [] {
    const GalleryInvoices &data = galleryInvoices();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Three rows cover the variations: the first is ticked, the second has an empty checkbox and
    // no merchant, and the last has no checkbox at all. The archived fixture at index 3 stays out.
    for (int i = 0; i < 3; ++i) {
        InvoiceCardOptions options;
        options.isFirst = i == 0;
        options.isLast = i == 2;
        options.showCheckbox = i != 2;
        options.selected = i == 0;
        // A copy, so that dropping the merchant below does not touch the shared fixtures.
        InvoiceBean invoice = data.rows.at(i);
        if (i == 1)
            invoice.merchantId.reset();
        layout->addWidget(new InvoiceCard(invoice, options));
    }
    return galleryOnPage(galleryFixedWidth(column, 380), 400, 10);
});

const GalleryRegistration invoiceManager(QStringLiteral("invoice"), QStringLiteral("InvoiceManagerPage selection"), [] {
    // Called for its side effects: it opens the database and makes sure the rows exist before the
    // page queries them.
    galleryInvoices();
    auto *page = new InvoiceManagerPage;
    page->setTab(1);
    // The selection below is read from the month statistics, which could still be empty if the
    // events of the tab change had not been run.
    galleryInvoiceSettle();
    QSet<qint64> ids;
    // Selects at most one invoice per month, its first. A month that is empty, or whose first
    // invoice has no id, adds nothing.
    for (const InvoiceMonthStats &month : page->controller().monthStats.get()) {
        if (!month.invoices.isEmpty() && month.invoices.first().invId)
            ids.insert(*month.invoices.first().invId);
    }
    page->controller().selectedIds.set(ids);
    return galleryInvoicePage(page, QSize(420, 620));
});

const GalleryRegistration invoiceArchived(QStringLiteral("invoice"), QStringLiteral("InvoiceHidePage"), [] {
    galleryInvoices();
    return galleryInvoicePage(new InvoiceHidePage, QSize(420, 360));
});

const GalleryRegistration invoiceDetail(QStringLiteral("invoice"), QStringLiteral("InvoiceDetailSheet wide and narrow"), [] {
    const GalleryInvoices &data = galleryInvoices();
    auto *wide = new InvoiceDetailSheet(data.rows.at(0));
    wide->setFixedSize(400, 520);
    auto *narrow = new InvoiceDetailSheet(data.rows.at(1));
    narrow->setFixedSize(266, 520);
    // One settle after both sheets are built serves the two of them; settling after each would
    // double the wait.
    galleryInvoiceSettle();
    return galleryRow({{QStringLiteral("issued, 400"), wide}, {QStringLiteral("pending, narrow with 更多"), narrow}});
});

const GalleryRegistration invoiceEditor(QStringLiteral("invoice"), QStringLiteral("InvoiceEditPage new and stored"), [] {
    const GalleryInvoices &data = galleryInvoices();
    InvoiceBean fresh;
    fresh.invoiceTime = QDateTime(QDate(2024, 5, 12), QTime(9, 0));
    fresh.createTime = fresh.invoiceTime;
    // A copy, so the file set on it stays off the shared row. The same path is also passed to the
    // editor below.
    InvoiceBean stored = data.rows.at(0);
    stored.setFileUrls({QStringLiteral("/gallery/invoice.pdf")});
    auto *created = new InvoiceEditPage(fresh);
    created->setFixedSize(400, 640);
    QWidget *createdView = created;
    auto *editing = new InvoiceEditPage(stored, {}, false, {QStringLiteral("/gallery/invoice.pdf")});
    editing->setFixedSize(400, 640);
    QWidget *editingView = editing;
    galleryInvoiceSettle();
    return galleryRow({{QStringLiteral("new"), createdView}, {QStringLiteral("stored"), editingView}});
});

const GalleryRegistration invoiceOcr(QStringLiteral("invoice"), QStringLiteral("InvoiceFileOcrDialog cards"), [] {
    InvoiceFileOcrDialog::Inputs empty;
    auto *upload = new InvoiceFileOcrDialog(empty);
    upload->setFixedSize(380, 420);
    InvoiceFileOcrDialog::Inputs pdf;
    pdf.initialFilePath = QStringLiteral("/gallery/missing.pdf");
    pdf.pdfExternalImport = true;
    auto *mode = new InvoiceFileOcrDialog(pdf);
    mode->setFixedSize(380, 520);
    // A picture without any text: recognised to nothing, the failure box.
    static const QString blank = [] {
        // Runs once per process, being part of a static initializer. The file name is fixed, so
        // later runs write over the same picture instead of piling up new ones.
        const QString path = QDir::tempPath() + QStringLiteral("/gallery_invoice_blank.png");
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0xEE, 0xE8, 0xD8));
        picture.save(path);
        return path;
    }();
    InvoiceFileOcrDialog::Inputs picture;
    picture.initialFilePath = blank;
    auto *failed = new InvoiceFileOcrDialog(picture);
    failed->setFixedSize(380, 520);
    galleryInvoiceSettle();
    return galleryRow({{QStringLiteral("empty"), upload}, {QStringLiteral("PDF mode"), mode},
                       {QStringLiteral("failed"), failed}});
});

const GalleryRegistration invoiceLink(QStringLiteral("invoice"), QStringLiteral("InvoiceLinkSheetPanel tabs"), [] {
    const GalleryInvoices &data = galleryInvoices();
    // This bill stays in memory. It carries the merchant of the fixtures, so bill and invoices
    // belong together.
    BillBean bill;
    bill.amount = 42;
    bill.merchantId = data.shop;
    auto *pending = new InvoiceLinkSheetPanel(bill, std::nullopt, {});
    pending->setFixedSize(420, 420);
    // Passing the issued row 0 as the linked invoice is what sets this panel apart from the first,
    // which gets none.
    auto *issued = new InvoiceLinkSheetPanel(bill, data.rows.at(0), {});
    issued->setFixedSize(420, 420);
    return galleryRow({{QStringLiteral("待开票"), pending}, {QStringLiteral("已开票 with its check mark"), issued}});
});

const GalleryRegistration invoiceBillRow(QStringLiteral("invoice"), QStringLiteral("Bill row with its issued invoice"), [] {
    galleryInvoices();
    // An expense bill given an issued invoice with a web PDF.
    static std::optional<BillBean> bill;
    // The bill and its invoice are stored on the first call alone; a repeated one reuses them and
    // adds no second pair.
    if (!bill) {
        BillBean made;
        made.amount = 128.5;
        made.income = BillKind::expense;
        made.bid = 1;
        made.tid = 1;
        made.remark = QStringLiteral("咖啡与点心");
        made.billTime = QDateTime(QDate(2024, 5, 12), QTime(14, 20));
        // The bill has to be stored before the invoice, which needs the id from the returned bean
        // for its link.
        bill = BillController::instance().createOrUpdateBill(made);
        InvoiceBean issued;
        issued.billId = bill->rid;
        issued.status = 1;
        issued.files = QStringLiteral("https://img.example.com/invoice/fapiao.pdf");
        dbInstance().dao<InvoiceDao>().insertInvoice(issued);
        // Restarted after the insert so that the new link is picked up, then settled so that the
        // ids have arrived before the row is built.
        InvoiceController::instance().restartLinkedBillIdsListening();
        galleryInvoiceSettle();
    }
    auto *rows_ = new BillRowsView(NormalBillCardOptions::fromProfile());
    rows_->setBills({*bill});
    return galleryOnPage(galleryFixedWidth(rows_, 380), 400, 10);
});

} // namespace
