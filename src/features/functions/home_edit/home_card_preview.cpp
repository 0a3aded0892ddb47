/*
 * Builds a dialog page that steps through the shapes of one card type, lets the user edit its
 * parameters and ends with a card bean or with nothing. Configuring replaces the working
 * parameters, checks them and rebuilds the pages, so the drawn cards come from that copy. Adding
 * applies the copy to the card object and reads the parameters back from it into the bean. Both
 * are coroutines sharing one busy flag, so neither starts while the other is waiting, and after
 * each wait they test that the page still exists before touching its members.
 */
#include "features/functions/home_edit/home_card_preview.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/param_keys.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_card_params/home_card_page_parts.h"
#include "features/home/dashboard/app_home_page.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>

using namespace HomeCardPageParts;

namespace {

// A dashed rounded frame around a child, or an empty slot of the card
// colour: dashes of 8 and gaps of 3, radius 8.
class PreviewDottedSlot : public QWidget
{
public:
    // A dash colour marks the card's own slot: a 2 px outline with no fill. Without one the slot
    // is filled and gets a 1 px outline in the divider colour. A fixedHeight of 0 leaves the
    // height to the layout.
    PreviewDottedSlot(QWidget *child, std::optional<QColor> dashColor, int fixedHeight = 0)
        : dashColor_(dashColor)
    {
        auto *layout = new QVBoxLayout(this);
        // The inset equals the line width in paintEvent, so the child does not cover the outline.
        const int inset = dashColor ? 2 : 1;
        layout->setContentsMargins(inset, inset, inset, inset);
        if (child)
            layout->addWidget(child);
        if (fixedHeight > 0)
            setFixedHeight(fixedHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double line = dashColor_ ? 2 : 1;
        // A stroke is centred on its path, so half the line width is cut from each side to keep
        // the outline inside the widget.
        const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        if (!dashColor_)
            painter.fillPath(path, AppTheme::instance().installed().card);
        QPen pen(dashColor_.value_or(AppTheme::instance().installed().divider), line);
        // QPen counts dash lengths in pen widths: a 2 px line gets {4, 1.5} and a 1 px line {8,
        // 3}, and both come out as 8 px dashes with 3 px gaps.
        pen.setDashPattern({8 / line, 3 / line});
        painter.setPen(pen);
        painter.drawPath(path);
    }

private:
    std::optional<QColor> dashColor_;
};

} // namespace

// card_ must be initialised before shapes_ and params_, which are read from it. The declaration
// order in the class decides this, not the order written here.
HomeCardPreview::HomeCardPreview(CardType cardType, qint64 bid, QWidget *parent)
    : HomeCardResultPage(parent)
    , cardType_(cardType)
    , bid_(bid)
    , card_(instanceOf(cardType, bid, std::nullopt))
    , shapes_(card_->availableShapesOf())
    , params_(card_->configedParams())
{
    setObjectName(QStringLiteral("homeCardPreview"));
    // The arrow keys reach keyPressEvent only if the page can take keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(kMaxWidth);
    // The amount row starts at the book's real budget. The read is done
    // now, so nothing arrives once the page has gone.
    if (const std::optional<double> amount = HomeCardConfig::currentBudgetAmount(cardType_, bid_, params_, true))
        HomeCardConfig::putParam(params_, ParamKeys::amount, std::make_shared<const AmountParam>(*amount));

    QVBoxLayout *layout = column(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = card_->name();
    bar.leading = new ZyBackButton([this] { back(); }, QColor(Qt::transparent));
    if (configurable()) {
        QPointer<HomeCardPreview> self = this;
        auto *config = new ZyIconButton(AppIcon::tune, [self] {
            if (self) {
                // A QCoro task starts at once and keeps running after its Task object is
                // destroyed, so dropping it here does not cancel the configuration.
                QCoro::Task<> configuring = self->onConfigTap();
                Q_UNUSED(configuring);
            }
        });
        config->setObjectName(QStringLiteral("previewConfigButton"));
        bar.trailing = config;
    }
    bar.borderRadius = CornerRadii {8, 8, 0, 0};
    layout->addWidget(new CustomCupertinoPageBar(bar));

    pages_ = new QStackedWidget;
    layout->addWidget(pages_, 1);
    dots_ = new QLabel;
    dots_->setAlignment(Qt::AlignCenter);
    dots_->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(dots_);

    ZyBottomActions::Options actions;
    QPointer<HomeCardPreview> self = this;
    if (configurable()) {
        actions.cancelText = translate(QStringLiteral("设置参数"));
        actions.onCancel = [self] {
            if (self) {
                QCoro::Task<> configuring = self->onConfigTap();
                Q_UNUSED(configuring);
            }
        };
    }
    layout->addWidget(new ZyBottomActions(translate(QStringLiteral("添加小组件")),
                                          [self] {
                                              if (self) {
                                                  QCoro::Task<> adding = self->onAddCard();
                                                  Q_UNUSED(adding);
                                              }
                                          },
                                          actions));
    // Comes last because it fills pages_ and writes to dots_, so both must exist by now.
    rebuildPages();
}

// Left to Qt, the child widgets would be deleted by the QWidget destructor, after card_ has gone
// with the other members. Deleting pages_ in the body puts it first, and also takes it off the
// parent's child list, so it is not deleted twice.
HomeCardPreview::~HomeCardPreview()
{
    // The card views read the card object until they go.
    delete pages_;
}

QCoro::Task<std::optional<HomeCardBean>> HomeCardPreview::show(QWidget *context, CardType cardType, qint64 bid)
{
    auto *preview = new HomeCardPreview(cardType, bid);
    preview->resize(kMaxWidth, 520);
    // This minimum width equals the maximum set in the constructor, which pins the page to the 400
    // px that buildPreview computes its slot widths from.
    preview->setMinimumSize(kMaxWidth, 480);
    co_return resultOf<HomeCardBean>(co_await showCommonDialog(preview, context));
}

// The parts are relative weights, not pixels: 2 and 1 give the card two thirds of the space left
// after the gap. Shapes that break out of the switch get a single slot holding the card.
QList<std::pair<int, bool>> HomeCardPreview::slotsOf(CardShape shape)
{
    switch (shape) {
    case CardShape::rectangle2:
        return {{2, true}, {1, false}};
    case CardShape::square2:
        return {{1, true}, {1, false}};
    case CardShape::square3:
        return {{3, false}, {4, true}, {3, false}};
    case CardShape::square4:
        return {{2, false}, {3, true}, {2, false}, {2, false}};
    case CardShape::rectangle:
    case CardShape::square:
    case CardShape::list:
        break;
    }
    return {{1, true}};
}

bool HomeCardPreview::configurable() const
{
    return !card_->configableParams().isEmpty();
}

// QStackedWidget reports -1 while it has no pages, so callers must cope with a negative index.
int HomeCardPreview::currentIndex() const
{
    return pages_ ? pages_->currentIndex() : 0;
}

// An index outside the pages is ignored rather than wrapped: Left on the first page asks for -1
// and nothing moves.
void HomeCardPreview::setCurrentIndex(int index)
{
    if (!pages_ || index < 0 || index >= pages_->count())
        return;
    pages_->setCurrentIndex(index);
    refreshDots();
}

void HomeCardPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left) {
        setCurrentIndex(currentIndex() - 1);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        setCurrentIndex(currentIndex() + 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

// With three shapes and the second one showing, the text is "• ━ •".
void HomeCardPreview::refreshDots()
{
    QStringList dots;
    for (int index = 0; index < shapes_.size(); ++index)
        dots.append(index == currentIndex() ? QStringLiteral("━") : QStringLiteral("•"));
    dots_->setText(dots.join(QLatin1Char(' ')));
    ThemeFollow::setColor(dots_, QPalette::WindowText, ZyContextExtensions::tintColor);
}

void HomeCardPreview::rebuildPages()
{
    // Remembered so that the user stays on the same shape after configuring. On the first build
    // this is -1, which the clamp below turns into 0.
    const int keep = currentIndex();
    while (pages_->count() > 0) {
        QWidget *page = pages_->widget(0);
        // removeWidget only takes the page out of the stack and does not free it, hence the delete
        // that follows.
        pages_->removeWidget(page);
        delete page;
    }
    for (const CardShape shape : std::as_const(shapes_))
        pages_->addWidget(buildPreview(shape));
    setCurrentIndex(std::clamp(keep, 0, std::max(0, int(shapes_.size()) - 1)));
    // Needed when there are no shapes: setCurrentIndex then returns early without updating the
    // dots.
    refreshDots();
}

QWidget *HomeCardPreview::buildPreview(CardShape shape)
{
    auto *page = new QWidget;
    QVBoxLayout *layout = column(page);
    layout->setContentsMargins(30, 0, 30, 20);
    layout->addStretch(1);
    const QList<std::pair<int, bool>> shapeSlots = slotsOf(shape);
    int parts = 0;
    for (const auto &[part, card] : shapeSlots)
        parts += part;
    // The 60 is the left and right page margins. For rectangle2 this leaves 400 - 60 - 8 = 332,
    // which splits into 221 for the card and 110 for the empty slot.
    const double rowWidth = kMaxWidth - 60 - kSlotGap * (shapeSlots.size() - 1);
    auto *row = new QHBoxLayout;
    row->setSpacing(kSlotGap);
    // The card as it will look with the working parameters, without
    // applying them: nothing is written before the card is added.
    HomeCardBean shown;
    shown.type = cardType_;
    shown.shape = shape;
    // Until a configuration has been confirmed the bean keeps its default parameters, so a budget
    // amount filled in by the constructor is not passed to the drawn card.
    if (configured_)
        shown.params = storedTexts(params_);
    const bool halfWidth = shape == CardShape::rectangle2;
    for (const auto &[part, isCard] : shapeSlots) {
        const int width = int(rowWidth * part / parts);
        if (isCard) {
            // The 4 is the frame's 2 px inset on both sides, so a 221 px slot draws its card 217
            // px wide.
            auto *slot = new HomeCardSlot(shown, bid_, width - 4, nullptr, true);
            QPointer<HomeCardPreview> self = this;
            auto *tap = new ZyGestureDetector(slot, [self] {
                if (self) {
                    QCoro::Task<> configuring = self->onConfigTap();
                    Q_UNUSED(configuring);
                }
            });
            tap->setObjectName(QStringLiteral("previewCardSlot"));
            auto *frame = new PreviewDottedSlot(tap, ZyContextExtensions::tintColor(this));
            frame->setFixedWidth(width);
            row->addWidget(frame, 0, Qt::AlignVCenter);
        } else {
            // Empty slots are as high as they are wide, except beside rectangle2, where the height
            // is fixed at 56.
            auto *empty = new PreviewDottedSlot(nullptr, std::nullopt, halfWidth ? 56 : width);
            empty->setObjectName(QStringLiteral("previewEmptySlot"));
            empty->setFixedWidth(width);
            row->addWidget(empty, 0, Qt::AlignVCenter);
        }
    }
    layout->addLayout(row);
    layout->addStretch(1);
    QLabel *name = PageKit::text(shapeName(shape), PageKit::TextLook {.size = 18});
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    QColor secondary = ZyContextExtensions::isDarkAt(this) ? QColor(Qt::white) : QColor(Qt::black);
    secondary.setAlphaF(0.54);
    QLabel *desc = PageKit::text(shapeDesc(shape), PageKit::TextLook {.size = 12, .weight = 400, .color = secondary});
    desc->setAlignment(Qt::AlignCenter);
    layout->addWidget(desc);
    return page;
}

QCoro::Task<> HomeCardPreview::onConfigTap()
{
    if (busy_ || isFinished() || shapes_.isEmpty())
        co_return;
    busy_ = true;
    QPointer<HomeCardPreview> self = this;
    // Read before the wait, with the first shape standing in if the index is out of range.
    const CardShape shape = shapes_.value(currentIndex(), shapes_.first());
    const std::optional<ParamList> edited = co_await HomeCardConfig::configure(this, *card_, shape, params_);
    if (!self)
        co_return;
    busy_ = false;
    if (!edited)
        co_return;
    // The edits are kept even if the check below refuses them, so the next configuration starts
    // from what the user entered.
    params_ = *edited;
    configured_ = true;
    refusal_ = card_->checkParams(params_);
    // An empty message counts as a pass. Clearing it lets onAddCard treat a set refusal_ as a
    // refusal.
    if (refusal_ && refusal_->isEmpty())
        refusal_.reset();
    if (refusal_)
        showToast(translate(*refusal_));
    rebuildPages();
}

QCoro::Task<> HomeCardPreview::onAddCard()
{
    if (busy_ || isFinished())
        co_return;
    if (refusal_) {
        showToast(translate(*refusal_));
        co_return;
    }
    const int index = currentIndex();
    if (shapes_.isEmpty() || index < 0 || index >= shapes_.size()) {
        finish(std::nullopt);
        co_return;
    }
    HomeCardBean bean;
    bean.type = cardType_;
    // The shape is fixed before the wait below, so turning the page meanwhile cannot change which
    // one is added.
    bean.shape = shapes_.at(index);
    // A card that was never configured skips setParams, so adding it applies no parameters.
    if (configured_) {
        busy_ = true;
        QPointer<HomeCardPreview> self = this;
        co_await card_->setParams(params_);
        if (!self)
            co_return;
        busy_ = false;
        // Must follow setParams, so that the bean carries the parameters the card holds after they
        // were applied.
        bean.params = card_->params();
    }
    finish(std::move(bean));
}
