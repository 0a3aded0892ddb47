// The input controls: text fields in both looks, sliding controls,
// checkboxes and switches, each in its states.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/checkbox/zy_checkbox_v2.h"
#include "widgets/decorated_box.h"
#include "widgets/text_controller.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_field.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds the gallery entries of the inputs group, each a lambda that places controls in labelled
// cells of galleryRow and, where one row is not enough, stacks rows in a column. Small helpers
// prepare the controls: field and rowField make text fields of this common width, segments and
// roundBox fill in constructor arguments. States that would need a real pointer or keyboard are
// set by the controls' own preview methods or, for ZyCheckboxV2, by the enter event that hover
// sends. The callbacks do nothing, as no page listens to the values.
constexpr int kFieldWidth = 220;

// An icon in the secondary text colour, as pages put before or after a text.
class SecondaryIcon : public QWidget
{
public:
    SecondaryIcon(AppIcon icon, int size)
        : icon_(icon)
        , size_(size)
    {
        // Leaves 8 px more than the icon in each direction, so a 20 px icon takes a 28×28 slot.
        setFixedSize(size + 8, size + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AppIcons::paint(painter, QRectF(rect()), icon_, ZyContextExtensions::color54(this), size_);
    }

private:
    AppIcon icon_;
    int size_;
};

QLabel *unitLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Changes a copy of the font, which has no effect until setFont hands it back; the palette
    // below works the same way.
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    QPalette palette = label->palette();
    // The colour is fixed when the label is built, so a later theme change does not reach it,
    // unlike SecondaryIcon, which asks for its colour on each paint.
    palette.setColor(QPalette::WindowText, ZyContextExtensions::color54(nullptr));
    label->setPalette(palette);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// Fields hold their text in a controller their page owns; the gallery's
// controllers live as long as the field they feed.
ZyTextField *field(const QString &text, const QString &hint)
{
    auto *controller = new TextController(text);
    auto *input = new ZyTextField(controller);
    // Possible only now, because the field's constructor needs the controller first. As a child
    // the controller is deleted after the field's own destructor body has run, so the field can
    // still use it there.
    controller->setParent(input);
    input->setHint(hint);
    input->setFixedWidth(kFieldWidth);
    return input;
}

ZyTextField *rowField(const QString &text, const QString &hint)
{
    ZyTextField *input = field(text, hint);
    // A starting value for the capsule look; callers with other needs call setPadding again, which
    // replaces these margins.
    input->setPadding(QMargins(14, 0, 4, 0));
    return input;
}

// Round checkboxes sit in list rows on cards; their unticked disc is drawn
// for that ground.
QWidget *onRowCard(QWidget *content)
{
    return new DecoratedBox(
        content,
        [](const QWidget *) {
            // The builder reads the card colour from the installed theme whenever it is called
            // instead of capturing it once. The transparent shadow leaves just the fill.
            BoxDecoration card;
            card.fill = AppTheme::instance().installed().card;
            card.shadowColor = Qt::transparent;
            return card;
        },
        {}, QMargins(8, 4, 16, 4));
}

// Puts a widget into its hovered state without a pointer. No leave event follows, so the state
// remains for the picture.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack;
    // postEvent would need one on the heap.
    QCoreApplication::sendEvent(widget, &enter);
}

const GalleryRegistration
    rowLook(QStringLiteral("inputs"), QStringLiteral("Text field, row look (44 high capsule)"), [] {
        ZyTextField *empty = rowField({}, QStringLiteral("Search bills"));

        ZyTextField *focused = rowField(QStringLiteral("Coffee with Anna"), QStringLiteral("Note"));
        focused->showFocusedForPreview();

        ZyTextField *affixed = rowField(QStringLiteral("128.50"), QStringLiteral("Amount"));
        // Replaces the 14 and 4 px of rowField with equal sides, since here the prefix and the
        // suffix stand at the ends and not the text.
        affixed->setPadding(QMargins(6, 0, 6, 0));
        affixed->setPrefix(new SecondaryIcon(AppIcon::search, 20));
        affixed->setSuffix(unitLabel(QStringLiteral("CNY")));
        affixed->setTextAlign(Qt::AlignRight);
        affixed->setKeyboardType(ZyTextField::KeyboardType::decimal);

        ZyTextField *disabled = rowField(QStringLiteral("Read only"), QStringLiteral("Hint"));
        disabled->setEnabled(false);

        auto *column = new QWidget;
        // Passing column installs the layout on it, and addWidget makes each row its child, so
        // deleting the column frees the rows and their fields.
        auto *layout = new QVBoxLayout(column);
        // Without this the style's default margins would indent the rows inside the entry.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(galleryRow(
            {{QStringLiteral("empty, hint"), empty}, {QStringLiteral("focused, text: clear button"), focused}}));
        layout->addWidget(
            galleryRow({{QStringLiteral("prefix and suffix"), affixed}, {QStringLiteral("disabled"), disabled}}));
        return column;
    });

const GalleryRegistration
    otherLooks(QStringLiteral("inputs"), QStringLiteral("Text field, multi-line and outlined"), [] {
        // The text is longer than the field is wide, so it has to wrap to be seen whole; the limit
        // of three lines set below caps the height.
        ZyTextField *multi
            = rowField(QStringLiteral("Dinner with the team after the quarterly review, split four ways"),
                       QStringLiteral("Remark"));
        multi->setMaxLines(3);
        multi->setBorderRadius(CornerRadii::all(8));
        multi->setPadding(QMargins(12, 10, 12, 10));

        ZyTextField *multiEmpty = rowField({}, QStringLiteral("Remark (up to 3 lines)"));
        multiEmpty->setMaxLines(3);
        // With no text to give it height, the field takes its size from this minimum of two lines.
        multiEmpty->setMinLines(2);
        multiEmpty->setBorderRadius(CornerRadii::all(8));
        multiEmpty->setPadding(QMargins(12, 10, 12, 10));

        // Made with field and not rowField, so it keeps the padding ZyTextField itself starts
        // with.
        ZyTextField *outlined = field({}, QStringLiteral("Shop name"));
        outlined->setDecorationMode(true);
        outlined->setBorderRadius(CornerRadii::all(8));
        outlined->setPrefix(new SecondaryIcon(AppIcon::shoppingCart, 20));

        ZyTextField *outlinedFocused = field(QStringLiteral("Fresh Market"), QStringLiteral("Shop name"));
        outlinedFocused->setDecorationMode(true);
        outlinedFocused->setBorderRadius(CornerRadii::all(8));
        outlinedFocused->setPrefix(new SecondaryIcon(AppIcon::shoppingCart, 20));
        outlinedFocused->showFocusedForPreview();

        ZyTextField *square = field(QStringLiteral("Directional corners"), QStringLiteral("Hint"));
        square->setDecorationMode(true);
        // All four radii are 12, yet the label announces square corners: the cell shows how the
        // outlined look treats radii given in the directional type. The fill is picked for the
        // dark or light theme once, when the entry is built.
        square->setDecoration(ZyTextFieldDecoration {AppTheme::instance().installed().dark ? QColor(40, 40, 44)
                                                                                           : QColor(0xE8, 0xF0, 0xFE),
                                                     DirectionalCornerRadii {12, 12, 12, 12}});

        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(galleryRow({{QStringLiteral("multi-line, radius 8"), multi},
                                      {QStringLiteral("multi-line empty, 2 lines min"), multiEmpty}}));
        layout->addWidget(galleryRow({{QStringLiteral("outlined, prefix slot"), outlined},
                                      {QStringLiteral("outlined, focused"), outlinedFocused}}));
        layout->addWidget(galleryRow({{QStringLiteral("outlined, directional corners: square"), square}}));
        return column;
    });

// Gives each segment its position in the list as its value, so the selected value passed to a
// control is an index into labels. An empty label becomes nullopt, a segment without text: the
// third string of the shrunk control ends up as {2, nullopt}. The label is wrapped in an optional
// because nullopt and a QString have no common type for the conditional.
QList<ZySlidingControl::Segment> segments(const QStringList &labels)
{
    QList<ZySlidingControl::Segment> items;
    for (int index = 0; index < labels.size(); ++index)
        items.append({index, labels.at(index).isEmpty() ? std::nullopt : std::optional<QString>(labels.at(index))});
    return items;
}

const GalleryRegistration sliding(QStringLiteral("inputs"), QStringLiteral("Sliding control"), [] {
    const auto noop = [](const QVariant &) {};
    ZySlidingControl::Options wide;
    wide.fixedWidth = 72;
    auto *two = new ZySlidingControl(0, noop, segments({QStringLiteral("Expense"), QStringLiteral("Income")}), wide);
    // The selected value 1 is Month, and the hover set below on 2 falls on Year, the last segment.
    auto *three = new ZySlidingControl(
        1, noop, segments({QStringLiteral("Day"), QStringLiteral("Month"), QStringLiteral("Year")}));
    three->showHoverForPreview(2);
    ZySlidingControl::Options miniOptions;
    // Width 44 and height 28 are the numbers in the cell's label and have to change with it.
    miniOptions.fixedWidth = 44;
    miniOptions.height = 28;
    miniOptions.mini = true;
    auto *mini = new ZySlidingControl(
        3, noop, segments({QStringLiteral("W"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("Y")}),
        miniOptions);
    // No fixed width is set here, and the long second label next to short ones is what calls for
    // shrinking.
    auto *shrunk = new ZySlidingControl(
        0, noop, segments({QStringLiteral("Transfers"), QStringLiteral("Refunds and returns"), QString()}));
    auto *focused = new ZySlidingControl(0, noop, segments({QStringLiteral("List"), QStringLiteral("Grid")}));
    focused->showFocusForPreview();
    return galleryRow({{QStringLiteral("2 segments"), two},
                       {QStringLiteral("3, hover on last"), three},
                       {QStringLiteral("mini 44x28"), mini},
                       {QStringLiteral("shrunk label, no label"), shrunk},
                       {QStringLiteral("keyboard focus"), focused}});
});

ZyCheckbox *roundBox(bool value, bool withCallback)
{
    // The lambda is wrapped in std::function so that both branches of the conditional convert to
    // one type. Without a callback the box gets an empty function.
    auto *box = new ZyCheckbox(value, withCallback ? std::function<void(bool)>([](bool) {}) : nullptr);
    box->setBoxSize(18);
    box->setMargin(QMargins(8, 8, 8, 8));
    return box;
}

const GalleryRegistration checkboxes(QStringLiteral("inputs"), QStringLiteral("Checkboxes"), [] {
    ZyCheckbox *hovered = roundBox(false, true);
    hovered->showHoverForPreview();
    ZyCheckbox *focused = roundBox(true, true);
    focused->showFocusForPreview();
    // Built directly, because roundBox sets the size to 18.
    auto *small = new ZyCheckbox(true, [](bool) {});
    small->setBoxSize(16);
    small->setMargin(QMargins(8, 8, 8, 8));

    auto *v2On = new ZyCheckboxV2(QStringLiteral("Include transfers"), true);
    auto *v2Off = new ZyCheckboxV2(QStringLiteral("Include refunds"), false);
    auto *v2Over = new ZyCheckboxV2(QStringLiteral("Under the pointer"), false);
    // Sent before the box is placed in a row, so the state must survive being given a new parent.
    hover(v2Over);
    auto *v2OverOn = new ZyCheckboxV2(QStringLiteral("Checked, pointer"), true);
    hover(v2OverOn);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Only the round boxes go onto the card; the V2 boxes below stand directly on the page.
    layout->addWidget(onRowCard(galleryRow({{QStringLiteral("checked 18"), roundBox(true, true)},
                                            {QStringLiteral("unchecked"), roundBox(false, true)},
                                            {QStringLiteral("hover"), hovered},
                                            {QStringLiteral("focus"), focused},
                                            {QStringLiteral("checked 16"), small},
                                            {QStringLiteral("no callback"), roundBox(true, false)}})));
    layout->addWidget(galleryRow({{QStringLiteral("V2 checked"), v2On},
                                  {QStringLiteral("V2 unchecked"), v2Off},
                                  {QStringLiteral("V2 hover"), v2Over},
                                  {QStringLiteral("V2 checked, hover"), v2OverOn}}));
    return column;
});

const GalleryRegistration switches(QStringLiteral("inputs"), QStringLiteral("Switches"), [] {
    const QColor tint = AppTheme::instance().tintColor();
    const auto track = ZyContextExtensions::switchTrackColor(nullptr);
    // The live switches get this empty callback. The two disabled cells pass nullptr instead, and
    // that missing callback is all that sets them apart from the on and off cells.
    const auto noop = [](bool) {};
    auto *focused = new ZyCupertinoSwitch(tint, noop, track, true);
    focused->showFocusForPreview();
    return galleryRow({{QStringLiteral("on"), new ZyCupertinoSwitch(tint, noop, track, true)},
                       {QStringLiteral("off"), new ZyCupertinoSwitch(tint, noop, track, false)},
                       {QStringLiteral("focus"), focused},
                       {QStringLiteral("disabled on"), new ZyCupertinoSwitch(tint, nullptr, track, true)},
                       {QStringLiteral("disabled off"), new ZyCupertinoSwitch(tint, nullptr, track, false)}});
});

} // namespace
