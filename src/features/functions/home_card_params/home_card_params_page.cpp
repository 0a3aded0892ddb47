/*
 * Builds the rows of a card's parameters from params_ and builds them anew after a change, so the
 * widgets hold no state of their own. A tapped row starts runAction(), which picks a chooser by
 * key or by the type of the stored value, waits for it and passes the answer to an apply step or
 * straight to put(). put() writes params_ and redraws. For budget cards, a choice made on the
 * one-parameter page can also recompute the amount. confirm() ends the page with params_ as its
 * result.
 */
#include "features/functions/home_card_params/home_card_params_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/managers/book_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/home_card_params/home_card_page_parts.h"
#include "widgets/bill_type_icon.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

using namespace HomeCardPageParts;

namespace {

// A square picture of the colour or the image, outlined in the 54 % colour.
class ParamsSwatch : public QWidget
{
public:
    ParamsSwatch(std::optional<QColor> color, std::optional<QString> image)
        : color_(color)
        , image_(std::move(image))
    {
        setFixedSize(30, 30);
        // A path under assets/ is read from the Qt resources, so assets/a.png becomes
        // :/assets/a.png; another path is loaded as given. A failed load leaves the pixmap null,
        // and paintEvent() then draws the outline without a picture.
        if (image_)
            picture_.load(image_->startsWith(QStringLiteral("assets/")) ? QStringLiteral(":/") + *image_ : *image_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px outline inside the widget: the 30 by 30 square
        // becomes a 29 by 29 box starting at 0.5, so no side of the stroke is cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        if (color_)
            painter.fillPath(path, *color_);
        if (!picture_.isNull()) {
            painter.save();
            painter.setClipPath(path);
            // Scales the picture until it covers the square and centres it, letting the clip trim
            // the rest. A 60 by 40 picture becomes 45 by 30 and is drawn at x = -7, so both sides
            // lose a strip.
            const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            painter.drawPixmap(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled),
                               picture_);
            // Drops the clip before the outline is drawn; with it still set, the outer half of the
            // stroke would be lost.
            painter.restore();
        }
        painter.setPen(QPen(ZyContextExtensions::color54(this), 1));
        painter.drawPath(path);
    }

private:
    std::optional<QColor> color_;
    std::optional<QString> image_;
    QPixmap picture_;
};

// `icon` may be null, which leaves the text alone in the row.
QWidget *paramsIconRow(QWidget *icon, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (icon)
        layout->addWidget(icon);
    layout->addWidget(PageKit::text(text, PageKit::TextLook {.size = 14}));
    return row;
}

QString paramsTitleOf(const QString &key)
{
    const ParamMeta *meta = paramRegistry().meta(key);
    return meta ? meta->label : QStringLiteral("unknown");
}

// The numbers are indexes into the list that groupsOf() starts with, so the two orders must change
// together. A group without a case of its own ends up at 2, next to def.
int paramsGroupOrder(ParamGroup group)
{
    switch (group) {
    case ParamGroup::data:
        return 0;
    case ParamGroup::style:
        return 1;
    case ParamGroup::def:
        break;
    }
    return 2;
}

} // namespace

HomeCardParamsPage::HomeCardParamsPage(ParamChoices configableParams, QString title, ParamList params,
                                       CardType cardType, CardShape shape, qint64 bid, QWidget *parent)
    : HomeCardResultPage(parent)
    , configableParams_(std::move(configableParams))
    , params_(std::move(params))
    , cardType_(cardType)
    , shape_(shape)
    , bid_(bid)
{
    setObjectName(QStringLiteral("homeCardParamsPage"));
    QVBoxLayout *layout = frame(this, title, [this] { back(); });
    auto *inner = new QWidget;
    groups_ = column(inner);
    groups_->setContentsMargins(0, 10, 0, 10);
    auto *scroll = PageKit::plainScroll(inner);
    layout->addWidget(scroll, 1);
    layout->addWidget(new ZyBottomActions(translate(QStringLiteral("确 定")), [this] { confirm(); }));
    // Names of target days arrive with the manager's list.
    TargetDayManager::instance().targetDays().listen(this, [this](const QList<TargetDayBean> &) { rebuild(); });
    // Must come after groups_ is set, because rebuild() returns without building anything while it
    // is null.
    rebuild();
}

HomeCardParamsPage::~HomeCardParamsPage() = default;

QCoro::Task<std::optional<ParamList>> HomeCardParamsPage::show(QWidget *context, ParamChoices configableParams,
                                                               QString title, ParamList params, CardType cardType,
                                                               CardShape shape, qint64 bid)
{
    auto *page = new HomeCardParamsPage(std::move(configableParams), std::move(title), std::move(params), cardType,
                                        shape, bid);
    page->resize(400, 560);
    page->setMinimumSize(360, 480);
    // No result, or one that does not convert to ParamList, comes back as none. An empty parameter
    // list is still a result, so callers should test the optional and not the list.
    co_return resultOf<ParamList>(co_await showCommonDialog(page, context));
}

// Starts with all three groups so that paramsGroupOrder() can index them, and drops the empty ones
// only at the end, since an earlier removal would shift the indexes. Within a group the keys keep
// the order of `configableParams`. One style key and one unregistered key, for example, give two
// entries: style, then def.
QList<std::pair<ParamGroup, QStringList>> HomeCardParamsPage::groupsOf(const ParamChoices &configableParams)
{
    QList<std::pair<ParamGroup, QStringList>> groups {
        {ParamGroup::data, {}}, {ParamGroup::style, {}}, {ParamGroup::def, {}}};
    for (const auto &[key, choices] : configableParams) {
        const ParamMeta *meta = paramRegistry().meta(key);
        const ParamGroup group = meta ? meta->group : ParamGroup::def;
        groups[paramsGroupOrder(group)].second.append(key);
    }
    groups.removeIf([](const auto &group) { return group.second.isEmpty(); });
    return groups;
}

// Redraws at once, which replaces all row widgets. Code that calls this must not go on using a row
// or its value widget afterwards.
void HomeCardParamsPage::put(const QString &key, ParamPtr param)
{
    HomeCardConfig::putParam(params_, key, std::move(param));
    rebuild();
}

void HomeCardParamsPage::applyColor(const QString &key, const QColor &color)
{
    // rgba() is an unsigned 32-bit value in the order alpha, red, green, blue. Widening it keeps
    // it positive: opaque red, 0xFFFF0000, is stored as 4294901760. Picking the stored colour
    // again returns early and spares the rebuild.
    const qint64 argb = qint64(color.rgba());
    auto current = std::dynamic_pointer_cast<const ColorParam>(paramOf(params_, key));
    if (current && current->value() == argb)
        return;
    put(key, std::make_shared<const ColorParam>(argb));
}

// Takes the entry out and stores no colour in its place, so buildValue() finds no parameter and
// shows the row as not set.
void HomeCardParamsPage::resetColor(const QString &key)
{
    HomeCardConfig::removeParam(params_, key);
    rebuild();
}

bool HomeCardParamsPage::applyFontSize(const QString &key, double size)
{
    // The negated form also refuses NaN, for which both comparisons are false. The range is
    // checked before the fraction is cut: 12.9 is stored as 12, while 80.5 is refused although it
    // would be cut to 80.
    if (!(size >= 8 && size <= 80)) {
        showToast(translate(QStringLiteral("数值无效，字体大小范围为 8 ～ 80")));
        return false;
    }
    put(key, std::make_shared<const FontSizeParam>(qint64(std::trunc(size))));
    return true;
}

void HomeCardParamsPage::applyBackground(const QString &key, const QString &value)
{
    put(key, std::make_shared<const BackgroundParam>(value));
}

void HomeCardParamsPage::applyChosen(const QString &key, ParamPtr param)
{
    put(key, std::move(param));
    // The amount is left out because it is what the follow-up computes; without this test an
    // amount the user has just entered could be replaced by the budget's own.
    if (key != ParamKeys::amount)
        onBudgetParamChange();
}

// Applies to the two budget card types in books that are not shared. Both need a date, and
// type_budget needs a bill type as well, because the budget cannot be looked up before those are
// chosen.
void HomeCardParamsPage::onBudgetParamChange()
{
    if (isFinished() || BookManager::instance().bookOf(bid_).isShare())
        return;
    if (cardType_ == CardType::type_budget
        && (!paramOf(params_, ParamKeys::billTypeOnlyPayout) || !paramOf(params_, ParamKeys::date)))
        return;
    if (cardType_ == CardType::budget && !paramOf(params_, ParamKeys::date))
        return;
    if (cardType_ != CardType::budget && cardType_ != CardType::type_budget)
        return;
    // Calls put() and not applyChosen(), so the new amount starts no further follow-up. When no
    // amount is found, the one already in params_ stays.
    if (const std::optional<double> amount = HomeCardConfig::currentBudgetAmount(cardType_, bid_, params_, false))
        put(ParamKeys::amount, std::make_shared<const AmountParam>(*amount));
}

// `key` is taken by value because the coroutine outlives the tap that started it; a reference
// could dangle after the first wait. Colour and background are recognised by key before the type
// tests, since an unset one has no stored value whose type could be tested.
QCoro::Task<> HomeCardParamsPage::runAction(QString key)
{
    // The event loop runs during each wait and the page may be deleted meanwhile, so `self` is
    // tested after a co_await before a member is touched.
    QPointer<HomeCardParamsPage> self = this;
    const ParamPtr current = paramOf(params_, key);
    // Stays empty when the key is not among the offered ones. The list is copied here, so it no
    // longer depends on configableParams_ once the chooser is open.
    QList<ParamPtr> choices;
    for (const auto &[offered, list] : configableParams_) {
        if (offered == key)
            choices = list;
    }
    if (key == ParamKeys::color) {
        auto colour = std::dynamic_pointer_cast<const ColorParam>(current);
        // Resetting arrives through the callback, because an empty answer only means that nothing
        // was picked. The callback runs on its own, apart from the code after the wait, and
        // therefore makes its own test of `self`.
        const std::optional<QColor> picked = co_await ColorPickerSheet::show(
            this, colour ? std::optional<QColor>(colour->color()) : std::nullopt, [self, key] {
                if (self)
                    self->resetColor(key);
            });
        if (self && picked)
            self->applyColor(key, *picked);
        co_return;
    }
    if (key == ParamKeys::background || std::dynamic_pointer_cast<const BackgroundParam>(current)) {
        const std::optional<QString> value
            = co_await HomeCardConfig::pickBackground(this, HomeCardConfig::backgroundCropRatio(cardType_, shape_));
        if (self && value)
            self->applyBackground(key, *value);
        co_return;
    }
    if (std::dynamic_pointer_cast<const CashParam>(current)) {
        CashChooseSheet::Inputs inputs;
        inputs.mustChoose = false;
        inputs.bid = bid_;
        const std::optional<CashBean> cash = co_await CashChooseSheet::show(this, inputs);
        if (!self || !cash)
            co_return;
        // A shared entry is stored by its sCid, another one by its cid as text: cid 7 gives "7",
        // and a missing cid gives "0".
        const QString value = cash->isShare() ? cash->sCid.value_or(QString()) : QString::number(cash->cid.value_or(0));
        self->put(key, std::make_shared<const CashParam>(value));
        co_return;
    }
    if (auto member = std::dynamic_pointer_cast<const MemberParam>(current)) {
        MemberChooseSheet::ShowOptions options;
        options.sBid = BookManager::instance().bookOf(bid_).sBid;
        // The current member is preselected by its mid; one without a mid passes 0.
        options.selectMids = {member->member().mid.value_or(0)};
        options.enableLimitSize = true;
        const std::optional<MemberBean> chosen = co_await MemberChooseSheet::show(this, options);
        if (!self || !chosen)
            co_return;
        // A non-empty sMid wins over the mid: with sMid "a1" and mid 3 the stored value is "a1",
        // and without the sMid it is "3".
        const QString value = chosen->sMid && !chosen->sMid->isEmpty()
                                  ? *chosen->sMid
                                  : (chosen->mid ? QString::number(*chosen->mid) : QString());
        self->put(key, std::make_shared<const MemberParam>(value));
        co_return;
    }
    if (auto font = std::dynamic_pointer_cast<const FontSizeParam>(current)) {
        NumberDialogRequest request;
        request.title = translate(QStringLiteral("字体大小"));
        request.placeholder = translate(QStringLiteral("数值范围（8～80）"));
        request.def = double(font->value());
        const std::optional<double> size = co_await showNumberDialog(request);
        // The dialog is given the range only as placeholder text, so the check itself is left to
        // applyFontSize(), which shows a toast and keeps the old size when the number does not
        // fit.
        if (self && size)
            self->applyFontSize(key, *size);
        co_return;
    }
    // Takes every parameter the tests above did not claim. Its answer goes through applyChosen()
    // and not put(), so that a new period or category can bring the budget amount along.
    const std::optional<ParamPtr> chosen = co_await HomeCardOneParamPage::show(this, key, current, bid_, choices);
    if (self && chosen)
        self->applyChosen(key, *chosen);
}

void HomeCardParamsPage::confirm()
{
    finish(params_);
}

void HomeCardParamsPage::rebuild()
{
    // The target-day listener can still fire between the end of the page and its deletion; the
    // rows are then left as they are.
    if (isFinished() || !groups_)
        return;
    if (content_) {
        groups_->removeWidget(content_);
        content_->hide();
        // The old rows are deleted later and not at once, because a rebuild can begin in a call
        // that came from one of them, and that row must survive until the call returns. Hiding
        // them first keeps them from showing beside the new ones.
        content_->deleteLater();
    }
    content_ = new QWidget;
    QVBoxLayout *layout = column(content_);
    for (const auto &[group, keys] : groupsOf(configableParams_))
        layout->addWidget(buildGroup(keys));
    layout->addStretch(1);
    groups_->addWidget(content_);
    content_->show();
}

QWidget *HomeCardParamsPage::buildGroup(const QStringList &keys)
{
    auto *rows = new QWidget;
    QVBoxLayout *layout = column(rows);
    for (int index = 0; index < keys.size(); ++index) {
        const QString &key = keys.at(index);
        // Lines stand only between rows, so three keys get two of them and a single key gets none.
        if (index > 0) {
            auto *divider = new QWidget;
            auto *indent = new QHBoxLayout(divider);
            indent->setContentsMargins(12, 0, 12, 0);
            auto *line = new QWidget;
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            ThemeFollow::setColor(line, QPalette::Window,
                                  [](const QWidget *) { return AppTheme::instance().installed().divider; });
            indent->addWidget(line);
            layout->addWidget(divider);
        }
        MyListTile::Options row;
        row.title = paramsTitleOf(key);
        row.trailing = buildValue(key);
        row.showArrow = true;
        row.padding = QMargins(10, 0, 10, 0);
        QPointer<HomeCardParamsPage> self = this;
        // `key` refers into the list made by groupsOf(), which is gone once rebuild() ends, so the
        // capture has to hold a copy. A QCoro task starts running when called and carries on after
        // its Task object is dropped, which is why `action` need not be kept.
        row.onTap = [self, key] {
            if (self) {
                QCoro::Task<> action = self->runAction(key);
                Q_UNUSED(action);
            }
        };
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("paramRow_") + key);
        layout->addWidget(tile);
    }
    ZyCard::Options options;
    options.margin = QMargins(8, 0, 8, 8);
    return new ZyCard(rows, options);
}

// The null test has to come first, as the last line calls param->displayName(). Types with a look
// of their own return early; the remaining ones show their display name as plain text.
QWidget *HomeCardParamsPage::buildValue(const QString &key)
{
    const ParamPtr param = paramOf(params_, key);
    const ThemeColor secondary = ZyContextExtensions::color54;
    if (!param)
        return PageKit::text(translate(QStringLiteral("未设置")),
                             PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
    if (auto day = std::dynamic_pointer_cast<const TargetDayParam>(param)) {
        // Id 0 stands for the nearest target day and belongs to no record, so it gets a fixed text
        // and no lookup.
        if (day->value() == 0)
            return PageKit::text(translate(QStringLiteral("临近纪念日")),
                                 PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
        // A day the manager does not have, perhaps because its list has not arrived yet, shows an
        // empty name; the listener set in the constructor rebuilds the row when the list changes.
        const std::optional<TargetDayBean> found = TargetDayManager::instance().targetDayOf(day->value());
        return PageKit::text(found ? found->name : QString(),
                             PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
    }
    if (auto shared = std::dynamic_pointer_cast<const ShareTargetDayParam>(param)) {
        const QString name = shared->value().name;
        return PageKit::text(name.isEmpty() ? translate(QStringLiteral("未设置")) : name,
                             PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
    }
    if (auto member = std::dynamic_pointer_cast<const MemberParam>(param)) {
        const MemberBean bean = member->member();
        ZyImageOptions avatar;
        avatar.image = bean.avator();
        avatar.width = 24;
        avatar.height = 24;
        avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
        return paramsIconRow(new ZyImage(avatar), bean.name);
    }
    if (auto colour = std::dynamic_pointer_cast<const ColorParam>(param))
        return new ParamsSwatch(colour->color(), std::nullopt);
    if (auto cash = std::dynamic_pointer_cast<const CashParam>(param)) {
        CashIconOptions icon;
        icon.cash = cash->cash();
        icon.size = 20;
        auto *view = new CashIcon(icon);
        return paramsIconRow(view, cash->cash().name);
    }
    if (auto type = std::dynamic_pointer_cast<const BillTypeParam>(param)) {
        BillTypeIconOptions icon;
        icon.type = type->type();
        icon.size = 24;
        auto *view = new BillTypeIcon(icon);
        view->setFixedSize(24, 24);
        return paramsIconRow(view, type->displayName());
    }
    if (auto background = std::dynamic_pointer_cast<const BackgroundParam>(param)) {
        // A background parameter can be present and still have no image; its row then reads the
        // same as one without a parameter.
        const std::optional<QString> image = background->image();
        if (!image)
            return PageKit::text(translate(QStringLiteral("未设置")),
                                 PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
        return new ParamsSwatch(std::nullopt, image);
    }
    return PageKit::text(param->displayName(), PageKit::TextLook {.size = 14, .weight = 400, .color = secondary});
}
