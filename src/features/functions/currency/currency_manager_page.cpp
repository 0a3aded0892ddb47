/*
 * Lets the user switch multi-currency on or off, pick the base currency and manage three lists:
 * used currencies, customised ones and the rest. The lists live in `used_`, `custom_` and `all_`;
 * `reload` fills them from the managers, and `rebuild` discards the rows and draws them anew from
 * the lists. Edits to the used list change `used_` first, then redraw and store its codes. Actions
 * that open dialogs are coroutines, so they hold the page through a QPointer and look at it again
 * after waiting. When rates or bill amounts change, a broad bill event follows the reload.
 */
#include "features/functions/currency/currency_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"
#include "features/functions/currency/base_currency_change.h"
#include "features/functions/currency/custom_currency_edit_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/currency_logo.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/press_feedback.h"
#include "widgets/sheet/used_currency_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace currency_manager {

// The value is stored on a row as its "section" property, where `eventFilter` reads it back to
// tell used rows from the others.
enum Section { usedSection = 0, customSection = 1, allSection = 2 };

const QColor kRemoveColor(248, 78, 98);

// Read afresh at each call, because the base can change while the page is open.
QString baseCode()
{
    return CashManager::baseCurrency();
}

bool currencyEnabled()
{
    return DataCenter::instance().profile().get().ext_setting.currencyEnable;
}

// A list's heading over it, 16, 12, 16, 4 inside its place, in the secondary
// colour of the application's appearance.
const PageKit::TextLook kCurrencySectionHeading {
    .size = 12, .color = [](const QWidget *) { return ZyContextExtensions::color54(nullptr); }};

QStringList codesOf(const QList<CurrencyBean> &currencies)
{
    QStringList codes;
    for (const CurrencyBean &currency : currencies)
        codes.append(currency.code);
    return codes;
}

QString rateText(double rate)
{
    return NumExtension::toStringAsFixedWithoutZero(rate, 4);
}

} // namespace currency_manager

using namespace currency_manager;

// Builds the fixed frame once: the card with the switch and the base row, and an empty container
// for the sections. `rebuild` needs `baseRow_` and `sectionColumn_`, so it runs after both exist.
// The first drawing has empty lists; they are loaded afterwards, and only while multi-currency is
// on, otherwise when the switch is turned on.
CurrencyManagerPage::CurrencyManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CurrencyManagerPage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 16);
    column->setSpacing(0);

    auto *top = new QWidget;
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    const QPointer<CurrencyManagerPage> self(this);
    // The row and its switch change the setting alike, once per click, and
    // the switch shows what was stored.
    const auto setEnabled = [self](bool on) {
        if (!self)
            return;
        // A tap on the row does not move the switch by itself, so the new value is set here for
        // both ways of changing it.
        self->switch_->setValue(on);
        DataCenter &center = DataCenter::instance();
        ProfileBean profile = center.profile().get();
        profile.ext_setting.currencyEnable = on;
        center.profile().set(profile);
        QCoro::Task<bool> syncing = center.profileSync().syncProfile();
        Q_UNUSED(syncing);
        // Shows or hides the base row and the sections at once from the setting just stored,
        // without waiting for the sync or the lists.
        self->rebuild();
        // The page pointer is passed as a parameter, not captured: the lambda object dies at the
        // end of this statement, while parameters are kept in the coroutine's frame until it
        // finishes. The other immediately called coroutines here follow the same rule.
        if (on)
            [](QPointer<CurrencyManagerPage> page) -> QCoro::Task<> {
                if (page)
                    co_await page->reload();
            }(self);
    };
    switch_ = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), setEnabled, std::nullopt, currencyEnabled());
    switch_->setObjectName(QStringLiteral("CurrencyEnableSwitch"));
    MyListTileOptions enableOptions;
    enableOptions.title = translate(QStringLiteral("多币种"));
    enableOptions.trailing = switch_;
    enableOptions.onTap = [self, setEnabled] {
        if (self)
            setEnabled(!self->switch_->value());
    };
    topColumn->addWidget(new MyListTile(enableOptions));
    MyListTileOptions baseOptions;
    baseOptions.title = translate(QStringLiteral("本位币"));
    auto *baseText = new QLabel;
    // `rebuild` finds the label by this name under `baseRow_`; with another name here the base
    // text would stay blank.
    baseText->setObjectName(QStringLiteral("CurrencyBaseText"));
    baseOptions.trailing = baseText;
    baseOptions.showArrow = true;
    baseOptions.onTap = [self] {
        [](QPointer<CurrencyManagerPage> page) -> QCoro::Task<> {
            if (page)
                co_await page->changeBaseCurrency();
        }(self);
    };
    baseRow_ = new MyListTile(baseOptions);
    baseRow_->setObjectName(QStringLiteral("CurrencyBaseRow"));
    topColumn->addWidget(new DividerLine);
    topColumn->addWidget(baseRow_);
    column->addWidget(new ZyCard(top));

    // `rebuild` empties and refills the layout of this container, so the switch and the base row
    // above it keep their widgets.
    sections_ = new QWidget;
    sectionColumn_ = new QVBoxLayout(sections_);
    sectionColumn_->setContentsMargins(0, 0, 0, 0);
    sectionColumn_->setSpacing(0);
    column->addWidget(sections_);
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    rebuild();
    if (currencyEnabled())
        [](QPointer<CurrencyManagerPage> page) -> QCoro::Task<> {
            if (page)
                co_await page->reload();
        }(self);
}

QCoro::Task<> CurrencyManagerPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("多币种管理"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new CurrencyManagerPage, std::move(options));
}

// Collects the codes of the user's own currencies and those with a custom rate against `base`,
// without duplicates and without the base itself. With base CNY, own currencies ZZZ and CNY, and
// custom rates for USD and ZZZ, the codes are ZZZ and USD, in that order.
QList<CurrencyBean> CurrencyManagerPage::customManagedCurrencies(const QList<CurrencyBean> &listed,
                                                                 const QString &base)
{
    const CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    QStringList codes;
    for (const CurrencyBean &currency : custom.customCurrencies())
        if (!codes.contains(currency.code))
            codes.append(currency.code);
    for (const QString &code : custom.customExchangerateCodes(base))
        if (!codes.contains(code))
            codes.append(code);
    codes.removeAll(base);
    QList<CurrencyBean> managed;
    for (const QString &code : codes) {
        // The entry in `listed` is preferred; the user's own definition serves when the list lacks
        // the code. A code found in neither place is left out, for instance a custom rate whose
        // currency is no longer known.
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&code](const CurrencyBean &currency) { return currency.code == code; });
        if (found != listed.end())
            managed.append(*found);
        else if (const std::optional<CurrencyBean> own = custom.customCurrencyOf(code))
            managed.append(*own);
    }
    // The user's own currencies come first, then those with just a custom rate, by code within
    // both groups. So ZZZ stands before USD if ZZZ is the user's own.
    std::stable_sort(managed.begin(), managed.end(), [&custom](const CurrencyBean &a, const CurrencyBean &b) {
        const bool ownA = custom.isCustomCurrency(a.code);
        const bool ownB = custom.isCustomCurrency(b.code);
        if (ownA != ownB)
            return ownA;
        return a.code < b.code;
    });
    return managed;
}

// Fills the three lists from stored data and redraws. The used codes are read from storage, not
// from `used_`, so a change to `used_` has to be stored before this is called or it is lost.
QCoro::Task<> CurrencyManagerPage::reload()
{
    const QPointer<CurrencyManagerPage> self(this);
    const QString base = baseCode();
    const QList<CurrencyBean> listed = co_await CashManager::instance().currencyList(base, true);
    // The page can be closed while the list is fetched; its members must not be touched then.
    if (!self)
        co_return;
    const QStringList usedCodes = UsedCurrencyChooseSheet::usedCodes();
    used_ = UsedCurrencyChooseSheet::usedIn(usedCodes, listed);
    custom_ = customManagedCurrencies(listed, base);
    const QStringList customCodes = codesOf(custom_);
    // What is neither used nor customised remains here. With USD, EUR and ABC listed, USD used and
    // ABC customised, `all_` holds EUR. A currency both used and customised shows in the first two
    // sections.
    all_.clear();
    for (const CurrencyBean &currency : listed) {
        if (!usedCodes.contains(currency.code) && !customCodes.contains(currency.code))
            all_.append(currency);
    }
    rebuild();
}

// The order of the codes is the order of the rows, which is how a rearranged list is kept.
void CurrencyManagerPage::storeUsed() const
{
    UsedCurrencyChooseSheet::storeUsedCodes(codesOf(used_));
}

// A currency from the full list leaves it, while a customised one stays in its own section as well
// and merely gets a remove button there. Duplicates are not checked here: `currencyRow` gives an
// add button just to rows whose code was not in `used_` when they were drawn.
void CurrencyManagerPage::addToUsed(const CurrencyBean &currency, bool fromAll)
{
    if (fromAll) {
        const auto at = std::find_if(all_.begin(), all_.end(),
                                     [&currency](const CurrencyBean &item) { return item.code == currency.code; });
        if (at != all_.end())
            all_.erase(at);
    }
    used_.append(currency);
    rebuild();
    storeUsed();
}

void CurrencyManagerPage::removeFromUsed(int index)
{
    // The index comes from a row and was fixed when that row was drawn, so it is checked against
    // the present list.
    if (index < 0 || index >= used_.size())
        return;
    // The entry goes to the end of the full list for now; the next `reload` works that list out
    // again.
    all_.append(used_.takeAt(index));
    rebuild();
    storeUsed();
}

// Serves the customised section, where a row's index counts in `custom_` and says nothing about
// its place in `used_`. Nothing is added to `all_`, since the currency is still shown in the
// customised section.
void CurrencyManagerPage::removeCodeFromUsed(const QString &code)
{
    used_.removeIf([&code](const CurrencyBean &currency) { return currency.code == code; });
    rebuild();
    storeUsed();
}

// `drop` is a gap counted before the move, from 0 to the size of the list, not the final index.
// For A, B, C, moving A behind C is from 0 to drop 3. The rows are replaced by the redraw, so a
// caller must look up the moved row again.
void CurrencyManagerPage::reorderUsed(int from, int drop)
{
    PressFeedback::playClickSound();
    moveTo(used_, from, drop);
    rebuild();
    storeUsed();
}

QWidget *CurrencyManagerPage::sectionCard(QWidget *content)
{
    return new ZyCard(content);
}

// One row for any of the three sections. The section decides the left button and what stands after
// the rate: a drag handle, a delete button, a reset button or nothing. `index` is the position in
// that section's list and holds until the next `rebuild`.
QWidget *CurrencyManagerPage::currencyRow(const CurrencyBean &currency, int section, int index)
{
    const QPointer<CurrencyManagerPage> self(this);
    const CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    const bool own = custom.isCustomCurrency(currency.code);
    // Checked for the customised section alone: used rows offer removal anyway, and `reload` keeps
    // used codes out of `all_`.
    const bool inUsed = section == customSection
                        && std::any_of(used_.begin(), used_.end(),
                                       [&currency](const CurrencyBean &item) { return item.code == currency.code; });
    const bool removes = section == usedSection || inUsed;

    auto *leading = new QWidget;
    auto *leadingLine = new QHBoxLayout(leading);
    leadingLine->setContentsMargins(0, 0, 0, 0);
    leadingLine->setSpacing(4);
    ZyIconButtonOptions iconLook;
    iconLook.color = removes ? ThemeColor(kRemoveColor) : ThemeColor(ZyContextExtensions::tintColor);
    auto *toggle = new ZyIconButton(
        removes ? AppIcon::removeCircle : AppIcon::addCircle,
        [self, currency, section, index, removes] {
            if (!self)
                return;
            // Used rows are removed by position, customised ones by code. An addition tells
            // whether the currency must also leave the full list.
            if (section == usedSection)
                self->removeFromUsed(index);
            else if (removes)
                self->removeCodeFromUsed(currency.code);
            else
                self->addToUsed(currency, section == allSection);
        },
        iconLook);
    toggle->setObjectName(removes ? QStringLiteral("CurrencyRemoveButton") : QStringLiteral("CurrencyAddButton"));
    toggle->setFixedWidth(40);
    leadingLine->addWidget(toggle);
    leadingLine->addWidget(new CurrencyLogo(currency));

    auto *trailing = new QWidget;
    auto *trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->setSpacing(6);
    auto *rate = new QLabel(rateText(currency.rate));
    rate->setObjectName(QStringLiteral("CurrencyRate"));
    trailingLine->addWidget(rate);
    if (section == usedSection) {
        auto *handle = new ZyIconView(AppIcon::dragHandle, 20, ZyContextExtensions::color54);
        handle->setObjectName(QStringLiteral("CurrencyDragHandle"));
        // `eventFilter` takes the start of a drag from this property and knows the handle by its
        // object name, so the two belong together.
        handle->setProperty("usedIndex", index);
        handle->setCursor(Qt::OpenHandCursor);
        handle->installEventFilter(this);
        trailingLine->addWidget(handle);
    } else if (section == customSection && own) {
        ZyIconButtonOptions deleteLook;
        deleteLook.color = kRemoveColor;
        // The currency is copied into the handler and again into the coroutine, because the row
        // may be replaced while the confirmation is open.
        auto *remove = new ZyIconButton(
            AppIcon::deleteOutline,
            [self, currency] {
                [](QPointer<CurrencyManagerPage> page, CurrencyBean item) -> QCoro::Task<> {
                    if (page)
                        co_await page->_deleteCustomCurrency(item);
                }(self, currency);
            },
            deleteLook);
        remove->setObjectName(QStringLiteral("CurrencyDeleteButton"));
        trailingLine->addWidget(remove);
    } else if (section == customSection && custom.hasCustomExchangerate(baseCode(), currency.code)) {
        // A currency that is not the user's own stands in this section because of its custom rate,
        // so it offers a way back to the ordinary rate, not a deletion.
        ZyIconButtonOptions resetLook;
        resetLook.color = ZyContextExtensions::tintColor;
        auto *reset = new ZyIconButton(
            AppIcon::refresh,
            [self, currency] {
                [](QPointer<CurrencyManagerPage> page, CurrencyBean item) -> QCoro::Task<> {
                    if (page)
                        co_await page->_resetCustomRate(item);
                }(self, currency);
            },
            resetLook);
        reset->setObjectName(QStringLiteral("CurrencyResetButton"));
        trailingLine->addWidget(reset);
    }

    MyListTileOptions options;
    options.leading = leading;
    options.title = currency.name;
    options.subtitle = currency.code.toUpper() + QStringLiteral(" (") + currency.unit + u')';
    // Inside the customised section the heading already says this, so the mark is added just in
    // the other two.
    if (own && section != customSection)
        options.subtitle += translate(QStringLiteral(" · 自定义"));
    options.trailing = trailing;
    options.height = 60;
    options.onTap = [self, currency] {
        if (self)
            self->onRowTap(currency);
    };
    // Long press leads to deletion, which applies to the user's own currencies; other rows get no
    // such handler.
    if (own)
        options.onLongPress = [self, currency] {
            if (self)
                self->onRowLongPress(currency);
        };
    auto *row = new MyListTile(options);
    row->setObjectName(QStringLiteral("CurrencyManagerRow"));
    // The section and index must be set for the keyboard handling in `eventFilter`, which ignores
    // widgets without a "section" property.
    row->setProperty("section", section);
    row->setProperty("rowIndex", index);
    row->installEventFilter(this);
    return row;
}

// Redraws everything that depends on the base, the setting or the lists. It reads no used codes
// and fetches no rates, so callers update the lists first. Row pointers and keyboard focus from
// before the call are not valid afterwards.
void CurrencyManagerPage::rebuild()
{
    const QString base = baseCode();
    const std::optional<CurrencyBean> baseCurrency = CashManager::instance().currencyOf(base);
    // A base code the manager does not know leaves the text empty.
    if (auto *label = baseRow_->findChild<QLabel *>(QStringLiteral("CurrencyBaseText")))
        label->setText(baseCurrency ? baseCurrency->name + u'(' + baseCurrency->code + u')' : QString());
    baseRow_->setVisible(currencyEnabled());

    // The remembered pointers are dropped before the layout is emptied, so none of them outlives
    // its widget.
    usedRows_.clear();
    customRows_.clear();
    allRows_.clear();
    usedEmpty_ = nullptr;
    addCustom_ = nullptr;
    PageKit::clearLayout(sectionColumn_);
    sections_->setVisible(currencyEnabled());
    // The lists themselves are kept while the feature is off; just their rows are gone.
    if (!currencyEnabled())
        return;

    const auto sectionOf = [this](const QList<CurrencyBean> &currencies, int section, QList<MyListTile *> &rows) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int index = 0; index < currencies.size(); ++index) {
            QWidget *row = currencyRow(currencies.at(index), section, index);
            column->addWidget(row);
            column->addWidget(new DividerLine);
            // The cast holds because `currencyRow` returns a MyListTile. Rows are appended in list
            // order, so a position in `usedRows_` equals the one in `used_`, which dragging relies
            // on.
            rows.append(static_cast<MyListTile *>(row));
        }
        return body;
    };

    QLabel *commonHeading = PageKit::text(translate(QStringLiteral("常用货币（拖动可排序）")), kCurrencySectionHeading);
    commonHeading->setContentsMargins(16, 12, 16, 4);
    sectionColumn_->addWidget(commonHeading);
    QWidget *usedBody = sectionOf(used_, usedSection, usedRows_);
    if (used_.isEmpty()) {
        auto *empty = new EmptyView;
        // A third of the window's width, but at least 80: a width of 900 gives 300, while 180
        // would give 60 and is raised to 80.
        empty->setFixedHeight(std::max(80, window()->width() / 3));
        empty->setObjectName(QStringLiteral("CurrencyUsedEmpty"));
        usedBody->layout()->addWidget(empty);
        usedEmpty_ = empty;
    }
    sectionColumn_->addWidget(sectionCard(usedBody));

    QLabel *customHeading = PageKit::text(translate(QStringLiteral("自定义货币")), kCurrencySectionHeading);
    customHeading->setContentsMargins(16, 12, 16, 4);
    sectionColumn_->addWidget(customHeading);
    QWidget *customBody = sectionOf(custom_, customSection, customRows_);
    const QPointer<CurrencyManagerPage> self(this);
    auto *addLine = new QWidget;
    auto *addRow = new QHBoxLayout(addLine);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addStretch(1);
    addRow->addWidget(new ZyIconView(AppIcon::add, 18, ZyContextExtensions::tintColor));
    addRow->addWidget(new QLabel(translate(QStringLiteral("添加自定义币种"))));
    addRow->addStretch(1);
    auto *add = new ZyCupertinoButton(addLine, [self] {
        [](QPointer<CurrencyManagerPage> page) -> QCoro::Task<> {
            if (page)
                co_await page->_addCustomCurrency();
        }(self);
    });
    add->setObjectName(QStringLiteral("CurrencyAddCustomButton"));
    addCustom_ = add;
    // The add button is placed under the rows inside the same card, so the section has content
    // even with no customised currency.
    customBody->layout()->addWidget(add);
    sectionColumn_->addWidget(sectionCard(customBody));

    QLabel *allHeading = PageKit::text(translate(QStringLiteral("所有货币")), kCurrencySectionHeading);
    allHeading->setContentsMargins(16, 12, 16, 4);
    sectionColumn_->addWidget(allHeading);
    sectionColumn_->addWidget(sectionCard(sectionOf(all_, allSection, allRows_)));
}

// The reference belongs to the caller and may end with the row, so the coroutine gets its own copy
// before a dialog opens. The user's own currencies open the full editor, others just the rate
// dialog.
void CurrencyManagerPage::onRowTap(const CurrencyBean &currency)
{
    const QPointer<CurrencyManagerPage> self(this);
    [](QPointer<CurrencyManagerPage> page, CurrencyBean item) -> QCoro::Task<> {
        if (!page)
            co_return;
        if (CustomCurrencyManager::instance().isCustomCurrency(item.code))
            co_await page->_editCustomCurrency(item);
        else
            co_await page->_editCustomRate(item);
    }(self, currency);
}

void CurrencyManagerPage::onRowLongPress(const CurrencyBean &currency)
{
    const QPointer<CurrencyManagerPage> self(this);
    [](QPointer<CurrencyManagerPage> page, CurrencyBean item) -> QCoro::Task<> {
        if (page)
            co_await page->_deleteCustomCurrency(item);
    }(self, currency);
}

// Dragging by a handle: the drop row is the used row under the release
// point; Ctrl+Up/Down moves the focused used row, Delete removes it.
bool CurrencyManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && widget->objectName() == QLatin1String("CurrencyDragHandle")) {
        // The press is consumed and its row remembered; without a press on a handle, `dragFrom_`
        // is negative and a release does nothing.
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom_ = widget->property("usedIndex").toInt();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragFrom_ >= 0) {
            // Qt sends the release to the handle that took the press, wherever the pointer is, so
            // the target row has to be found from the global position.
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Starting from the dragged row itself means that a release outside the used rows
            // moves nothing.
            int drop = dragFrom_;
            for (int index = 0; index < usedRows_.size(); ++index) {
                const QRect rect(usedRows_.at(index)->mapToGlobal(QPoint(0, 0)), usedRows_.at(index)->size());
                // The height alone counts; the pointer may be left or right of the row. Going
                // down, the gap lies after the target, going up before it: from 0 onto row 2 gives
                // 3, from 2 onto row 0 gives 0.
                if (at.y() >= rect.top() && at.y() <= rect.bottom())
                    drop = index > dragFrom_ ? index + 1 : index;
            }
            // The drag is ended before the reorder, which replaces the rows and handles.
            const int from = std::exchange(dragFrom_, -1);
            // The gaps directly before and after the dragged row leave it where it is, so they
            // cause no click, redraw or storing.
            if (drop != from && drop != from + 1)
                reorderUsed(from, drop);
            return true;
        }
        return false;
    }
    // Other events and widgets that are not currency rows take the default path.
    if (event->type() != QEvent::KeyPress || !widget || !widget->property("section").isValid())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int section = widget->property("section").toInt();
    const int index = widget->property("rowIndex").toInt();
    if (section == usedSection && (key->modifiers() & Qt::ControlModifier)
        && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        // Down needs two steps because the gap is counted with the row still in place. In a list
        // of four, row 1 going down uses gap 3 and lands at 2; row 3 would need gap 5, beyond the
        // size, and stays.
        const int target = key->key() == Qt::Key_Up ? index - 1 : index + 2;
        if (target >= 0 && target <= used_.size()) {
            reorderUsed(index, target);
            // `reorderUsed` has replaced the rows, so focus is given to the new row at the landing
            // position, and the key can be pressed again to move on.
            const int landed = key->key() == Qt::Key_Up ? index - 1 : index + 1;
            if (landed >= 0 && landed < usedRows_.size())
                usedRows_.at(landed)->setFocus(Qt::TabFocusReason);
        }
        // Consumed at the ends of the list too, where nothing moves, so the key does not go on to
        // another handler.
        return true;
    }
    if (section == usedSection && key->key() == Qt::Key_Delete) {
        removeFromUsed(index);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The reload is handed over as a callback, since it must run after the base was switched but
// before the success toast. It checks the page again, as the page may close during the dialogs.
QCoro::Task<> CurrencyManagerPage::changeBaseCurrency()
{
    const QPointer<CurrencyManagerPage> self(this);
    co_await BaseCurrencyChange::changeBaseCurrency(this, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });
}

QCoro::Task<> CurrencyManagerPage::_editCustomRate(CurrencyBean currency)
{
    // Read once before the dialog, so the question shown and the rate stored refer to the same
    // base.
    const QString base = baseCode();
    if (currency.code == base) {
        showToast(translate(QStringLiteral("本位币汇率固定为1")));
        co_return;
    }
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("自定义汇率"));
    // Translated as a whole: "1 CNY = ? USD".
    const QString question = QStringLiteral("1 ") + base + QStringLiteral(" = ? ") + currency.code;
    request.placeholder = translate(question);
    // Starts from the custom rate for this base if there is one, otherwise from the rate shown in
    // the list.
    request.def = CustomCurrencyManager::instance().customExchangerate(base, currency.code).value_or(currency.rate);
    request.digit = 6;
    const QPointer<CurrencyManagerPage> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (!self || !value)
        co_return;
    // An unusable number is refused before anything is stored, and the old rate stays.
    if (!isUsableRate(*value)) {
        showToast(translate(QStringLiteral("请输入有效汇率")));
        co_return;
    }
    // The rate counts units of the currency for one unit of the base, as the question puts it:
    // with base CNY, 0.14 for USD means 1 CNY = 0.14 USD.
    CustomCurrencyManager::instance().setCustomExchangerate(base, currency.code, *value);
    // The lines after this one use no member, so they may still run if the page closes during the
    // reload.
    co_await reload();
    BaseCurrencyChange::postBroadBillChange();
    showToast(translate(QStringLiteral("汇率已保存")));
}

QCoro::Task<> CurrencyManagerPage::_resetCustomRate(CurrencyBean currency)
{
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("重置自定义汇率")),
                                   translate(QStringLiteral("重置后将重新使用服务器汇率。")),
                                   AlertDialogOptions {translate(QStringLiteral("重置")), translate(QStringLiteral("取消"))});
    if (confirmed != true)
        co_return;
    const QPointer<CurrencyManagerPage> self(this);
    co_await CustomCurrencyManager::instance().removeCustomExchangerate(baseCode(), currency.code);
    if (!self)
        co_return;
    // Without its custom rate the currency no longer belongs to the customised section; the reload
    // puts it back among the others, or leaves it just in the used ones.
    co_await reload();
    BaseCurrencyChange::postBroadBillChange();
    showToast(translate(QStringLiteral("已重置")));
}

QCoro::Task<> CurrencyManagerPage::_addCustomCurrency()
{
    // Every code on the page is taken, the user's own included: an "add"
    // must never silently replace a currency of the same code.
    QStringList taken = codesOf(used_) + codesOf(all_) + codesOf(custom_);
    // The base is added separately, because it may be absent from the three lists.
    taken.append(baseCode());
    const QPointer<CurrencyManagerPage> self(this);
    const std::optional<CustomCurrencyEditResult> result = co_await CustomCurrencyEditDialog::show(taken, std::nullopt);
    if (!self || !result)
        co_return;
    CurrencyBean currency = result->currency;
    // The currency and its rate are stored before the page is checked, so closing the page at this
    // point loses neither; just the entry in the used list and the redraw are skipped.
    co_await CustomCurrencyManager::instance().upsertCustomCurrency(currency);
    CustomCurrencyManager::instance().setCustomExchangerate(baseCode(), currency.code, result->rate);
    if (!self)
        co_return;
    used_.append(currency);
    // The new code must be in storage before the reload, which rebuilds `used_` from the stored
    // codes and would otherwise drop it.
    storeUsed();
    co_await reload();
    showToast(translate(QStringLiteral("添加成功")));
}

QCoro::Task<> CurrencyManagerPage::_editCustomCurrency(CurrencyBean currency)
{
    QStringList taken = codesOf(used_) + codesOf(all_);
    // The edited currency's own code is taken out, or keeping the code unchanged would count as a
    // clash with itself.
    taken.removeAll(currency.code);
    const QPointer<CurrencyManagerPage> self(this);
    const std::optional<CustomCurrencyEditResult> result = co_await CustomCurrencyEditDialog::show(taken, currency);
    if (!self || !result)
        co_return;
    CurrencyBean edited = result->currency;
    co_await CustomCurrencyManager::instance().upsertCustomCurrency(edited);
    CustomCurrencyManager::instance().setCustomExchangerate(baseCode(), edited.code, result->rate);
    if (!self)
        co_return;
    co_await reload();
    BaseCurrencyChange::postBroadBillChange();
    showToast(translate(QStringLiteral("已保存")));
}

QCoro::Task<> CurrencyManagerPage::_deleteCustomCurrency(CurrencyBean currency)
{
    // The bills are converted into the base currency, so the base itself has nothing to be
    // converted into and must be changed first.
    if (currency.code == baseCode()) {
        showToast(translate(QStringLiteral("请先切换本位币后再删除")));
        co_return;
    }
    const qint64 count = BaseCurrencyChange::_billCountOfCurrency(currency.code);
    QString text;
    // With no bills the sentence about their number is left out, and the text starts with the
    // general explanation.
    if (count >= 1)
        text = translateArgs(QStringLiteral("当前有 %s 笔账单使用该币种。"), {QString::number(count)})
               + QStringLiteral("\n\n");
    text += translate(QStringLiteral("删除后不会删除已有账单；已使用该币种的账单会按当前自定义汇率折算为本位币，该币种的"
                                     "自定义名称、Logo 和相关自定义汇率会被移除。"));
    const QPointer<CurrencyManagerPage> self(this);
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除自定义币种")), text,
        AlertDialogOptions {translate(QStringLiteral("删除")), translate(QStringLiteral("取消"))});
    if (!self || confirmed != true)
        co_return;
    bool converted = true;
    try {
        // The conversion must come before the removal: it looks up the currency's custom rate,
        // which the removal takes away. If it throws, the currency and the used list stay as they
        // were.
        co_await BaseCurrencyChange::_convertCustomCurrencyBillsToBase(currency);
    } catch (const std::exception &error) {
        logError(QStringLiteral("the bills of %1 were not converted").arg(currency.code), error);
        converted = false;
    }
    if (!converted) {
        showToast(translate(QStringLiteral("账单币种转换失败，已取消删除")));
        co_return;
    }
    co_await CustomCurrencyManager::instance().removeCustomCurrency(currency.code);
    if (!self)
        co_return;
    // The code is taken out of the used list and the list stored before the reload, which reads
    // the stored codes back.
    used_.removeIf([&currency](const CurrencyBean &item) { return item.code == currency.code; });
    all_.removeIf([&currency](const CurrencyBean &item) { return item.code == currency.code; });
    storeUsed();
    co_await reload();
    // Posted last, when the bills are converted and the currency is gone, so listeners load the
    // final state.
    BaseCurrencyChange::postBroadBillChange();
    showToast(translate(QStringLiteral("已删除")));
}
