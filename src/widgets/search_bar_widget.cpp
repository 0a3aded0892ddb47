#include "widgets/search_bar_widget.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/box_shadow.h"
#include "widgets/corner_radii.h"
#include "widgets/field_clear_button.h"
#include "widgets/focus_node.h"
#include "widgets/text_controller.h"
#include "widgets/text_styles.h"
#include "widgets/zy_text_button.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kRadius = 20;
constexpr double kPictureLeft = 10;
constexpr double kPictureSize = 14;
// The text starts this far after the picture.
constexpr double kTextLeft = 8;
// QLineEdit keeps this much space before its text.
constexpr int kEditorInnerMargin = 2;
constexpr int kClearWidth = 30;
constexpr int kClearHeight = 25;
constexpr int kClearRight = 10;
constexpr double kClearIconSize = 16;
constexpr int kPlaceholderSize = 11;

const QString kSearchPicture = QStringLiteral("assets/images/search-off.png");
const QColor kBorder = QColor::fromRgba(0xFFE1E1E3);
const QColor kLightText = QColor::fromRgba(0xFF2E2E2E);
const QColor kPlaceholder = QColor::fromRgba(0xFFA9A9A9);
const QColor kDarkPicture = QColor::fromRgba(0xFFC4C4C4);

const BoxShadow kDropShadow {QColor::fromRgba(0x0F010615), QPointF(0, 1), 1};
const BoxShadow kLightEdge {QColor(Qt::white), QPointF(0, 1), 0};

QMargins shadowRoom()
{
    const QMargins drop = BoxShadows::room(kDropShadow);
    const QMargins edge = BoxShadows::room(kLightEdge);
    return QMargins(std::max(drop.left(), edge.left()), std::max(drop.top(), edge.top()),
                    std::max(drop.right(), edge.right()), std::max(drop.bottom(), edge.bottom()));
}

// The editor of the field: the placeholder drawn smaller than the text,
// and Enter and Escape left to the field.
class SearchLineEdit : public QLineEdit
{
public:
    explicit SearchLineEdit(QWidget *parent)
        : QLineEdit(parent)
    {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    QString placeholder;
    bool previewFocused = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        const bool showsPlaceholder = text().isEmpty() && !placeholder.isEmpty();
        const bool previewCaret = previewFocused && !hasFocus();
        if (!showsPlaceholder && !previewCaret)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(contentsRect()).adjusted(kEditorInnerMargin, 0, -kEditorInnerMargin, 0);
        if (showsPlaceholder) {
            QFont small = font();
            small.setPixelSize(kPlaceholderSize);
            painter.setFont(small);
            painter.setPen(kPlaceholder);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(small).elidedText(placeholder, Qt::ElideRight, area.width()));
        }
        if (previewCaret) {
            const QRect caret = cursorRect();
            painter.fillRect(QRectF(caret.center().x(), caret.top() + 1, 1, caret.height() - 2),
                             palette().color(QPalette::Text));
        }
    }
};

} // namespace

SearchBarWidget::SearchBarWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , controller_(options_.controller)
{
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!controller_)
        controller_ = new TextController(QString(), this);
    // Only an owner's controller that already holds text lets the clear
    // button show before the first edit.
    showClose_ = controllerHoldsText();

    auto *editor = new SearchLineEdit(this);
    editor->placeholder = options_.placeholder;
    editor_ = editor;
    editor_->setText(controller_->text());
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, &SearchBarWidget::edited);
    connect(controller_, &ObservableBase::changed, this, &SearchBarWidget::syncFromController);
    if (options_.focusNode)
        options_.focusNode->attach(editor_);
    setFocusProxy(editor_);

    FieldClearButton::Look clearLook;
    clearLook.icon = AppIcon::close;
    clearLook.iconSize = kClearIconSize;
    clearLook.color = [](const QWidget *place, bool lit) {
        return lit ? ZyContextExtensions::color87(place) : ZyContextExtensions::color54(place);
    };
    // The focus stays in the editor: Escape clears from the keyboard.
    clearButton_ = new FieldClearButton([this] { pressClear(); }, QSize(kClearWidth, kClearHeight), clearLook, this);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        applyLook();
        update();
    });
    applyLook();
    updateClearButton();
    setMaximumSize(sizeHint());
}

SearchBarWidget::~SearchBarWidget()
{
    if (options_.focusNode)
        options_.focusNode->detach(editor_);
}

QWidget *SearchBarWidget::clearButton() const
{
    return clearButton_;
}

QString SearchBarWidget::text() const
{
    return editor_->text();
}

bool SearchBarWidget::controllerHoldsText() const
{
    return options_.controller && !options_.controller->text().trimmed().isEmpty();
}

void SearchBarWidget::edited(const QString &text)
{
    syncing_ = true;
    controller_->setText(text);
    syncing_ = false;
    if (options_.onChanged) {
        const QPointer<SearchBarWidget> self(this);
        options_.onChanged(text);
        if (!self)
            return;
        showClose_ = controllerHoldsText();
    }
    updateClearButton();
}

void SearchBarWidget::pressClear()
{
    if (options_.controller)
        options_.controller->clear();
    const QPointer<SearchBarWidget> self(this);
    if (options_.onChanged)
        options_.onChanged(QString());
    if (self)
        updateClearButton();
}

void SearchBarWidget::syncFromController()
{
    if (syncing_ || !controller_)
        return;
    if (editor_->text() != controller_->text())
        editor_->setText(controller_->text());
    updateClearButton();
}

void SearchBarWidget::updateClearButton()
{
    clearButton_->setVisible(showClose_ && !editor_->text().isEmpty());
    placeChildren();
}

void SearchBarWidget::applyLook()
{
    // The typed text keeps its dark grey on the light box; on the black box
    // of the dark appearance that grey could not be read, so it takes the
    // light text colour there.
    const bool dark = ZyContextExtensions::isDarkAt(this);
    const QColor text = dark ? ZyContextExtensions::color87(this) : kLightText;
    TextStyleData body = AppTheme::instance().desktopThemeData().body;
    editor_->setFont(fontOfStyle(body, font()));
    QPalette palette = editor_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text,
                         group == QPalette::Disabled ? ZyContextExtensions::color38(this) : text);
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Highlight, AppTheme::instance().installed().selection);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    editor_->setPalette(palette);
}

QRectF SearchBarWidget::boxRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
}

void SearchBarWidget::placeChildren()
{
    const QRectF box = boxRect();
    const double textLeft = box.left() + kPictureLeft + kPictureSize + kTextLeft - kEditorInnerMargin;
    double textRight = box.right() - kTextLeft;
    if (clearButton_->isVisibleTo(this)) {
        const QPoint clearAt(int(std::round(box.right() - kClearRight - kClearWidth)),
                             int(std::round(box.center().y() - kClearHeight / 2.0)));
        clearButton_->move(clearAt);
        textRight = clearAt.x();
    }
    // One point of border above and below.
    editor_->setGeometry(
        QRectF(textLeft, box.top() + 1, std::max(0.0, textRight - textLeft), box.height() - 2).toAlignedRect());
}

void SearchBarWidget::showFocusedForPreview()
{
    static_cast<SearchLineEdit *>(editor_)->previewFocused = true;
    editor_->update();
}

void SearchBarWidget::showClearHoveredForPreview()
{
    clearButton_->showHoveredForPreview();
}

QSize SearchBarWidget::sizeHint() const
{
    const QMargins room = shadowRoom();
    return options_.size.grownBy(room);
}

QSize SearchBarWidget::minimumSizeHint() const
{
    const QMargins room = shadowRoom();
    const int shortest = int(std::ceil(kPictureLeft + kPictureSize + kTextLeft * 2));
    return QSize(shortest, options_.size.height()).grownBy(room);
}

void SearchBarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath outline = CornerRadii::all(kRadius).path(box);
    BoxShadows::paint(painter, outline, kDropShadow);
    // The white edge under the box lights it on a light bar; on a dark one
    // it would draw a second, brighter line under the border.
    const bool dark = ZyContextExtensions::isDarkAt(this);
    if (!dark)
        BoxShadows::paint(painter, outline, kLightEdge);
    painter.fillPath(outline, ZyContextExtensions::backgroundColor());
    // The border lies inside the box's edge.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(CornerRadii::all(kRadius - 0.5).path(inner));

    const QRectF picture(box.left() + kPictureLeft, box.center().y() - kPictureSize / 2, kPictureSize, kPictureSize);
    if (dark)
        paintTintedPicture(painter, picture, kSearchPicture, kDarkPicture);
    else
        AssetPicture::paint(painter, picture, kSearchPicture);
}

void SearchBarWidget::mousePressEvent(QMouseEvent *event)
{
    // The whole box belongs to the field: a press on its picture or its
    // ends puts the cursor in the editor.
    if (event->button() == Qt::LeftButton && editor_->isEnabled()) {
        editor_->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SearchBarWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

bool SearchBarWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken here, so that the default button of a dialog around the
            // field does not act on the same key.
            if (options_.onSubmitted)
                options_.onSubmitted(editor_->text());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (clearButton_->isVisibleTo(this)) {
                pressClear();
                return true;
            }
            // Nothing to clear: the field lets go of the keyboard and the key
            // goes on to what holds the field (a dialog closes on it).
            editor_->clearFocus();
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}
