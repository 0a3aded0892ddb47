// The installment screens: the detail page of a consumer plan and of a
// combined mortgage, the editor and the template sheet, a mortgage's
// records and plan.
#include "gallery.h"

#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "features/functions/installment/installment_bill_template_sheet.h"
#include "features/functions/installment/installment_component_sheets.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/installment/installment_repayment_page.h"

#include <QVBoxLayout>

namespace {

// Shows the installment screens on plans put together in memory; no plan is inserted into the
// database here. Each sample opens the gallery database first, then builds its data and page, and
// frames the page at a width of 400. A plan starts from InstallmentCalculator and gets a fixed
// name, date and totals. Its paid periods become a list of ids, and the paid sums are proportional
// shares: 6000 over 10 periods with 3 paid gives 1800, and 108 of the 360 interest. Type 2 also
// receives mortgage data, which is applied after the other fields.
InstallmentBean galleryInstallmentPlan(qint64 type, double amount, double interest, int periods, int paid)
{
    InstallmentBean plan = InstallmentCalculator::from(type, amount, std::nullopt, type == 0 ? 1 : std::optional<qint64>());
    plan.name = type == 2 ? QStringLiteral("House") : QStringLiteral("Laptop");
    plan.interest = interest;
    plan.periods = periods;
    // A fixed date keeps the plan's start from moving with the day of the run.
    plan.date = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
    QStringList rids;
    // The ids are plain counters from 1, one per paid period: 3 gives `1,2,3`, and 0 gives an
    // empty string.
    for (int index = 1; index <= paid; ++index)
        rids.append(QString::number(index));
    plan.rids = rids.join(QLatin1Char(','));
    // The amount is a double and is multiplied first, so nothing is lost to integer division. The
    // max keeps a plan of 0 periods from dividing by zero.
    plan.paidAmount = amount * paid / std::max(1, periods);
    plan.paidInterest = interest * paid / std::max(1, periods);
    if (type == 2) {
        MortgageInfo info;
        info.type = 2;
        info.rate = 4.9;
        info.gjjRate = 3.1;
        // Shorter than the 360 periods the mortgage samples pass in, so the two terms are unequal.
        info.gjjPeriods = 240;
        InstallmentCalculator::setMortgage(plan, info);
        // Replaces the proportional share from above, which for 12 of 360 periods and 500000
        // interest would be about 16666.67. Coming last, it holds whatever setMortgage does to the
        // plan.
        plan.paidInterest = 0;
    }
    return plan;
}

// The page gets its fixed size before it is framed. The width matches the 400 given to
// galleryOnPage, so just the height varies from sample to sample.
QWidget *galleryInstallmentPage(QWidget *page, int height)
{
    page->setFixedSize(400, height);
    return galleryOnPage(page, 400, 10);
}

// Being a namespace-scope object, this registers during static initialization. The database and
// the page wait inside the lambda.
const GalleryRegistration installmentDetailSample(QStringLiteral("installment"), QStringLiteral("InstallmentDetailPage"), [] {
    openGalleryDatabase();
    return galleryInstallmentPage(new InstallmentDetailPage(galleryInstallmentPlan(0, 6000, 360, 10, 3), true), 1000);
});

const GalleryRegistration installmentMortgageSample(QStringLiteral("installment"), QStringLiteral("InstallmentDetailPage (mortgage)"), [] {
    openGalleryDatabase();
    return galleryInstallmentPage(new InstallmentDetailPage(galleryInstallmentPlan(2, 1000000, 500000, 360, 12), true), 520);
});

const GalleryRegistration installmentEditorSample(QStringLiteral("installment"), QStringLiteral("InstallmentEditPage"), [] {
    openGalleryDatabase();
    InstallmentBean plan = galleryInstallmentPlan(0, 6000, 360, 10, 0);
    plan.templateBill.remark = QStringLiteral("New laptop");
    return galleryInstallmentPage(new InstallmentEditPage(plan), 1000);
});

const GalleryRegistration installmentTemplateSample(QStringLiteral("installment"), QStringLiteral("InstallmentBillTemplateSheet"), [] {
    openGalleryDatabase();
    BillBean bill;
    bill.tid = 1;
    bill.bid = 1;
    bill.remark = QStringLiteral("Monthly");
    return galleryInstallmentPage(new InstallmentBillTemplateSheet(bill), 420);
});

const GalleryRegistration installmentAdjustSample(QStringLiteral("installment"),
                                                  QStringLiteral("InstallmentDetailPage (adjust mode)"), [] {
    openGalleryDatabase();
    auto *page = new InstallmentDetailPage(galleryInstallmentPlan(0, 6000, 360, 6, 2), true);
    // The mode can be switched once the page exists, and it is done before framing. With 2 of 6
    // periods paid, four are still open.
    page->setAdjustMode(true);
    return galleryInstallmentPage(page, 760);
});

const GalleryRegistration installmentMortgageEditorSample(QStringLiteral("installment"),
                                                          QStringLiteral("InstallmentEditPage (mortgage)"), [] {
    openGalleryDatabase();
    InstallmentBean plan = galleryInstallmentPlan(2, 1000000, 500000, 360, 0);
    return galleryInstallmentPage(new InstallmentEditPage(plan), 1000);
});

const GalleryRegistration installmentSheetsSample(QStringLiteral("installment"),
                                                  QStringLiteral("InstallmentComponentSheet, InstallmentPrepaymentSheet"), [] {
    openGalleryDatabase();
    InstallmentComponent component;
    // One period of the 6000 plan in the sheet below: 6000 / 10 = 600 and 360 / 10 = 36. Period 4
    // is the first one open after the three paid.
    component.peroid = 4;
    component.amount = 600;
    component.interest = 36;
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->addWidget(galleryInstallmentPage(new InstallmentComponentSheet(component, true, std::nullopt), 200));
    layout->addWidget(galleryInstallmentPage(new InstallmentPrepaymentSheet(galleryInstallmentPlan(0, 6000, 360, 10, 3)), 240));
    return column;
});

const GalleryRegistration installmentRepaymentSample(QStringLiteral("installment"),
                                                     QStringLiteral("InstallmentRepaymentPage (records, adjust mode; plan)"), [] {
    openGalleryDatabase();
    InstallmentBean plan = galleryInstallmentPlan(2, 1000000, 500000, 360, 0);
    // This is a local copy, so the added change reaches the plan only through the setMortgage call
    // below.
    MortgageInfo info = plan.mortgage();
    MortgageAdjuestLog change;
    change.period = 3;
    change.amount = 50000;
    change.rate = 3.85;
    info.adjuestLogs = QList<MortgageAdjuestLog> {change};
    InstallmentCalculator::setMortgage(plan, info);
    // Four ids put the change at period 3 inside the paid stretch, with paid periods on both sides
    // of it.
    plan.rids = QStringLiteral("1,2,3,4");
    // The second argument picks the view: false for the records here, true for the plan further
    // down.
    auto *records = new InstallmentRepaymentPage(plan, false);
    records->toggleAdjust();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->addWidget(galleryInstallmentPage(records, 560));
    layout->addWidget(galleryInstallmentPage(new InstallmentRepaymentPage(plan, true), 420));
    return column;
});

} // namespace
