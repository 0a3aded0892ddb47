/*
 * Shows the card types on offer as a sectioned grid of cells and turns a tap into a finished card
 * bean. The sections are filtered from one static table by whether the book is shared and, when
 * replacing, by the shape to be filled. A tap while adding opens a preview and passes on its
 * result; a tap while replacing configures the new type directly for the existing shape, checks
 * the values and applies them. A busy flag keeps a second tap from starting while one is waiting,
 * and a cancelled or refused step leaves the sheet open for another choice.
 */
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_card_params/home_card_page_parts.h"
#include "features/functions/home_edit/home_card_preview.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace HomeCardPageParts;

namespace {

constexpr int kTypeCellWidth = 80;
// 80 / 0.9 is 88.9, rounded up to 89.
constexpr int kTypeCellHeight = 89; // aspect ratio 0.9

QWidget *typeSheetSectionHeader(const QWidget *, const QString &title)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 12, 0, 8);
    row->setSpacing(6);
    auto *bar = new QWidget;
    bar->setFixedSize(3, 12);
    // A plain child QWidget does not paint its palette's Window colour by itself; without this the
    // bar would be invisible.
    bar->setAutoFillBackground(true);
    ThemeFollow::setColor(bar, QPalette::Window, ZyContextExtensions::tintColor);
    row->addWidget(bar);
    row->addWidget(
        PageKit::text(title, PageKit::TextLook {.size = 12, .weight = 600, .color = ZyContextExtensions::color54}));
    row->addStretch(1);
    return header;
}

} // namespace

HomeCardTypeSheet::HomeCardTypeSheet(qint64 bid, bool isShare, std::optional<CardShape> shape,
                                     std::optional<HomeCardBean::Params> params, QWidget *parent)
    : HomeCardResultPage(parent)
    , bid_(bid)
    , isShare_(isShare)
    , shape_(shape)
    , params_(std::move(params))
{
    setObjectName(QStringLiteral("homeCardTypeSheet"));
    QVBoxLayout *layout = frame(this, replace() ? translate(QStringLiteral("替换小组件")) : translate(QStringLiteral("添加小组件")),
                                [this] { back(); });
    auto *content = new QWidget;
    QVBoxLayout *column = HomeCardPageParts::column(content);
    column->setContentsMargins(12, 0, 12, 8);
    // The sections are worked out once, here, so a sheet serves a single combination of book kind
    // and shape for its lifetime.
    for (const auto &[title, entries] : sectionsFor(isShare_, shape_))
        column->addWidget(buildSection(title, entries));
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(content);
    layout->addWidget(scroll, 1);
}

HomeCardTypeSheet::~HomeCardTypeSheet() = default;

// Built on first use and kept for the whole run, so the returned reference stays valid. Titles are
// stored untranslated and translated when a sheet is built. Table order is the order of the cells
// within a section, and the last value of an entry is its section number, matched in sectionsFor.
const QList<HomeCardTypeSheet::Menu> &HomeCardTypeSheet::menus()
{
    static const QList<Menu> entries {
        {CardType::background, QStringLiteral("纯图片"), QStringLiteral("assets/card/photo.png"), AppIcon::image,
         Scope::any, 1},
        {CardType::book3, QStringLiteral("账本封面"), QStringLiteral("assets/card/book.png"), AppIcon::book, Scope::any,
         1},
        {CardType::bills, QStringLiteral("账单列表"), QStringLiteral("assets/card/bill.png"), AppIcon::receipt,
         Scope::any, 1},
        {CardType::cash, QStringLiteral("资产账户"), QStringLiteral("assets/card/cash.png"),
         AppIcon::accountBalanceWallet, Scope::any, 1},
        {CardType::target_day, QStringLiteral("纪念日"), QStringLiteral("assets/card/target.png"), AppIcon::event,
         Scope::local, 1},
        {CardType::saving_bank, QStringLiteral("存钱计划"), QStringLiteral("assets/card/saving.png"), AppIcon::savings,
         Scope::local, 1},
        {CardType::share_target_day, QStringLiteral("纪念日"), QStringLiteral("assets/card/target.png"),
         AppIcon::event, Scope::shared, 1},
        {CardType::budget, QStringLiteral("账本预算"), QStringLiteral("assets/card/book_budget.png"),
         AppIcon::accountBalance, Scope::any, 3},
        {CardType::type_budget, QStringLiteral("分类预算"), QStringLiteral("assets/card/type.png"), AppIcon::pieChart,
         Scope::any, 3},
        {CardType::member_budget, QStringLiteral("成员预算"), QStringLiteral("assets/card/member.png"),
         AppIcon::people, Scope::any, 3},
        {CardType::income_amount, QStringLiteral("收支统计"), QStringLiteral("assets/card/income.png"),
         AppIcon::barChart, Scope::any, 2},
        {CardType::type_amount, QStringLiteral("分类统计"), QStringLiteral("assets/card/type.png"), AppIcon::pieChart,
         Scope::any, 2},
        {CardType::member, QStringLiteral("成员收支"), QStringLiteral("assets/card/member.png"), AppIcon::group,
         Scope::any, 2},
    };
    return entries;
}

// Without a shape, types of every shape are offered; with one, only those that supportTypes lists
// for it. A section left with no entries is dropped, so no heading stands alone.
QList<std::pair<QString, QList<HomeCardTypeSheet::Menu>>> HomeCardTypeSheet::sectionsFor(bool isShare,
                                                                                          std::optional<CardShape> shape)
{
    const QList<CardType> supported = shape ? supportTypes(*shape) : QList<CardType>();
    QList<std::pair<QString, QList<Menu>>> sections;
    // The display order is set here and differs from the numbering: cards (1), budgets (3), then
    // statistics (2). A menu entry with a section number not listed here would not appear.
    const QList<std::pair<int, QString>> order {
        {1, QStringLiteral("卡片")}, {3, QStringLiteral("预算")}, {2, QStringLiteral("统计")}};
    for (const auto &[section, title] : order) {
        QList<Menu> entries;
        for (const Menu &menu : menus()) {
            if (menu.section != section)
                continue;
            // A shared book drops the local entries and any other book drops the shared ones. This
            // is also why target_day and share_target_day can carry the same title: only one of
            // them gets through.
            if (menu.scope == (isShare ? Scope::local : Scope::shared))
                continue;
            // The list is also empty when no shape was given, so the shape has to be tested first
            // or every type would be filtered out.
            if (shape && !supported.contains(menu.type))
                continue;
            entries.append(menu);
        }
        if (!entries.isEmpty())
            sections.append({translate(title), entries});
    }
    return sections;
}

// Returns a mutable reference to one static function, so assigning to it changes what a tap opens
// in every sheet, not just in one.
HomeCardTypeSheet::PreviewOpener &HomeCardTypeSheet::previewOpener()
{
    static PreviewOpener opener = [](QWidget *context, CardType type, qint64 bid) {
        return HomeCardPreview::show(context, type, bid);
    };
    return opener;
}

QWidget *HomeCardTypeSheet::buildSection(const QString &title, const QList<Menu> &entries)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = column(section);
    layout->addWidget(typeSheetSectionHeader(this, title));
    auto *grid = new QWidget;
    auto *cells = new WrapLayout(grid, 8, 8);
    for (const Menu &menu : entries) {
        auto *cell = new QWidget;
        cell->setFixedSize(kTypeCellWidth, kTypeCellHeight);
        QVBoxLayout *cellColumn = column(cell);
        cellColumn->addStretch(1);
        auto *picture = new QLabel;
        picture->setPixmap(
            AppIcons::pixmap(menu.icon, 36, ZyContextExtensions::tintColor(this), devicePixelRatioF()));
        picture->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(picture);
        cellColumn->addSpacing(8);
        QLabel *name = PageKit::text(translate(menu.title), PageKit::TextLook {.size = 12});
        name->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(name);
        cellColumn->addStretch(1);
        ZyCard::Options options;
        // Clears the card's own margin, so the gaps between cells come from the grid's WrapLayout.
        options.margin = QMargins();
        QPointer<HomeCardTypeSheet> self = this;
        // Copied out because the callback outlives the loop, while menu refers into a list that
        // the constructor holds only temporarily.
        const CardType type = menu.type;
        auto *tap = new ZyGestureDetector(new ZyCard(cell, options), [self, type] {
            if (self) {
                // The task runs on after this Task object is dropped, which is why onCardTypeTap
                // checks for itself whether the sheet is still there.
                QCoro::Task<> picking = self->onCardTypeTap(type);
                Q_UNUSED(picking);
            }
        });
        tap->setObjectName(QStringLiteral("cardType_") + cardTypeText(type));
        tap->setFocusRingRadius(8);
        cells->addWidget(tap);
    }
    layout->addWidget(grid);
    return section;
}

QCoro::Task<std::optional<HomeCardBean>> HomeCardTypeSheet::show(QWidget *context, qint64 bid, bool isShare,
                                                                 std::optional<CardShape> shape,
                                                                 std::optional<HomeCardBean::Params> params)
{
    auto *sheet = new HomeCardTypeSheet(bid, isShare, shape, std::move(params));
    sheet->resize(400, 520);
    sheet->setMinimumSize(360, 420);
    co_return resultOf<HomeCardBean>(co_await showCommonDialog(sheet, context));
}

// Adding and replacing take separate paths. The replacing path dereferences shape_, so it relies
// on replace() being true only when a shape was given.
QCoro::Task<> HomeCardTypeSheet::onCardTypeTap(CardType type)
{
    if (busy_ || isFinished())
        co_return;
    busy_ = true;
    // The sheet may be destroyed during any of the waits below. Each one is followed by a test of
    // this pointer, before busy_ or another member is touched.
    QPointer<HomeCardTypeSheet> self = this;
    if (!replace()) {
        std::optional<HomeCardBean> added = co_await previewOpener()(this, type, bid_);
        if (!self)
            co_return;
        busy_ = false;
        // A preview closed without a card leaves the sheet open, so another type can be picked.
        if (added)
            finish(std::move(added));
        co_return;
    }
    // Each tap starts again from the replaced card's parameters.
    const std::unique_ptr<BaseCard> card = instanceOf(type, bid_, params_);
    const std::optional<ParamList> values
        = co_await HomeCardConfig::configure(this, *card, *shape_, card->configedParams());
    if (!self)
        co_return;
    // Released here so that the cancel and refusal exits below leave the sheet usable. Nothing
    // waits before the flag is set again, so no other tap can slip in between.
    busy_ = false;
    if (!values)
        co_return;
    // Only parameters that pass the check are applied: a refused budget
    // amount never reaches the budget table.
    const std::optional<QString> message = card->checkParams(*values);
    // An empty message counts as a pass. On a refusal the entered values are dropped, unlike in
    // HomeCardPreview, which keeps them for the next attempt.
    if (message && !message->isEmpty()) {
        showToast(translate(*message));
        co_return;
    }
    busy_ = true;
    co_await card->setParams(*values);
    if (!self)
        co_return;
    busy_ = false;
    HomeCardBean bean;
    bean.type = type;
    bean.shape = *shape_;
    // Read after setParams, so the bean gets the parameters as the card now holds them rather than
    // the raw edited list.
    bean.params = card->params();
    finish(std::move(bean));
}
