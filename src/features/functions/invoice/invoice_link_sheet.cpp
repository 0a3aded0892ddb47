/*
 * Offers a bill's editor several ways to settle on an invoice and reports one answer through
 * emitResult(), which lets a single result out. The constructor builds the title bar, the two text
 * fields and the suggestion list once, loads invoices_ once, and then calls rebuild(). Switching
 * tabs goes through setStatus(), which filters the same invoices_ again and remakes the body
 * around the surviving fields. createPending() works from those fields, while pickFiles() waits on
 * a file picker and a recognition dialog and must check after each wait that the panel still
 * exists.
 */
#include "features/functions/invoice/invoice_link_sheet.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/invoice/invoice_sheet_parts.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"
#include "widgets/zy_sliding_control.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The style selects by object name, so the background and radius don't spread to widgets inside
// the card. HexArgb keeps the fill's alpha in the colour string.
QWidget *linkSheetCard(const QString &objectName)
{
    auto *card = new QWidget;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 10px; }")
                            .arg(objectName, ZyCard::themeAt(card).cardFill.name(QColor::HexArgb)));
    return card;
}

} // namespace

// Matches keep the order of `active`. The text is trimmed and lowercased first, so " Ca " becomes
// "ca" and finds both "Cafe" and "Oscar".
QList<CommonGroupBean> InvoiceLinkSheetPanel::merchantOptions(const QList<CommonGroupBean> &active, const QString &text)
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return active.mid(0, kBlankSuggestions);
    QList<CommonGroupBean> matching;
    for (const CommonGroupBean &merchant : active) {
        if (merchant.name.toLower().contains(needle)) {
            matching.append(merchant);
            // Tested after the append, so the list stops at exactly kMatchingSuggestions entries.
            if (matching.size() == kMatchingSuggestions)
                break;
        }
    }
    return matching;
}

InvoiceLinkSheetPanel::InvoiceLinkSheetPanel(const BillBean &bill, std::optional<InvoiceBean> invoice,
                                             std::function<void(std::optional<InvoiceBean>)> onResult, QWidget *parent)
    : QWidget(parent)
    , merchantId_(bill.merchantId)
    , rgId_(bill.reimburseGroup)
    , billAmount_(bill.realAmount())
    , billTime_(bill.billTime)
    , invoice_(std::move(invoice))
    , onResult_(std::move(onResult))
{
    setObjectName(QStringLiteral("InvoiceLinkSheetPanel"));
    QPointer<InvoiceLinkSheetPanel> self(this);
    // The opening tab follows the given invoice only when it has a real id; the id 0 that reset()
    // emits counts as no invoice. Id 7 with status 1 opens the issued tab, while id 7 with status
    // 2 opens the pending one.
    if (invoice_ && invoice_->invId && *invoice_->invId != 0)
        status_ = invoice_->status == 1 ? 1 : 0;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QHBoxLayout *titleRow = nullptr;
    // titleRow is filled in by this call and takes the tabs and the reset button below. Closing
    // reports nullopt, which the receiver can tell apart from the id 0 invoice of reset().
    QWidget *titleBar = InvoiceSheetParts::closeTitleBar(
        12, QStringLiteral("invoiceLinkClose"), [this] { emitResult(std::nullopt); }, titleRow);
    titleRow->addStretch(1);
    ZySlidingControlOptions tabOptions;
    tabOptions.mini = true;
    tabOptions.height = 30;
    tabs_ = new ZySlidingControl(
        qint64(status_),
        [self](const QVariant &value) {
            if (self)
                self->setStatus(value.toInt());
        },
        {{qint64(0), translate(QStringLiteral("待开票"))}, {qint64(1), translate(QStringLiteral("已开票"))}}, tabOptions);
    tabs_->setObjectName(QStringLiteral("invoiceLinkTabs"));
    tabs_->setFixedWidth(160);
    titleRow->addWidget(tabs_);
    titleRow->addStretch(1);
    auto *reset = new QPushButton(translate(QStringLiteral("重置")));
    reset->setObjectName(QStringLiteral("invoiceLinkReset"));
    reset->setFlat(true);
    connect(reset, &QPushButton::clicked, this, [this] { this->reset(); });
    titleRow->addWidget(reset);
    outer->addWidget(titleBar);

    // The two fields live as long as the panel, so a tab switch keeps their texts.
    merchantField_ = new QLineEdit;
    merchantField_->setObjectName(QStringLiteral("invoiceLinkMerchant"));
    merchantField_->setPlaceholderText(translate(QStringLiteral("输入或选择商家")));
    merchantField_->setAccessibleName(translate(QStringLiteral("商家")));
    merchantField_->setMinimumHeight(36);
    if (merchantId_) {
        if (const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(merchantId_))
            merchantField_->setText(merchant->name);
    }
    merchantField_->installEventFilter(this);
    // textEdited fires for typing but not for setText(), so filling in a name from code doesn't
    // open the list.
    connect(merchantField_, &QLineEdit::textEdited, this, [this] { refreshSuggestions(); });
    // Return takes the suggestion marked with the arrow keys if the list is open. Otherwise it
    // keeps the typed text and drops the focus, which must happen before the refresh because
    // refreshSuggestions() hides the list according to hasFocus().
    connect(merchantField_, &QLineEdit::returnPressed, this, [this] {
        if (suggestions_->isVisible() && suggestions_->currentItem()) {
            chooseSuggestion(suggestions_->currentItem()->text());
            return;
        }
        merchantField_->clearFocus();
        refreshSuggestions();
    });
    amountField_ = new QLineEdit;
    amountField_->setObjectName(QStringLiteral("invoiceLinkAmount"));
    amountField_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    amountField_->setAccessibleName(translate(QStringLiteral("金额")));
    amountField_->setMinimumHeight(36);
    const double start = billAmount_;
    // An amount within 0.000001 of zero leaves the field blank so that the placeholder shows.
    // Setting the text here doesn't touch pendingAmount_, so an unedited field still means the
    // bill's full amount rather than the two decimals shown.
    amountField_->setText(std::abs(start) <= 0.000001 ? QString() : NumExtension::toStringAsFixedWithoutZero(start, 2));
    connect(amountField_, &QLineEdit::textEdited, this, [this](const QString &text) { onPendingAmountChanged(text); });
    suggestions_ = new QListWidget;
    suggestions_->setObjectName(QStringLiteral("invoiceLinkSuggestions"));
    suggestions_->setMaximumHeight(220);
    // Without this, pressing the mouse on a suggestion would take the focus from the merchant
    // field, and the refresh queued by eventFilter() could clear the list before the click
    // completes.
    suggestions_->setFocusPolicy(Qt::NoFocus);
    suggestions_->setVisible(false);
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseSuggestion(item->text()); });

    // This call supplies body_, so it has to come before rebuild(), which fills that layout.
    outer->addWidget(InvoiceSheetParts::scrollingColumn(body_, QMargins(12, 0, 12, 12), 10), 1);

    invoices_ = InvoiceController::findUnlinkedInvoices();
    rebuild();
}

void InvoiceLinkSheetPanel::setStatus(int status)
{
    status_ = status;
    tabs_->setValue(qint64(status));
    rebuild();
}

QList<InvoiceBean> InvoiceLinkSheetPanel::filteredInvoices() const
{
    QList<InvoiceBean> shown;
    for (const InvoiceBean &invoice : invoices_) {
        // Pending is every status but issued.
        if (InvoiceController::matchesTab(invoice, status_))
            shown.append(invoice);
    }
    return shown;
}

// Falls back to the bill's amount whenever the field holds no usable number, so the result has a
// value in either case. For a bill of 80, typing "1,250.5" gives 1250.5, while "abc" or an emptied
// field gives 80.
std::optional<double> InvoiceLinkSheetPanel::effectivePendingAmount() const
{
    return pendingAmount_ ? pendingAmount_ : std::optional<double>(billAmount_);
}

void InvoiceLinkSheetPanel::onPendingAmountChanged(const QString &text)
{
    const QString cleaned = QString(text).remove(QLatin1Char(',')).trimmed();
    if (cleaned.isEmpty()) {
        pendingAmount_.reset();
        return;
    }
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    // "inf" and "nan" parse successfully, so the finite check is needed to keep them out of the
    // amount.
    pendingAmount_ = ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Focus decides whether the list shows: without it the options are empty and the list hides.
// Clearing also drops the current row, so after more typing the arrow keys start from the top
// again.
void InvoiceLinkSheetPanel::refreshSuggestions()
{
    suggestions_->clear();
    const QList<CommonGroupBean> options
        = merchantField_->hasFocus() ? merchantOptions(CommonGroupManager::instance().activeMerchants(), merchantField_->text())
                                     : QList<CommonGroupBean>();
    for (const CommonGroupBean &merchant : options)
        suggestions_->addItem(merchant.name);
    suggestions_->setVisible(!options.isEmpty());
}

// The name has to be a copy of the item's text, because refreshSuggestions() deletes the list's
// items. The focus is dropped first so that the refresh closes the list instead of offering
// matches for the chosen name.
void InvoiceLinkSheetPanel::chooseSuggestion(const QString &name)
{
    merchantField_->setText(name);
    merchantField_->setCursorPosition(int(name.size()));
    merchantField_->clearFocus();
    refreshSuggestions();
}

// Watches the merchant field to open and close the suggestions with its focus and to steer them
// from the keyboard, as the list itself never takes focus. Keys that aren't handled here go on to
// the field.
bool InvoiceLinkSheetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == merchantField_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QPointer<InvoiceLinkSheetPanel> self(this);
            // Queued so that the refresh runs once the focus change has been dealt with; the guard
            // covers a panel destroyed in the meantime.
            QMetaObject::invokeMethod(this, [self] {
                if (self)
                    self->refreshSuggestions();
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress && suggestions_->isVisible()) {
            auto *key = static_cast<QKeyEvent *>(event);
            const int count = suggestions_->count();
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                int row = suggestions_->currentRow();
                // The row is clamped to the list. With five suggestions and none marked (-1), Down
                // gives 0; at row 4 Down stays at 4, and at row 0 Up stays at 0.
                row = key->key() == Qt::Key_Down ? std::min(count - 1, row + 1) : std::max(0, row - 1);
                suggestions_->setCurrentRow(row);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Losing the focus queues the refresh that hides the list. Escape is consumed only
                // while the list is open, so a second press is handled as usual.
                merchantField_->clearFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceLinkSheetPanel::emitResult(std::optional<InvoiceBean> invoice)
{
    if (emitted_)
        return;
    // Set before the callback runs, so a close or a second pick triggered from inside it is
    // ignored.
    emitted_ = true;
    if (onResult_)
        onResult_(std::move(invoice));
}

// Reports an invoice with id 0 rather than nullopt, since nullopt already means the panel was
// closed without a choice.
void InvoiceLinkSheetPanel::reset()
{
    InvoiceBean none;
    none.invId = 0;
    none.status = 0;
    emitResult(none);
}

void InvoiceLinkSheetPanel::pickInvoice(const InvoiceBean &invoice)
{
    emitResult(invoice);
}

void InvoiceLinkSheetPanel::rebuild()
{
    QPointer<InvoiceLinkSheetPanel> self(this);
    // The fields survive; everything else is made anew.
    merchantField_->setParent(this);
    // The fields and the list sit inside the card from the previous build, which clearLayout()
    // removes. Moving them back to the panel first keeps them, and their texts, from going with
    // it; on the issued tab they simply stay here, hidden.
    amountField_->setParent(this);
    suggestions_->setParent(this);
    merchantField_->hide();
    amountField_->hide();
    suggestions_->hide();
    PageKit::clearLayout(body_);
    const QList<InvoiceBean> shown = filteredInvoices();

    auto *card = linkSheetCard(QStringLiteral("invoiceLinkCreateCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        PageKit::text(translate(QStringLiteral("创建发票")), PageKit::TextLook {.size = 15, .weight = QFont::Bold}));
    titles->addWidget(PageKit::text(translate(status_ == 0 ? QStringLiteral("选择或输入商家创建待开发票")
                                                           : QStringLiteral("上传发票附件或图片，自动识别")),
                                    PageKit::TextLook {.size = 12}));
    heading->addLayout(titles, 1);
    const auto createPendingNow = [self] {
        if (self) {
            QCoro::Task<> creating = self->createPending();
            Q_UNUSED(creating);
        }
    };
    if (status_ == 0) {
        // With invoices to pick from, the form shrinks to one line of fields and a small button in
        // the heading, leaving room for the list. Otherwise the fields are stacked above a
        // full-width button.
        const bool compact = !shown.isEmpty();
        if (compact) {
            auto *create = new QPushButton(translate(QStringLiteral("创建")));
            create->setObjectName(QStringLiteral("invoiceLinkCreateSmall"));
            create->setFixedHeight(36);
            connect(create, &QPushButton::clicked, this, createPendingNow);
            heading->addWidget(create);
        }
        column->addLayout(heading);
        if (compact) {
            auto *fields = new QHBoxLayout;
            fields->addWidget(merchantField_, 1);
            amountField_->setFixedWidth(170);
            fields->addWidget(amountField_);
            column->addLayout(fields);
        } else {
            // setFixedWidth() in the compact form sets both the minimum and the maximum, so both
            // are released here.
            amountField_->setMinimumWidth(0);
            amountField_->setMaximumWidth(QWIDGETSIZE_MAX);
            column->addWidget(merchantField_);
        }
        // Added right after the merchant field, or after the row holding it, so that the
        // suggestions open beneath it in both forms.
        column->addWidget(suggestions_);
        if (!compact) {
            column->addWidget(amountField_);
            auto *create = new QPushButton(translate(QStringLiteral("创建待开票")));
            create->setObjectName(QStringLiteral("invoiceLinkCreatePending"));
            create->setMinimumHeight(40);
            // Given as a function that reads the tint when it is called, not as a finished string.
            ThemeFollow::setStyleSheet(create, [=](const QWidget *) {
                return QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                      "border-radius: 8px; }")
                    .arg(AppTheme::instance().readableTint().name());
            });
            connect(create, &QPushButton::clicked, this, createPendingNow);
            column->addWidget(create);
        }
        // The fields were hidden explicitly above, so showing their new parent wouldn't bring them
        // back. The suggestion list is left to refreshSuggestions().
        merchantField_->show();
        amountField_->show();
        refreshSuggestions();
    } else {
        column->addLayout(heading);
        auto *upload = new QPushButton(QStringLiteral("⇪  ") + translate(QStringLiteral("点击上传发票附件")));
        upload->setObjectName(QStringLiteral("invoiceLinkUpload"));
        upload->setMinimumHeight(72);
        upload->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed palette(mid); border-radius: 10px; }"));
        connect(upload, &QPushButton::clicked, this, [self] {
            if (self) {
                QCoro::Task<> picking = self->pickFiles();
                Q_UNUSED(picking);
            }
        });
        column->addWidget(upload);
    }
    body_->addWidget(card);

    if (!shown.isEmpty()) {
        auto *list = linkSheetCard(QStringLiteral("invoiceLinkList"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 8, 0, 8);
        rows->setSpacing(0);
        auto *title = PageKit::text(translate(status_ == 0 ? QStringLiteral("待开票") : QStringLiteral("已开票")),
                                    PageKit::TextLook {.size = 15, .weight = QFont::Bold});
        title->setContentsMargins(12, 0, 12, 4);
        rows->addWidget(title);
        // The id of the invoice the panel was opened with. invoices_ comes from
        // findUnlinkedInvoices(), so a tick appears only if that invoice is among them.
        const std::optional<qint64> chosen = invoice_ ? invoice_->invId : std::nullopt;
        for (int i = 0; i < shown.size(); ++i) {
            // Copied because the click handler outlives the local list.
            const InvoiceBean invoice = shown.at(i);
            // Dividers go between rows: three invoices get two.
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
                rows->addWidget(divider);
            }
            auto *row = new QPushButton;
            row->setObjectName(QStringLiteral("invoiceLinkRow_") + QString::number(invoice.invId.value_or(0)));
            row->setFlat(true);
            row->setMinimumHeight(56);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 6, 12, 6);
            const std::optional<CommonGroupBean> merchant
                = invoice.merchantId ? CommonGroupManager::instance().groupOf(invoice.merchantId) : std::nullopt;
            ZyImageOptions image;
            image.image = merchant ? merchant->icon : std::nullopt;
            image.text = merchant ? std::optional<QString>(merchant->name) : std::nullopt;
            image.width = 36;
            image.height = 36;
            auto *avatar = new ZyImage(image);
            avatar->setFixedSize(36, 36);
            line->addWidget(avatar);
            auto *texts = new QVBoxLayout;
            texts->addWidget(PageKit::text(merchant ? merchant->name : QString(),
                                           PageKit::TextLook {.size = 14, .weight = QFont::Bold}));
            // The date falls back from the invoice's own time to its creation time and then to the
            // current time, so the line has a date even for a sparse record.
            QString sub = formatDate(invoice.invoiceTime ? *invoice.invoiceTime : invoice.createTime.value_or(Clock::now()), true);
            if (invoice.amount)
                sub += QStringLiteral(" · ") + NumExtension::numCurrencyWithCode(*invoice.amount, invoice.currency);
            texts->addWidget(PageKit::text(sub, PageKit::TextLook {.size = 12}));
            line->addLayout(texts, 1);
            // `chosen` is tested first because two empty optionals compare equal; without it, an
            // invoice lacking an id would be ticked when nothing is chosen.
            const bool isChosen = chosen && invoice.invId == chosen;
            QLabel *mark
                = PageKit::text(isChosen ? QStringLiteral("✓") : QStringLiteral("›"),
                                PageKit::TextLook {.size = 16, .weight = (isChosen) ? QFont::Bold : QFont::Normal});
            mark->setObjectName(isChosen ? QStringLiteral("invoiceLinkChecked") : QStringLiteral("invoiceLinkArrow"));
            if (isChosen)
                ThemeFollow::setStyleSheet(mark, [=](const QWidget *) {
                    return QStringLiteral("color: %1;").arg(AppTheme::instance().readableTint().name());
                });
            line->addWidget(mark);
            // The button has no text of its own, its content being child labels, so assistive
            // tools need the name spelled out.
            row->setAccessibleName(merchant ? merchant->name + QLatin1Char(' ') + sub : sub);
            connect(row, &QPushButton::clicked, this, [self, invoice] {
                if (self)
                    self->pickInvoice(invoice);
            });
            rows->addWidget(row);
        }
        body_->addWidget(list);
    }
    // Takes up the spare height so the cards stay at the top.
    body_->addStretch(1);
}

// Contains no co_await, so it runs to its end within the click that starts it. A blank merchant
// name stops it before anything is created, whereas a missing amount falls back to the bill's.
QCoro::Task<> InvoiceLinkSheetPanel::createPending()
{
    const QString name = merchantField_->text().trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("请选择或输入商家名称")));
        co_return;
    }
    LoadingGuard loading;
    try {
        // A typed name needn't match a suggestion, as an unknown one can be created here. If no
        // merchant comes back, the draft is made without a merchant id.
        const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().findOrCreateGroup(name);
        const InvoiceBean created = InvoiceController::createDraft(billTime_, merchant ? merchant->cmgid : std::nullopt,
                                                                   rgId_, effectivePendingAmount());
        // The loading indicator is taken down before the result goes out, since the receiver may
        // close the panel in response. Nothing after emitResult() uses the panel's members.
        loading.hide();
        showToast(translate(QStringLiteral("已创建待开发票")));
        emitResult(created);
    } catch (const std::exception &error) {
        // If creating the draft throws, no result has been emitted, so the user can try again from
        // the same panel.
        loading.hide();
        logError(QStringLiteral("创建待开发票失败"), error);
        showToast(translate(QStringLiteral("创建待开发票失败")));
    }
}

QCoro::Task<> InvoiceLinkSheetPanel::pickFiles()
{
    QPointer<InvoiceLinkSheetPanel> self(this);
    try {
        FilePickerOptions options;
        options.allowedExtensions = InvoiceFileOcrDialog::fileExtensions();
        const std::optional<QStringList> picked = co_await PlatformRegistry::instance().get<FilePicker>().pickFiles(options);
        // A cancelled picker, an empty list and a blank first path all end here quietly, without a
        // toast or a result. Only the first picked file is used.
        if (!self || !picked || picked->isEmpty() || picked->constFirst().isEmpty())
            co_return;
        InvoiceFileOcrDialog::Inputs inputs;
        // A bill without a time gives the dialog the current time as its default date.
        inputs.defaultDate = billTime_.value_or(Clock::now());
        inputs.initialFilePath = picked->constFirst();
        const std::optional<InvoiceOcrSheetResult> result = co_await InvoiceFileOcrDialog::show(this, inputs);
        if (!self || !result || result->filePath.trimmed().isEmpty())
            co_return;
        // The merchant must come from the recognised file; the text in merchantField_ isn't used
        // as a substitute.
        const QString merchantName = result->parsed.merchantName.value_or(QString()).trimmed();
        if (merchantName.isEmpty()) {
            showToast(translate(QStringLiteral("未识别到商家，无法创建发票")));
            co_return;
        }
        // A recognised amount wins, then the bill's amount. Whatever was typed on the pending tab
        // plays no part: a bill of 80 with no recognised amount yields 80 even if the field says
        // 50.
        const std::optional<InvoiceBean> created = co_await InvoiceHelper::createIssuedInvoiceFromLocalFile(
            result->parsed.amount ? result->parsed.amount : std::optional<double>(billAmount_), result->filePath.trimmed(),
            result->parsed.invoiceTime, merchantName, result->parsed.number, rgId_, result->parsed.taxNumber);
        // The invoice may have been created although the panel has since closed; in that case
        // nothing is reported. A nullopt result also ends without a toast and leaves the panel
        // able to emit later.
        if (created && self) {
            showToast(translate(QStringLiteral("已创建发票")));
            emitResult(created);
        }
    } catch (const std::exception &error) {
        // Covers the picker, the recognition dialog and the creation alike, so the log entry is
        // what tells these failures apart.
        logError(QStringLiteral("invoice link"), error);
        showToast(translate(QStringLiteral("选择文件失败")));
    }
}
