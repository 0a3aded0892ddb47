#include "features/functions/book/book_page_parts.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_picker.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

class BookColorSwatch : public QWidget
{
public:
    explicit BookColorSwatch(QColor colour)
        : colour_(colour)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A hairline keeps a colour close to the card's own in sight.
        painter.setPen(QPen(ZyContextExtensions::color54(this), 0.5));
        painter.setBrush(colour_);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }

private:
    QColor colour_;
};

} // namespace

namespace BookPageParts {

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    auto *made = new QLabel(text);
    made->setFont(styledFont(made->font(), size, weight));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    return made;
}

QScrollArea *scrolledColumn(QVBoxLayout *&column, const QMargins &margins, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    scroll->setWidget(inner);
    return scroll;
}

void clearColumn(QVBoxLayout *column)
{
    SettingSheetRows::clear(column);
}

void closePage(QWidget *page, const std::function<void()> &close)
{
    if (close) {
        close();
        return;
    }
    if (!closeZyDialog(page))
        zyPopRoute(page);
}

QWidget *colorSwatch(const QColor &color)
{
    return new BookColorSwatch(color);
}

QCoro::Task<bool> mayLeaveAfterAsking(QWidget *page, QString question, QString okText,
                                      std::function<QCoro::Task<bool>()> save)
{
    const QPointer<QWidget> self(page);
    AlertDialogOptions options;
    options.okText = std::move(okText);
    const std::optional<bool> answer
        = co_await showAlertDialog(translate(QStringLiteral("提示")), std::move(question), options);
    if (!self)
        co_return false;
    if (answer == true && !co_await save())
        co_return false;
    co_return bool(self);
}

QCoro::Task<std::optional<QColor>> pickColor(QWidget *context, std::optional<QColor> current,
                                             std::function<void()> onClear)
{
    co_return co_await ColorPickerSheet::show(context, std::move(current), std::move(onClear), false, true);
}

QCoro::Task<std::optional<int>> pickStartDay(QWidget *context, int current)
{
    const QPointer<QWidget> self(context);
    auto *picker = NumberPickerDialog::integer(current, [](int value) {
        return translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(value));
    });
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("每月开始日"));
    options.constraints = SizeLimits {400, 400, 400, 400};
    const std::optional<QVariant> answer = co_await showZyDialog(context, picker, options);
    if (!self || !answer || !answer->canConvert<int>())
        co_return std::nullopt;
    co_return std::clamp(answer->toInt(), NumberPickerDialog::kMinimum, NumberPickerDialog::kMaximum);
}

EditTitleBar editTitleBar(QWidget *page, const QString &objectPrefix, const QString &title, bool modify,
                          std::function<void()> back, std::function<void()> save)
{
    EditTitleBar made;
    auto *backButton = new ZyBackButton(std::move(back));
    backButton->setObjectName(objectPrefix + QStringLiteral("Back"));
    auto *saveText = label(translate(modify ? QStringLiteral("保存") : QStringLiteral("创建")), 15, QFont::Medium,
                           ZyContextExtensions::tintColor(page));
    auto *saveAction = new ZyCupertinoButton(saveText, std::move(save));
    saveAction->setObjectName(objectPrefix + QStringLiteral("SaveAction"));
    made.saveAction = saveAction;
    CustomCupertinoPageBarOptions options;
    options.title = title;
    options.leading = backButton;
    options.trailing = saveAction;
    made.bar = new CustomCupertinoPageBar(options);
    for (QLabel *found : made.bar->findChildren<QLabel *>()) {
        if (found != saveText && found->text() == options.title)
            made.title = found;
    }
    return made;
}

} // namespace BookPageParts
