/*
 * Shows the header card of the deposit pages and keeps its figures current. The constructor builds
 * the lasting widgets and subscribes to the controller's values; each change runs refresh(), which
 * recolours the texts, swaps the total with its mask, updates the picture and recreates the bottom
 * row. In completed mode refresh() also attaches anew to the shared revenue query, whose results
 * then rebuild the bottom row alone. The default background is painted by the card itself, beneath
 * its child widgets.
 */
#include "features/functions/deposit/deposit_header_card.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/kv_manager.h"
#include "features/functions/deposit/deposit_figures.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "widgets/masked_amount.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_styles.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>

DepositHeaderCard::DepositHeaderCard(FixedDepositManagerController *controller, bool completed, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , completed_(completed)
{
    setObjectName(completed ? QStringLiteral("completedDepositHeader") : QStringLiteral("depositHeader"));
    // The picture is in no layout: resizeEvent() stretches it over the card. It ignores the mouse,
    // so it takes no clicks meant for the card.
    background_ = new ZyImage(ZyImageOptions {.borderRadius = CornerRadii::all(8)}, this);
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    background_->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *toggleBox = new QWidget;
    auto *toggleColumn = new QVBoxLayout(toggleBox);
    toggleColumn->setContentsMargins(0, 0, 0, 0);
    toggleColumn->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    totalTitle_ = PageKit::text(translate(QStringLiteral("总金额")), PageKit::TextLook {.size = 12, .weight = 600});
    titleRow->addWidget(totalTitle_);
    eyeSlot_ = new QWidget;
    eyeSlot_->setFixedSize(12, 12);
    titleRow->addWidget(eyeSlot_);
    titleRow->addStretch(1);
    toggleColumn->addLayout(titleRow);
    const TextStyleData style = DepositFigures::numberStyle(20, 700, QColor());
    total_ = new NumberAnimation(std::chrono::milliseconds(500), style, 0.0);
    total_->setObjectName(QStringLiteral("depositHeaderTotal"));
    totalMask_ = buildMaskedText(style);
    totalMask_->setObjectName(QStringLiteral("depositHeaderMask"));
    // The total and its mask take turns in one place, so the animated number is fixed to the line
    // height worked out from the mask's font.
    const int strut = buildStrutStyle(style).lineHeight(totalMask_->font());
    total_->setFixedHeight(strut);
    toggleColumn->addWidget(total_);
    toggleColumn->addWidget(totalMask_);
    // The tap only flips the shared flag. The showAmount listener below then redraws this card,
    // and others listening to the flag follow as well.
    toggle_ = new ZyGestureDetector(toggleBox, [this] {
        if (controller_)
            controller_->showAmount.set(!controller_->showAmount.get());
    });
    toggle_->setObjectName(QStringLiteral("depositHeaderToggle"));
    toggle_->setAccessibleName(translate(QStringLiteral("总金额")));
    column->addWidget(toggle_, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    auto *bottomRow = new QHBoxLayout;
    bottom_ = new QWidget;
    bottomRow->addWidget(bottom_, 1, Qt::AlignBottom);
    count_ = PageKit::text(QString(), PageKit::TextLook {.size = 10, .weight = 600});
    count_->setObjectName(QStringLiteral("depositHeaderCount"));
    bottomRow->addWidget(count_, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addLayout(bottomRow);
    // Constructing the layout with bottom_ as parent installs it there. rebuildBottom() casts it
    // back to QHBoxLayout, so the type must stay the same.
    new QHBoxLayout(bottom_);
    bottom_->layout()->setContentsMargins(0, 0, 0, 0);
    bottom_->layout()->setSpacing(4);

    setFixedHeight(FixedDepositManagerController::headerHeight());
    // Without a controller nothing is subscribed and refresh() returns at once, leaving the
    // widgets as built.
    if (controller_) {
        controller_->deposits.listen(this, [this](const auto &) { refresh(); });
        controller_->showAmount.listen(this, [this](bool) { refresh(); });
        controller_->bgImage.listen(this, [this](const auto &) { refresh(); });
        controller_->bgColor.listen(this, [this](const auto &) { refresh(); });
        controller_->sortType.listen(this, [this](SortType) { refresh(); });
    }
    // Must come last: refresh() touches the widgets above, including the layout of bottom_.
    refresh();
}

DepositHeaderCard::~DepositHeaderCard() = default;

bool DepositHeaderCard::isDrawableBackground(const std::optional<QString> &image)
{
    return image && (image->startsWith(QLatin1String("https://")) || image->startsWith(QLatin1String("file:")));
}

// The stored number is 64 bits wide and its low 32 bits are read as ARGB: 4278190080 is
// 0xFF000000, opaque black. Without a stored colour, completed mode uses white and the list a
// black or white that suits the tint.
QColor DepositHeaderCard::textColor() const
{
    // Read on every build: the colour picker writes it behind the page.
    if (const std::optional<qint64> stored
        = KVManager::instance().read<qint64>(QString::fromLatin1(FixedDepositManagerController::kBgColorKey)))
        return QColor::fromRgba(QRgb(quint32(*stored)));
    return completed_ ? QColor(Qt::white) : ZyContextExtensions::blackOrWhiteOnTintColor(this);
}

void DepositHeaderCard::refresh()
{
    // The guarded pointer turns null when the controller is destroyed; the card then keeps what it
    // last showed.
    if (!controller_)
        return;
    setFixedHeight(FixedDepositManagerController::headerHeight());
    const QColor color = textColor();
    const bool shown = controller_->showAmount.get();
    QPalette palette = totalTitle_->palette();
    palette.setColor(QPalette::WindowText, ColorExt::withSafeOpacity(color, 0.6));
    totalTitle_->setPalette(palette);
    // The icon is replaced rather than recoloured. On the first run none is found, and deleting
    // null does nothing.
    delete eyeSlot_->findChild<ZyIconView *>();
    auto *eye = new ZyIconView(shown ? AppIcon::visibility : AppIcon::visibilityOff, 12,
                               ColorExt::withSafeOpacity(color, 0.7), eyeSlot_);
    eye->setGeometry(0, 0, 12, 12);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    eye->show();
    const TextStyleData style = DepositFigures::numberStyle(20, 700, color);
    total_->setStyle(style);
    totalMask_->setStyle(style);
    // Set even while hidden, so revealing the amount shows the current total.
    total_->setValue(completed_ ? controller_->completedTotalPrincipal() : controller_->totalPrincipal());
    total_->setVisible(shown);
    totalMask_->setVisible(!shown);

    const std::optional<QString> image = controller_->bgImage.get();
    const bool picture = isDrawableBackground(image);
    if (picture) {
        // Starts from the present options so that only the picture and the corner radius change.
        ZyImageOptions options = background_->options();
        options.image = image;
        options.borderRadius = CornerRadii::all(8);
        background_->setOptions(options);
    }
    background_->setVisible(picture);
    background_->lower();
    if (!completed_) {
        const int active = int(controller_->activeDeposits().size());
        // With no active deposits the label is emptied instead of reading zero.
        count_->setText(active > 0 ? translateArgs(QStringLiteral("共 %s 笔"), {QString::number(active)}) : QString());
    } else {
        count_->clear();
        // Runs before rebuildBottom() below, so an already known revenue is in the row straight
        // away.
        followRevenue();
    }
    palette = count_->palette();
    palette.setColor(QPalette::WindowText, ColorExt::withSafeOpacity(color, 0.6));
    count_->setPalette(palette);
    rebuildBottom();
    update();
}

// The old listener is cancelled first; otherwise each refresh() would add another one and every
// result would rebuild the row several times. If the query is already gone, its guarded pointer is
// null and there is nothing to cancel.
void DepositHeaderCard::followRevenue()
{
    // The tiles' shared query by rbid, summed: the bills are read once per
    // change for the tiles and the header together.
    if (revenueQuery_ && revenueListener_)
        revenueQuery_->cancel(revenueListener_);
    WatchedQuery<QHash<qint64, double>> &query = controller_->revenueByDeposit();
    revenueQuery_ = &query;
    const auto total = [](const QHash<qint64, double> &all) {
        double sum = 0.0;
        for (const double value : all)
            sum += value;
        return sum;
    };
    // Fills in the last known result without waiting for the listener. If there is none, the
    // earlier sum stays.
    if (const auto &known = controller_->lastRevenues())
        revenue_ = total(*known);
    revenueListener_ = query.listen(this, [this, total](const QHash<qint64, double> &all) {
        revenue_ = total(all);
        rebuildBottom();
    });
}

// Empties the row and fills it again from the current state. It is called by refresh() and by the
// revenue listener, so it reads the colour and visibility itself.
void DepositHeaderCard::rebuildBottom()
{
    if (!controller_)
        return;
    auto *row = static_cast<QHBoxLayout *>(bottom_->layout());
    PageKit::clearLayout(row);
    const QColor color = textColor();
    const QColor faint = ColorExt::withSafeOpacity(color, 0.6);
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = pc ? pc->fontScale : 1.0;
    // Text sizes follow the user's font scale, rounded and at least 1: at 1.25, 12 becomes 15 and
    // 14 becomes 18 (from 17.5).
    const auto scaled = [scale](int size) { return std::max(1, int(std::lround(size * scale))); };
    const bool shown = controller_->showAmount.get();
    // Adds one label with its value. A value that is not maskable, such as a count, stays readable
    // while amounts are hidden.
    const auto part = [&](const QString &label, const QString &value, bool maskable, const QString &name) {
        row->addWidget(
            PageKit::text(label, PageKit::TextLook {.size = double(scaled(12)), .weight = 600, .color = faint}));
        auto *amount = new MaskedAmountLabel(DepositFigures::numberStyle(scaled(14), 700, color));
        amount->setObjectName(name);
        amount->setAmount(value, shown || !maskable);
        row->addWidget(amount);
        row->addSpacing(16);
    };
    if (completed_) {
        // Sums of doubles rarely end at exactly zero: 0.1 + 0.2 - 0.3 leaves about 5.6e-17.
        // Anything below the threshold counts as nothing to show, while a loss passes through
        // abs().
        if (std::abs(revenue_) >= 1e-10)
            part(translate(QStringLiteral("累计收益")), NumExtension::numCurrencyWithCode(revenue_), true,
                 QStringLiteral("depositHeaderRevenue"));
    } else {
        const double interest = controller_->totalExpectedInterest();
        if (std::abs(interest) >= 1e-10)
            part(translate(QStringLiteral("预期收益")), NumExtension::numCurrencyWithCode(interest), true,
                 QStringLiteral("depositHeaderInterest"));
        const int upcoming = controller_->upcomingCount();
        if (upcoming > 0)
            part(translate(QStringLiteral("即将到期")), QString::number(upcoming), false,
                 QStringLiteral("depositHeaderUpcoming"));
    }
    // Takes up the free width, keeping the parts at the left.
    row->addStretch(1);
}

QString DepositHeaderCard::bottomText() const
{
    QStringList texts;
    for (const QLabel *label : bottom_->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u' ');
}

QString DepositHeaderCard::countText() const
{
    return count_->text();
}

void DepositHeaderCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

void DepositHeaderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // Same 8 pixel radius as the picture, so the corners match whichever background shows.
    painter.setClipPath(clip);
    if (controller_ && isDrawableBackground(controller_->bgImage.get())) {
        // Under the picture, and alone while it fails to load.
        painter.fillRect(rect(), ColorExt::withSafeOpacity(QColor(Qt::gray), 0.3));
        return;
    }
    DepositPages::paintDefaultBackground(painter, QRectF(rect()), ZyContextExtensions::foregroundColor(this));
}

// Sets no clip of its own although the circles reach past `rect`; the header clips to its rounded
// shape beforehand. The painter's pen and brush are left changed.
void DepositPages::paintDefaultBackground(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.fillRect(rect, fill);
    const double w = rect.width();
    const double h = rect.height();
    // Each circle hangs over an edge by a fixed amount, whatever the card's size. For a width of
    // 400 the first spans x 310 to 430, 30 past the right edge, and starts 30 above the top.
    const QRectF circles[] = {
        {w + 30 - 120, -30, 120, 120},
        {-40, -80, 180, 180},
        {w + 40 - 160, h + 60 - 160, 160, 160},
        {-20, h + 20 - 80, 80, 80},
    };
    for (const QRectF &circle : circles) {
        QRadialGradient gradient(circle.center(), circle.width() / 2);
        // White fading from about 18% opacity in the centre to 5% at the rim.
        gradient.setColorAt(0, QColor(255, 255, 255, 46));
        gradient.setColorAt(1, QColor(255, 255, 255, 13));
        painter.setBrush(gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.drawEllipse(circle.translated(rect.topLeft()));
    }
}
