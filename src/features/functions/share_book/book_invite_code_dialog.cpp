/*
 * Two dialogs for sharing a book by code, one that shows an invite code and one that takes a code
 * and joins. Both are built from the same bar, button and options helpers, and callers open them
 * through the static show() coroutines. The invite side asks the server for the code first and
 * creates its dialog only after a good answer; the join side opens at once and sends its request
 * from join(). Server calls and dialogs are awaited, so widgets needed after a server call are
 * held in a QPointer and tested again.
 */
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis_book.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <limits>

namespace {

// Close button, title and the shared-book tutorial.
QWidget *codeDialogBar(QWidget *dialog, const QString &title)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The button callbacks hold the dialog weakly and do nothing once it is gone.
    QPointer<QWidget> owner(dialog);
    auto *close = new ZyIconButton(AppIcon::close, [owner] {
        if (owner)
            closeZyDialog(owner);
    });
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    row->addWidget(close);
    auto *label = new QLabel(title);
    PageKit::style(label, PageKit::TextLook {.size = 16, .weight = QFont::Bold});
    label->setAlignment(Qt::AlignCenter);
    // The stretch gives the title all the width between the two buttons, which keeps it in the
    // middle.
    row->addWidget(label, 1);
    auto *help = new ZyIconButton(AppIcon::helpOutline, [owner] {
        if (owner)
            jumpDocument(owner, translate(QStringLiteral("共享账本教程")),
                         DataCenter::instance().links().shareBookDocUrl());
    });
    help->setObjectName(QStringLiteral("codeDialogHelp"));
    help->setAccessibleName(translate(QStringLiteral("共享账本教程")));
    row->addWidget(help);
    return bar;
}

QPushButton *codeDialogButton(const QString &text, QWidget *)
{
    auto *button = new QPushButton(text);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    // The tint is looked up inside the function for the widget passed to it, not fixed when the
    // button is made.
    ThemeFollow::setStyleSheet(button, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; border-radius: 10px; color: white; "
                              "background: %1; font-weight: bold; }")
            .arg(ZyContextExtensions::tintColor(place).name());
    });
    return button;
}

ZyDialogOptions codeDialogOptions()
{
    ZyDialogOptions options;
    // The dialogs bring their own title and close button from codeDialogBar, so the standard
    // header would double them.
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, std::numeric_limits<double>::infinity()};
    return options;
}

} // namespace

BookInviteCodeDialog::BookInviteCodeDialog(QString code, qint64 second, std::optional<QString> bindMemberName,
                                           QWidget *parent)
    : QWidget(parent)
    , code_(std::move(code))
{
    setObjectName(QStringLiteral("BookInviteCodeDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(25, 16, 25, 20);
    column->setSpacing(16);
    column->addWidget(codeDialogBar(this, translate(QStringLiteral("邀请码"))));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(6);
    const QColor tint = ZyContextExtensions::tintColor(this);
    // Reads code_, since the parameter was moved from in the initializer list. An empty code gives
    // no tiles.
    for (const QString &character : tilesOf(code_)) {
        auto *tile = new QLabel(character);
        tile->setObjectName(QStringLiteral("inviteTile"));
        // Without this QLabel guesses the format, and text that looks like markup would be
        // rendered instead of shown as it is.
        tile->setTextFormat(Qt::PlainText);
        tile->setAlignment(Qt::AlignCenter);
        tile->setMinimumHeight(48);
        PageKit::style(tile, PageKit::TextLook {.size = 22, .weight = QFont::Bold});
        QColor fill = tint;
        fill.setAlphaF(0.12);
        // The fill is written as HexArgb because the default name() gives #rrggbb and would lose
        // the 0.12 alpha.
        tile->setStyleSheet(QStringLiteral("QLabel { border-radius: 8px; background: %1; color: %2; }")
                                .arg(fill.name(QColor::HexArgb), tint.name()));
        // Equal stretch shares the spare width evenly among the tiles, whatever their number.
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
    hint_ = new QLabel(hintText(second, bindMemberName));
    hint_->setObjectName(QStringLiteral("inviteHint"));
    // The hint contains a member's name, which has to appear literally even if it holds angle
    // brackets.
    hint_->setTextFormat(Qt::PlainText);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    copy_ = codeDialogButton(translate(QStringLiteral("复制邀请码")), this);
    copy_->setObjectName(QStringLiteral("inviteCopy"));
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Copies the whole code_, not the tile texts, so the split into tiles cannot change what
        // is pasted.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(code_);
        showToast(translate(QStringLiteral("已复制到剪切板")));
        closeZyDialog(this);
    });
    column->addWidget(copy_);
    setZyDialogDefaultButton(copy_);
}

// Fills the two %s of the translated sentence in order, minutes first and then the name, so a
// translation has to keep that order. With 1800 seconds and the name 小明 it reads 30分钟内有效 and
// 好友（小明）. A missing or empty name removes its placeholder, brackets included.
QString BookInviteCodeDialog::hintText(qint64 second, const std::optional<QString> &bindMemberName)
{
    const QString name = bindMemberName && !bindMemberName->isEmpty()
        ? QStringLiteral("（") + *bindMemberName + QStringLiteral("）")
        : QString();
    QString text = translate(QStringLiteral("将邀请码（%s分钟内有效）发给好友%s，\n一起分享记账的快乐吧~"));
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    // Whole minutes, rounded down: 90 seconds show as 1.
    if (first >= 0)
        text.replace(first, 2, QString::number(second / 60));
    // The search goes on from where the number now stands; digits hold no %s, so it finds the
    // name's placeholder. The name goes in last, so a %s inside a name stays as typed.
    const qsizetype next = text.indexOf(QStringLiteral("%s"), first >= 0 ? first : 0);
    if (next >= 0)
        text.replace(next, 2, name);
    return text;
}

// Splits by what a reader sees as one character, not by QChar: a code of 4, 8 and Z has boundaries
// at 1, 2 and 3 and gives three tiles, while an emoji made of several code units stays whole in
// one.
QStringList BookInviteCodeDialog::tilesOf(const QString &code)
{
    QStringList tiles;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, code);
    qsizetype start = 0;
    // The finder returns -1 past the last boundary, and at once for an empty code, which gives an
    // empty list.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            tiles.append(code.mid(start, end - start));
        start = end;
    }
    return tiles;
}

QList<QLabel *> BookInviteCodeDialog::tiles() const
{
    // Finds the tiles by the object name the constructor gives them; the two strings must stay the
    // same.
    return findChildren<QLabel *>(QStringLiteral("inviteTile"));
}

// Returns false when the server refuses the code, after a toast with its message. A book that is
// not shared, a context destroyed during the request and a dialog that was shown and closed all
// return nullopt, so true never comes back. The book and member are taken by value because the
// coroutine outlives the caller's arguments.
QCoro::Task<std::optional<bool>> BookInviteCodeDialog::show(QWidget *context, BillBookBean book,
                                                            std::optional<MemberBean> bindMember)
{
    if (!book.isShare())
        co_return std::nullopt;
    QPointer<QWidget> place(context);
    LoadingGuard loading;
    const ResponseBean answer
        = co_await ApisBook::inviteCode(book.sBid.value_or(QString()), bindMember ? bindMember->sMid : std::nullopt);
    // Hidden by hand because the guard object itself lives on until the invite dialog has closed.
    loading.hide();
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
        co_return false;
    }
    // The request may outlast the widget it was started from; with no place left to show it, no
    // dialog is created.
    if (!place)
        co_return std::nullopt;
    const ApisBook::InviteCode code = ApisBook::inviteCodeOf(answer);
    co_await showZyDialog(
        place,
        new BookInviteCodeDialog(code.code, code.second,
                                 bindMember ? std::optional<QString>(bindMember->name) : std::nullopt),
        codeDialogOptions());
    co_return std::nullopt;
}

BookJoinWithCodeDialog::BookJoinWithCodeDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BookJoinWithCodeDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(25, 16, 25, 20);
    column->setSpacing(16);
    column->addWidget(codeDialogBar(this, translate(QStringLiteral("加入共享账本"))));
    auto *hint = new QLabel(translate(QStringLiteral("请输入好友分享给你的邀请码")));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("joinCodeField"));
    field_->setPlaceholderText(translate(QStringLiteral("邀请码")));
    field_->setAlignment(Qt::AlignCenter);
    // This only advises on-screen keyboards; typed or pasted letters still enter the field, and
    // join() sends the text as it stands.
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->setMinimumHeight(52);
    QFont big = field_->font();
    big.setPixelSize(22);
    big.setBold(true);
    // Adds 6 px between the characters, so the digits stand apart while typing.
    big.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    field_->setFont(big);
    column->addWidget(field_);
    join_ = codeDialogButton(translate(QStringLiteral("立即加入")), this);
    join_->setObjectName(QStringLiteral("joinNow"));
    QPointer<BookJoinWithCodeDialog> self(this);
    // The returned task is dropped; join() still runs to its end, since a QCoro task starts at
    // once and does not need to be awaited.
    connect(join_, &QPushButton::clicked, this, [self] {
        if (self)
            self->join();
    });
    column->addWidget(join_);
    field_->setFocus();
}

// Returns true once the server accepts the code. An empty field returns false without a request,
// and a refused code returns false with the dialog still open, so the user can correct it.
QCoro::Task<bool> BookJoinWithCodeDialog::join()
{
    const QString code = field_->text();
    if (code.isEmpty()) {
        field_->setFocus();
        showToast(translate(QStringLiteral("请输入邀请码")));
        co_return false;
    }
    field_->clearFocus();
    // Closing the dialog during the request destroys it, so after the await members are out of
    // reach and only `self` tells whether it still exists.
    QPointer<BookJoinWithCodeDialog> self(this);
    const ResponseBean answer = co_await ApisBook::joinWithCode(code);
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
        co_return false;
    }
    showToast(translate(QStringLiteral("加入共享账本成功")));
    // The true passed here is the value show() waits for. If the dialog is already gone the join
    // still counts, and only this close is skipped.
    if (self)
        closeZyDialog(self, true);
    co_return true;
}

// Gives true only when join() closed the dialog after a success. Closing it any other way gives
// nullopt, never false.
QCoro::Task<std::optional<bool>> BookJoinWithCodeDialog::show(QWidget *context)
{
    const std::optional<QVariant> result
        = co_await showZyDialog(context, new BookJoinWithCodeDialog, codeDialogOptions());
    if (result && result->toBool())
        co_return true;
    co_return std::nullopt;
}
