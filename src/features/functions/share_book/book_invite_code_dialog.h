#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;

// The invitation code of a shared book, one tile per character, with its
// validity and a copy button.
class BookInviteCodeDialog : public QWidget
{
    Q_OBJECT
public:
    BookInviteCodeDialog(QString code, qint64 second, std::optional<QString> bindMemberName, QWidget *parent = nullptr);

    // None at once for a book that is not shared; false when the server
    // gave no code (its message shown); else none once the dialog closed.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, BillBookBean book,
                                                 std::optional<MemberBean> bindMember = std::nullopt);
    using QWidget::show;

    // "将邀请码（N分钟内有效）发给好友（name），…", minutes rounded down.
    static QString hintText(qint64 second, const std::optional<QString> &bindMemberName);
    // The characters as the reader counts them (grapheme clusters).
    static QStringList tilesOf(const QString &code);

    const QString &code() const { return code_; }
    QLabel *hint() const { return hint_; }
    QPushButton *copyButton() const { return copy_; }
    QList<QLabel *> tiles() const;

private:
    QString code_;
    QLabel *hint_ = nullptr;
    QPushButton *copy_ = nullptr;
};

// Joins a shared book with a code typed by the user.
class BookJoinWithCodeDialog : public QWidget
{
    Q_OBJECT
public:
    explicit BookJoinWithCodeDialog(QWidget *parent = nullptr);

    // True after a successful join, else none.
    static QCoro::Task<std::optional<bool>> show(QWidget *context);
    using QWidget::show;

    QLineEdit *field() const { return field_; }
    QPushButton *joinButton() const { return join_; }
    // The join step; true when it joined (and closed the dialog).
    QCoro::Task<bool> join();

private:
    QLineEdit *field_ = nullptr;
    QPushButton *join_ = nullptr;
};
