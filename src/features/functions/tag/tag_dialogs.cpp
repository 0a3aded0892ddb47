/*
 * Builds two modal dialogs, one that edits a tag or a tag group and one that picks the group a tag
 * belongs to. The edit dialog keeps the pending colour and group in a shared state that its click
 * handlers change, and on confirm it turns them into a bean through a pure helper. Its group row
 * opens the chooser, whose answer goes back into that state. Both dialogs are coroutines that wait
 * for the dialog to close and return an empty optional when it closes without a bean. Nothing here
 * stores the result; that is left to the caller.
 */
#include "features/functions/tag/tag_dialogs.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/color_picker_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace {

// The value label is named after the row plus "Value", and both dialogs find it again by that name
// to change its text or colour. A renamed suffix would break those lookups silently, since they
// skip a label they don't find.
QPushButton *tagDialogRow(const QString &title, const QString &value, const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    auto *titleLabel = new QLabel(title);
    // Both labels let the mouse through, so a click on the text still reaches the button beneath.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(titleLabel);
    row->addStretch(1);
    auto *valueLabel = new QLabel(value);
    valueLabel->setObjectName(name + QStringLiteral("Value"));
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(valueLabel);
    return button;
}

// A small square of `color`, rounded 5.
class TagColorSwatch : public PageKit::PaintedPane
{
public:
    // The painting lambda reads color_ through this each time it runs, so setColor needs to do no
    // more than store the colour and ask for a repaint.
    TagColorSwatch()
        : PaintedPane([this](QPainter &painter, const QWidget *pane) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color_);
            painter.drawRoundedRect(QRectF(pane->rect()), 5, 5);
        })
    {
        setFixedSize(30, 30);
    }
    void setColor(const QColor &color)
    {
        color_ = color;
        update();
    }

private:
    QColor color_;
};

} // namespace

TagBean defaultTagGroup()
{
    TagBean group;
    group.tagId = 0;
    group.type = 1;
    group.name = translate(QStringLiteral("默认分组"));
    group.sTagId = QString();
    return group;
}

// Builds the bean to hand back without touching the one passed in. An edit starts from a copy, so
// fields the dialog doesn't show keep their values, while a new bean gets type 1. An empty colour
// is written as it is and means the tag has none of its own.
TagBean editedTag(const std::optional<TagBean> &tag, bool isGroup, const QString &name,
                  const std::optional<QColor> &color, const std::optional<TagBean> &group)
{
    TagBean result = tag ? tag->copy() : TagBean();
    if (!tag)
        result.type = 1;
    result.name = name;
    result.color = color;
    if (isGroup) {
        // A group has no parent, so both links are emptied. That differs from a tag in the default
        // group, whose father is set to 0.
        result.father = std::nullopt;
        result.spTagId = std::nullopt;
    } else {
        // For example, a chosen group with tagId 7 gives father 7; no group, or one without a
        // tagId, gives father 0.
        result.father = group ? group->tagId.value_or(0) : 0;
        result.spTagId = group && group->sTagId ? *group->sTagId : QString();
    }
    return result;
}

// Resolves to the edited bean after a confirm, or to nothing when the dialog is cancelled or
// dismissed. The beans are taken by value because the coroutine suspends while the dialog is open
// and the caller's own objects may be gone by then.
QCoro::Task<std::optional<TagBean>> showEditTagDailog(QWidget *context, std::optional<TagBean> tag, bool isGroup,
                                                      std::optional<TagBean> group,
                                                      std::optional<QList<TagBean>> groups,
                                                      std::optional<BillBookBean> book)
{
    struct State
    {
        std::optional<QColor> color;
        std::optional<TagBean> group;
    };
    // Shared ownership, because the handlers and the nested choosers each hold the state and a
    // chooser may still be waiting when this dialog has closed.
    auto state = std::make_shared<State>();
    state->color = tag ? tag->color : std::nullopt;
    state->group = group;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("EditTagDialog"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    const QString titleText = isGroup ? (tag ? QStringLiteral("修改分组") : QStringLiteral("添加分组"))
                                      : (tag ? QStringLiteral("修改标签") : QStringLiteral("添加标签"));
    auto *title = new QLabel(translate(titleText));
    PageKit::style(title, PageKit::TextLook {.size = 17, .weight = QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(translate(isGroup ? QStringLiteral("分组名称") : QStringLiteral("标签名称"))));
    auto *field = new QLineEdit(tag ? tag->name : QString());
    field->setObjectName(QStringLiteral("tagNameField"));
    field->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setClearButtonEnabled(true);
    field->setFrame(false);
    nameRow->addWidget(field, 1);
    column->addLayout(nameRow);

    if (book && book->isShare()) {
        auto *bookRow = new QHBoxLayout;
        bookRow->addWidget(new QLabel(translate(QStringLiteral("共享账本"))));
        bookRow->addStretch(1);
        auto *name = new QLabel(book->name);
        name->setTextFormat(Qt::PlainText);
        bookRow->addWidget(name);
        column->addLayout(bookRow);
    }

    QPointer<QPushButton> groupRow;
    QPointer<TagColorSwatch> swatch;
    // Shows the default name for a missing group and for id 0 alike, which agrees with the father
    // 0 that editedTag writes in both cases.
    const auto groupName = [state] {
        return !state->group || state->group->tagId.value_or(0) == 0 ? translate(QStringLiteral("默认分组"))
                                                                     : state->group->name;
    };
    if (!isGroup) {
        groupRow = tagDialogRow(translate(QStringLiteral("分组")), groupName(), QStringLiteral("tagGroupRow"));
        column->addWidget(groupRow);
        QList<TagBean> offered;
        // The default group is dropped here because chooseTagGroup puts its own in front. Groups
        // with ids 0, 3 and 5 are passed on as 3 and 5, and the chooser then lists three rows.
        for (const TagBean &candidate : groups.value_or(QList<TagBean> {})) {
            if (candidate.tagId.value_or(0) != 0)
                offered.append(candidate);
        }
        const std::optional<qint64> bid = book ? book->bid : std::nullopt;
        QObject::connect(groupRow, &QPushButton::clicked, content, [content, state, offered, bid, groupRow, groupName] {
            QPointer<QWidget> alive(content);
            // This lambda captures nothing and gets all it needs as parameters. Parameters are
            // copied into the coroutine frame, whereas captures would die with the temporary
            // lambda at the first suspension.
            QCoro::Task<> choosing = [](QPointer<QWidget> alive, std::shared_ptr<State> state, QList<TagBean> offered,
                                        std::optional<qint64> bid, QPointer<QPushButton> row,
                                        std::function<QString()> groupName) -> QCoro::Task<> {
                // The dialog may be destroyed during this wait, so alive is tested before anything
                // is changed.
                const std::optional<TagBean> chosen = co_await chooseTagGroup(alive, offered, state->group, bid);
                // A dismissed chooser leaves the tag in its group.
                if (!alive || !chosen)
                    co_return;
                // Picking the default entry also arrives here, as a real bean with id 0, so a tag
                // can be moved out of its group.
                state->group = chosen;
                if (row) {
                    if (auto *value = row->findChild<QLabel *>(QStringLiteral("tagGroupRowValue")))
                        value->setText(groupName());
                }
            }(alive, state, offered, bid, groupRow, groupName);
            Q_UNUSED(choosing);
        });
        auto *colorRow = new QPushButton;
        colorRow->setObjectName(QStringLiteral("tagColorRow"));
        colorRow->setFlat(true);
        colorRow->setMinimumHeight(48);
        auto *colorLayout = new QHBoxLayout(colorRow);
        colorLayout->setContentsMargins(12, 0, 12, 0);
        auto *colorTitle = new QLabel(translate(QStringLiteral("颜色")));
        colorTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        colorLayout->addWidget(colorTitle);
        colorLayout->addStretch(1);
        swatch = new TagColorSwatch;
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a colour of its own the tag is shown in the theme tint; the state stays empty,
        // so the tint is not saved as a chosen colour.
        swatch->setColor(state->color.value_or(AppTheme::instance().readableTint()));
        colorLayout->addWidget(swatch);
        column->addWidget(colorRow);
        const std::optional<QColor> stored = tag ? tag->color : std::nullopt;
        QObject::connect(colorRow, &QPushButton::clicked, content, [content, state, stored, swatch] {
            QPointer<QWidget> alive(content);
            // Written like the group chooser above: no captures, with the state and guarded
            // pointers passed as parameters to outlive the click handler.
            QCoro::Task<> picking = [](QPointer<QWidget> alive, std::shared_ptr<State> state,
                                       std::optional<QColor> stored, QPointer<TagColorSwatch> swatch) -> QCoro::Task<> {
                const std::optional<QColor> picked = co_await ColorPickerSheet::show(
                    alive, stored,
                    [state, swatch] {
                        // Clearing the colour goes through this callback, since an empty result
                        // from the picker is read below as no new choice and could not express it.
                        state->color = std::nullopt;
                        if (swatch)
                            swatch->setColor(AppTheme::instance().readableTint());
                    },
                    false, true);
                // With no pick the state is left alone, including a clearing already done by the
                // callback.
                if (!alive || !picked)
                    co_return;
                state->color = picked;
                if (swatch)
                    swatch->setColor(*picked);
            }(alive, state, stored, swatch);
            Q_UNUSED(picking);
        });
    }

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(translate(QStringLiteral("取消")));
    cancel->setObjectName(QStringLiteral("tagCancel"));
    auto *confirm = new QPushButton(translate(tag ? QStringLiteral("修改") : QStringLiteral("添加")));
    confirm->setObjectName(QStringLiteral("tagConfirm"));
    ThemeFollow::setStyleSheet(confirm, [=](const QWidget *) {
        return QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 8px; color: white; "
                              "background: %1; }")
            .arg(AppTheme::instance().readableTint().name());
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeZyDialog(content); });
    // All edits meet here: the typed name and the state become one bean, so cancelling needs
    // nothing undone. An empty name shows a toast and leaves the dialog open with its input.
    QObject::connect(confirm, &QPushButton::clicked, content, [content, field, state, tag, isGroup] {
        // The name is taken as typed: blanks are a name too.
        if (field->text().isEmpty()) {
            showToast(translate(QStringLiteral("标签名不能为空")));
            return;
        }
        const TagBean result = editedTag(tag, isGroup, field->text(), state->color, state->group);
        closeZyDialog(content, QVariant::fromValue(result));
    });
    setZyDialogDefaultButton(confirm);
    field->setFocus();

    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> result = co_await showZyDialog(context, content, options);
    // Closing without a bean, as the cancel button does, leaves nothing to convert and falls
    // through to the empty result.
    if (result && result->canConvert<TagBean>())
        co_return result->value<TagBean>();
    co_return std::nullopt;
}

// Resolves to the picked group, or to nothing when dismissed. The default group comes back as a
// bean with id 0, so callers can tell choosing it from choosing nothing.
QCoro::Task<std::optional<TagBean>> chooseTagGroup(QWidget *context, QList<TagBean> groups,
                                                   std::optional<TagBean> current, std::optional<qint64> bid)
{
    // Decides which id identifies a group below: sTagId in a shared book, tagId otherwise. Without
    // a book id the local tagId is used.
    const bool shared = bid && BookManager::instance().bookOf(*bid).isShare();
    QList<TagBean> entries {defaultTagGroup()};
    entries.append(groups);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ChooseTagGroup"));
    auto *column = bareColumn(content);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("选择分组"));
    column->addWidget(new CustomCupertinoPageBar(bar));
    // The test is on groups, because entries holds at least the default one. With no groups the
    // empty view replaces the rows, so the default isn't offered either.
    if (groups.isEmpty()) {
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("还没有标签分组~"));
        column->addWidget(new EmptyView(empty));
    } else {
        for (int index = 0; index < entries.size(); ++index) {
            const TagBean &entry = entries.at(index);
            // Without a current group no row is marked. In a book that isn't shared, entries 0, 4
            // and 9 with current id 4 mark the second row, and a current group lacking a tagId
            // counts as 0 and marks the default.
            const bool marked = current
                && (shared ? entry.sTagId.value_or(QString()) == current->sTagId.value_or(QString())
                           : entry.tagId.value_or(0) == current->tagId.value_or(0));
            auto *row = tagDialogRow(entry.name, marked ? QStringLiteral("✓") : QString(),
                                     QStringLiteral("tagGroupChoice%1").arg(index));
            if (auto *mark = row->findChild<QLabel *>(QStringLiteral("tagGroupChoice%1Value").arg(index)))
                ThemeFollow::setStyleSheet(mark, [=](const QWidget *) {
                    return QStringLiteral("color: %1;").arg(AppTheme::instance().readableTint().name());
                });
            // Each handler keeps its own copy of the group, independent of the list and the loop.
            const TagBean chosen = entry;
            QObject::connect(row, &QPushButton::clicked, content,
                             [content, chosen] { closeZyDialog(content, QVariant::fromValue(chosen)); });
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = AppTheme::instance().isAppAppearanceDark() ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    options.constraints = SizeLimits {0, 400, 0, 500};
    const std::optional<QVariant> result = co_await showZyDialog(context, content, options);
    if (result && result->canConvert<TagBean>())
        co_return result->value<TagBean>();
    co_return std::nullopt;
}
