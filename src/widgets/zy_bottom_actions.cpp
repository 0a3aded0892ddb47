/*
 * Puts a left part and a confirm button in one row and keeps their colours in step with the theme.
 * The constructor builds the children once from the options; refreshColors then recolours them on
 * a theme change, a new parent or a show. The background is no child: paintEvent draws it from
 * decoration(), which is worked out afresh for each paint.
 */
#include "widgets/zy_bottom_actions.h"

#include "app/zy_context_extensions.h"
#include "widgets/zy_cupertino_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kGap = 8;

} // namespace

ZyBottomActions::ZyBottomActions(const QString &confirmText, std::function<void()> onConfirm, Options options,
                                 QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(options_.padding);
    row->setSpacing(kGap);

    // A given left widget wins over cancelText; cancel_ and cancelLabel_ then stay null, and
    // refreshColors leaves that widget alone.
    if (options_.left) {
        left_ = options_.left;
        row->addWidget(left_);
    } else if (!options_.cancelText.isEmpty()) {
        cancelLabel_ = new QLabel(options_.cancelText);
        cancelLabel_->setAlignment(Qt::AlignCenter);
        QFont cancelFont = cancelLabel_->font();
        cancelFont.setPixelSize(15);
        cancelLabel_->setFont(cancelFont);
        ZyCupertinoButton::Options look;
        look.padding = QMargins(8, 0, 8, 0);
        look.color = ZyContextExtensions::buttonBackground(this);
        cancel_ = new ZyCupertinoButton(cancelLabel_, options_.onCancel, look);
        cancel_->setFixedHeight(kButtonHeight);
        if (options_.expandCancel)
            cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        left_ = cancel_;
        // With stretch 1 on both buttons they share the width: a bar 400 wide with padding 8 and
        // gap 8 leaves 376, so 188 each. Stretch 0 leaves the spare width to the confirm button.
        row->addWidget(cancel_, options_.expandCancel ? 1 : 0);
    }

    confirmLabel_ = new QLabel(confirmText);
    confirmLabel_->setAlignment(Qt::AlignCenter);
    if (options_.confirmTextStyle)
        confirmLabel_->setFont(options_.confirmTextStyle->font());
    ZyCupertinoButton::Options look;
    // Set though empty: an absent padding would give a filled button its wide default.
    look.padding = QMargins();
    look.color = ZyContextExtensions::tintColor(this);
    confirm_ = new ZyCupertinoButton(confirmLabel_, std::move(onConfirm), look);
    confirm_->setFixedHeight(kButtonHeight);
    confirm_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(confirm_, 1);

    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ZyBottomActions::refreshColors);
    // Must come after both confirm members are assigned, as they have no initial value and
    // refreshColors uses them unchecked.
    refreshColors();
}

BoxDecoration ZyBottomActions::decoration() const
{
    if (options_.decoration)
        return *options_.decoration;
    BoxDecoration plain;
    plain.fill = AppTheme::instance().installed().card;
    plain.radius = 0;
    plain.shadowColor = Qt::transparent;
    return plain;
}

void ZyBottomActions::refreshColors()
{
    const QColor disabled = ZyContextExtensions::placeholderTextColor(this);
    confirm_->setColor(ZyContextExtensions::tintColor(this));
    const QColor confirmText = options_.confirmTextStyle && options_.confirmTextStyle->color.isValid()
        ? options_.confirmTextStyle->color
        : ZyContextExtensions::blackOrWhiteOnTintColor(this);
    ZyTapSurface::setTextColors(confirmLabel_, confirmText, disabled);
    // The button and its label are created together, so one check covers both.
    if (cancel_) {
        cancel_->setColor(ZyContextExtensions::buttonBackground(this));
        ZyTapSurface::setTextColors(cancelLabel_, ZyContextExtensions::color54(this), disabled);
    }
    // The bar's own fill may have changed too, not just the buttons.
    update();
}

bool ZyBottomActions::event(QEvent *event)
{
    // The place decides light or dark.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        refreshColors();
    return QWidget::event(event);
}

void ZyBottomActions::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DecoratedBox::paintDecoration(painter, QRectF(rect()), decoration());
}
