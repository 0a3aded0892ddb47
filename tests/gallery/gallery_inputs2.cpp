// The exchange-rate dialogs, the number stepper and picker, the
// confirmation-code dialog and the decorative shapes, each in its states.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "platform/key_value_store.h"
#include "widgets/clippers.h"
#include "widgets/coupon_card.h"
#include "widgets/dialogs/exchange_rate_dialog.h"
#include "widgets/dialogs/multi_exchangerate_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/draw_rectangle.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_input.h"
#include "widgets/number_picker.h"
#include "widgets/number_wheel.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

// Builds input widgets, dialogs and painted shapes in chosen states and registers them under
// `inputs2` from a namespace-scope initializer. Widget building sits inside the lambdas handed to
// GalleryRegistration, because a QWidget needs a QApplication and such initializers can run before
// main has made one. Dialog samples go through galleryWindowWith: its callback opens a dialog,
// then in some cases reaches into the view on top to set focus or text. Steppers and shapes are
// plain widgets made by the helpers here, with colours taken from the theme. The base-currency
// sample also needs a stored currency list, so it seeds that before opening its dialogs.
CurrencyBean currency(const QString &code, const QString &name, const QString &unit, const QString &emoji)
{
    CurrencyBean made(code);
    made.name = name;
    made.unit = unit;
    made.emoji = emoji;
    return made;
}

// What the currency lookups of the base-currency dialog read: the list of
// the base currency as a fetch leaves it on the device.
void seedCurrencyList()
{
    CurrencyBean list
        = currency(QStringLiteral("CNY"), QStringLiteral("人民币"), QStringLiteral("¥"), QStringLiteral("🇨🇳"));
    // The quoted currencies are nested inside the base one, so the whole list travels as a single
    // JSON value.
    list.rates = {currency(QStringLiteral("USD"), QStringLiteral("美元"), QStringLiteral("$"), QStringLiteral("🇺🇸")),
                  currency(QStringLiteral("JPY"), QStringLiteral("日元"), QStringLiteral("¥"), QStringLiteral("🇯🇵")),
                  currency(QStringLiteral("EUR"), QStringLiteral("欧元"), QStringLiteral("€"), QStringLiteral("🇪🇺")),
                  currency(QStringLiteral("HKD"), QStringLiteral("港币"), QStringLiteral("HK$"), QStringLiteral("🇭🇰"))};
    // The key ends in the code of the base currency built above. Changing one without the other
    // would file the list under the wrong base.
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), list.toJson());
}

// The label comes back without a parent, so the caller has to put it into a layout, which then
// takes it over. Callers that want another alignment set it afterwards.
QLabel *centredLabel(const QString &value, int size, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(value);
    label->setFont(styledFont(label->font(), size, weight));
    label->setAlignment(Qt::AlignCenter);
    // A copy of the label's palette is changed and set back, which leaves the other colour roles
    // as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// One stepper on a card-coloured stand, as the sheets place it.
QWidget *stepper(const QString &value, NumberCustomInput::Options options, bool focused = false)
{
    auto *stand = new QWidget;
    // A plain child QWidget does not paint its palette's Window colour unless this is set, so the
    // card colour below would not show without it.
    stand->setAutoFillBackground(true);
    QPalette palette = stand->palette();
    palette.setColor(QPalette::Window, AppTheme::instance().installed().card);
    stand->setPalette(palette);
    auto *layout = new QVBoxLayout(stand);
    layout->setContentsMargins(12, 12, 12, 12);
    // The value lives with the stand, as a page owns it.
    auto *held = new Observable<QString>(value, stand);
    // The options are this function's own copy, so one set such as `buttons` can feed two
    // steppers, and each still gets an Observable of its own.
    options.value = held;
    // A builder set by the caller wins: the 50-high stepper keeps its `0.00` at size 18, while the
    // others fall back to `0`.
    if (!options.displayBuilder)
        options.displayBuilder = NumberCustomInput::textDisplay(QStringLiteral("0"));
    auto *field = new NumberCustomInput(options);
    // Qt gives keyboard focus to one widget at a time, yet two steppers in the same row are shown
    // focused, so the state comes from the preview call and not from setFocus.
    if (focused)
        field->showFocusForPreview();
    // With an alignment given, the layout keeps the field at its preferred size instead of
    // stretching it across the stand.
    layout->addWidget(field, 0, Qt::AlignCenter);
    return stand;
}

// A dotted upright line, the divider callers give the coupon card.
class DottedDivider : public QWidget
{
public:
    // The width equals the diameter of a dot. The height is left to the layout, and paintEvent
    // fills whatever it gets.
    DottedDivider() { setFixedWidth(2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An outline would add to the 2-pixel dots and push them past the edges of the widget.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::color24(this));
        // Keeps 12 pixels free at the top and starts a dot every 6, leaving gaps of 4. At a height
        // of 80 the dots start at 12, 18 and so on up to 66, ten in all, since 72 is no longer
        // below 68. At a height of 24 or less nothing is drawn.
        for (double y = 12; y < height() - 12; y += 6)
            painter.drawEllipse(QRectF(0, y, 2, 2));
    }
};

// The receipt paper and the wave strip, painted with their outlines.
class ShapeSample : public QWidget
{
public:
    // The kind picks one of two separate branches in paintEvent. The receipt branch returns early,
    // so the header and wave code runs for `wave`.
    enum class Kind { receipt, wave };
    ShapeSample(Kind kind, QSize size)
        : kind_(kind)
    {
        // A bare QWidget has no size hint, so without a fixed size a layout could squeeze the
        // sample to nothing.
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (kind_ == Kind::receipt) {
            // The margin of 8 leaves room for the shadow, which reaches 2 pixels below the paper.
            // A 260 × 150 sample gets a paper of 244 × 134 at (8, 8).
            const QRectF paper = QRectF(rect()).adjusted(8, 8, -8, -8);
            // The clipper is given a size and no position, so its path has to be moved to the
            // paper's corner.
            QPainterPath outline = ReceiptClipper().getClip(paper.size()).translated(paper.topLeft());
            // The shadow is the same outline drawn 2 lower, and it must come first: the paper then
            // covers all but a thin rim of it.
            painter.fillPath(outline.translated(0, 2), ZyContextExtensions::color12(this));
            painter.fillPath(outline, AppTheme::instance().installed().card);
            painter.setPen(ZyContextExtensions::color87(this));
            painter.setFont(styledFont(font(), 15, QFont::DemiBold));
            painter.drawText(paper.adjusted(0, 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("3月15日 账单"));
            painter.setFont(styledFont(font(), 13));
            painter.setPen(ZyContextExtensions::color54(this));
            // Names and amounts share one rectangle and one font and differ in alignment alone,
            // which keeps the three lines level with each other. Changing the font or the top
            // offset for one column would break the rows apart.
            painter.drawText(paper.adjusted(20, 52, -20, 0), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("餐饮\n交通\n购物"));
            painter.drawText(paper.adjusted(20, 52, -20, 0), Qt::AlignRight | Qt::AlignTop,
                             QStringLiteral("-36.50\n-12.00\n-199.00"));
            return;
        }
        // A header picture's colour, ending in the page colour's wave.
        painter.fillRect(rect(), AppTheme::instance().tintColor());
        painter.setPen(QColor(255, 255, 255));
        painter.setFont(styledFont(font(), 16, QFont::DemiBold));
        painter.drawText(QRectF(0, 20, width(), 30), Qt::AlignCenter, QStringLiteral("张三"));
        // The strip is the bottom 30 pixels at full width, from y 80 to 110 in the 240 × 110
        // sample. It is filled last so that it covers the tint.
        const QRectF strip(0, height() - 30, width(), 30);
        painter.fillPath(WaveClipper().getClip(strip.size()).translated(strip.topLeft()),
                         ZyContextExtensions::pageBackgroundColor());
    }

private:
    Kind kind_;
};

// Tab labels with the indicator line under the chosen one.
class TabIndicatorSample : public QWidget
{
public:
    // The height of 40 is shared out by paintEvent: labels are centred in the top 34, and the
    // indicator takes y 36 to 38.
    TabIndicatorSample() { setFixedSize(240, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QStringList tabs {QStringLiteral("支出"), QStringLiteral("收入"), QStringLiteral("转账")};
        const double tab = width() / 3.0;
        painter.setFont(styledFont(font(), 14, QFont::Medium));
        for (int index = 0; index < tabs.size(); ++index) {
            // Tab 1 is the chosen one. The indicator's offset below assumes the same index, so the
            // two have to change together.
            painter.setPen(index == 1 ? AppTheme::googleGreen() : ZyContextExtensions::color54(this));
            painter.drawText(QRectF(index * tab, 0, tab, 34), Qt::AlignCenter, tabs.at(index));
        }
        // DrawRectangle is given a size but no position, so the painter's origin is moved instead.
        // With tabs 80 wide the line starts at 80 + 20 = 100 and, being 80 - 40 = 40 wide, ends at
        // 140, centred under the middle tab (80 to 160).
        painter.translate(tab + 20, 36);
        DrawRectangle(AppTheme::googleGreen()).paint(painter, QSizeF(tab - 40, 2));
    }
};

// The constant exists for the side effects of its initializer, which runs once; its value is not
// read. Each GalleryRegistration inside is a temporary that dies at the end of its statement, so
// the lambdas have to own whatever they capture.
const bool inputs2Registered = [] {
    const CurrencyBean dollar
        = currency(QStringLiteral("USD"), QStringLiteral("美元"), QStringLiteral("$"), QStringLiteral("🇺🇸"));
    const CurrencyBean yuan
        = currency(QStringLiteral("CNY"), QStringLiteral("人民币"), QStringLiteral("¥"), QStringLiteral("🇨🇳"));

    // The copy capture matters: `dollar` and `yuan` are locals of the initializer, and references
    // to them would dangle in any call made after it has returned.
    GalleryRegistration(
        QStringLiteral("inputs2"), QStringLiteral("Exchange-rate dialog (fixed rate, no network)"), [=] {
            return galleryRow(
                {{QStringLiteral("rate given: 7.1, amount 1,280"), galleryWindowWith([=](QWidget *) {
                      leaveOpen(ExchangeRateDialog::show(dollar, yuan, 7.1, QStringLiteral("本位币金额"), 1280));
                  })},
                 {QStringLiteral("rate row with keyboard focus"), galleryWindowWith([=](QWidget *window) {
                      // The same pair the other way round: 0.140845 is 1 / 7.1 rounded to six
                      // decimals.
                      leaveOpen(ExchangeRateDialog::show(yuan, dollar, 0.140845, QStringLiteral("转出金额"), 99.5));
                      // The view can be looked up only after show has put the dialog up. If no
                      // view of this type is on top, the lookup gives null and the focus step is
                      // skipped.
                      if (auto *view = galleryTopDialogView<ExchangeRateDialog>(window))
                          view->rateRow()->showFocusForPreview();
                  })}});
        });

    GalleryRegistration(QStringLiteral("inputs2"), QStringLiteral("Base-currency rates"), [=] {
        // Has to run before the dialogs are built, since they look their currencies up in the
        // stored list.
        seedCurrencyList();
        const CurrencyBean euro
            = currency(QStringLiteral("EUR"), QStringLiteral("欧元"), QStringLiteral("€"), QStringLiteral("🇪🇺"));
        return galleryRow(
            {{QStringLiteral("switching to EUR; XYZ is unknown"), galleryWindowWith([=](QWidget *) {
                  // USD and JPY are among the seeded rates and CNY is the seeded base itself,
                  // while XYZ is in neither, which gives the unknown row.
                  leaveOpen(MultiExchangerateDialog::show({{QStringLiteral("USD"), 0.92},
                                                           {QStringLiteral("CNY"), 7.8125},
                                                           {QStringLiteral("JPY"), 161.2534},
                                                           {QStringLiteral("XYZ"), 3.0}},
                                                          euro));
              })},
             {QStringLiteral("a rate of 0: confirm waits for a typed one"), galleryWindowWith([=](QWidget *) {
                  // The zero rate is paired with a usable one, so a single dialog shows both kinds
                  // of row.
                  leaveOpen(MultiExchangerateDialog::show(
                      {{QStringLiteral("USD"), 0.0}, {QStringLiteral("HKD"), 8.4521}}, euro));
              })}});
    });

    GalleryRegistration(QStringLiteral("inputs2"), QStringLiteral("Number stepper"), [] {
        NumberCustomInput::Options plain;
        NumberCustomInput::Options buttons;
        buttons.withButtons = true;
        buttons.lowerBound = 0;
        // Copied once `buttons` is filled in, so it inherits the buttons and then narrows the
        // range to 1 to 12. Copying earlier would lose them. The values `1` and `12` in the row
        // below sit exactly on the two ends.
        NumberCustomInput::Options periods = buttons;
        periods.lowerBound = 1;
        periods.upperBound = 12;
        NumberCustomInput::Options tall;
        tall.height = 50;
        tall.displayBuilder = NumberCustomInput::textDisplay(QStringLiteral("0.00"), 18);
        return galleryRow({
            {QStringLiteral("empty, placeholder"), stepper(QString(), plain)},
            {QStringLiteral("focused, caret"), stepper(QStringLiteral("12.5"), plain, true)},
            {QStringLiteral("with buttons"), stepper(QStringLiteral("3"), buttons)},
            {QStringLiteral("at the lower bound 1"), stepper(QStringLiteral("1"), periods)},
            {QStringLiteral("at the upper bound 12"), stepper(QStringLiteral("12"), periods)},
            {QStringLiteral("focused with buttons"), stepper(QStringLiteral("2"), buttons, true)},
            {QStringLiteral("50 high"), stepper(QStringLiteral("1280.5"), tall)},
        });
    });

    GalleryRegistration(QStringLiteral("inputs2"), QStringLiteral("Number picker (每月开始日, 400 × 400)"), [] {
        // Returns a callback for galleryWindowWith. The day and the focus flag are captured by
        // copy, because the callback runs after this outer call has returned.
        const auto open = [](int day, bool focused) {
            return [day, focused](QWidget *window) {
                ZyDialogOptions options;
                options.title = QStringLiteral("每月开始日");
                // With all four limits equal the dialog cannot grow or shrink with its content.
                options.constraints = SizeLimits {400, 400, 400, 400};
                auto *picker
                    = NumberPickerDialog::integer(day, [](int value) { return QStringLiteral("%1日").arg(value); });
                // The picker is made here and handed to showZyDialog, so its wheel can be reached
                // directly. The dialogs built inside their own show have to be looked up
                // afterwards.
                if (focused)
                    picker->wheel()->showFocusForPreview();
                leaveOpen(showZyDialog(window, picker, options));
            };
        };
        return galleryRow({{QStringLiteral("opened on 28"), galleryWindowWith(open(28, false))},
                           {QStringLiteral("on 10, keyboard focus"), galleryWindowWith(open(10, true))}});
    });

    GalleryRegistration(QStringLiteral("inputs2"), QStringLiteral("Confirmation-code dialog"), [] {
        const auto open = [](const QString &typed) {
            return [typed](QWidget *window) {
                // A fixed code of 42, shown as 0042, lets the typed digits below be right or wrong
                // on purpose.
                PinCodeConfirmDialog::setCodeSource([] { return 42; });
                leaveOpen(PinCodeConfirmDialog::show(
                    QStringLiteral("删除"),
                    QStringLiteral("确定删除【日常账本】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"),
                    QStringLiteral("此操作不可逆!")));
                // The source is set through a static call and would otherwise stay in force for
                // later dialogs. Clearing it here relies on show having drawn its code already.
                PinCodeConfirmDialog::setCodeSource({});
                if (auto *view = galleryTopDialogView<PinCodeConfirmDialog>(window)) {
                    view->field()->showFocusForPreview();
                    // `00` is a correct beginning of 0042, so there is nothing to reject yet.
                    // `0041` is complete and differs in its last digit, which brings up the error.
                    view->field()->setText(typed);
                }
            };
        };
        return galleryRow(
            {{QStringLiteral("code 0042, two digits typed"), galleryWindowWith(open(QStringLiteral("00")))},
             {QStringLiteral("a wrong code: red cells and the error"),
              galleryWindowWith(open(QStringLiteral("0041")))}});
    });

    GalleryRegistration(QStringLiteral("inputs2"), QStringLiteral("Decorative shapes"), [] {
        const QColor onCard = ZyContextExtensions::color87(nullptr);
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        // Equal stretches above and below keep the labels in the vertical middle of whatever
        // height the card gives this half.
        leftColumn->addStretch();
        leftColumn->addWidget(centredLabel(QStringLiteral("¥20"), 22, AppTheme::googleRed(), QFont::DemiBold));
        leftColumn->addWidget(centredLabel(QStringLiteral("满100可用"), 11, ZyContextExtensions::color54(nullptr)));
        leftColumn->addStretch();
        auto *right = new QWidget;
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(14, 0, 14, 0);
        rightColumn->addStretch();
        QLabel *title = centredLabel(QStringLiteral("超市满减券"), 15, onCard, QFont::Medium);
        // Undoes the centring of the helper, so that the title and the date below share the left
        // margin of 14.
        title->setAlignment(Qt::AlignLeft);
        rightColumn->addWidget(title);
        QLabel *until = centredLabel(QStringLiteral("2024-12-31 到期"), 11, ZyContextExtensions::color54(nullptr));
        until->setAlignment(Qt::AlignLeft);
        rightColumn->addWidget(until);
        rightColumn->addStretch();
        // A QWidget has one parent, so the two cards cannot share halves or a divider; each gets a
        // set of its own.
        auto *coupon = new CouponCard(left, right, new DottedDivider, AppTheme::instance().installed().card);
        coupon->setFixedWidth(300);
        // The same card in a right-to-left window.
        auto *leftRtl = centredLabel(QStringLiteral("¥5"), 22, AppTheme::googleRed(), QFont::DemiBold);
        auto *rightRtl = centredLabel(QStringLiteral("قسيمة"), 15, onCard, QFont::Medium);
        auto *mirrored = new CouponCard(leftRtl, rightRtl, new DottedDivider, AppTheme::instance().installed().card);
        // Set on this card alone, so the other one in the column keeps its direction. Qt passes it
        // on to children that have none of their own.
        mirrored->setLayoutDirection(Qt::RightToLeft);
        mirrored->setFixedWidth(300);
        auto *coupons = new QWidget;
        auto *couponColumn = new QVBoxLayout(coupons);
        couponColumn->setContentsMargins(0, 0, 0, 0);
        couponColumn->setSpacing(10);
        couponColumn->addWidget(coupon);
        couponColumn->addWidget(mirrored);
        return galleryRow({
            {QStringLiteral("receipt"), new ShapeSample(ShapeSample::Kind::receipt, QSize(260, 150))},
            {QStringLiteral("wave strip under a header"), new ShapeSample(ShapeSample::Kind::wave, QSize(240, 110))},
            {QStringLiteral("coupon card, left-to-right and right-to-left"), coupons},
            {QStringLiteral("tab indicator"), new TabIndicatorSample},
        });
    });
    return true;
}();

} // namespace
