#pragma once

#include "core/beans/theme_share_bean.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

template<class T> class WatchedQuery;
class QScrollArea;
class ThemeShareGridView;

// The themes saved on this device, newest first, as they stand in the
// local theme list: saving the present look, opening a saved theme to
// restore it, deleting one. The list in the key-value table is the only
// source: every writer rewrites it whole and the grid follows it.
class ThemeShareMyThemePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 2;

    explicit ThemeShareMyThemePage(QWidget *parent = nullptr);
    ~ThemeShareMyThemePage() override;

    // In the common modal dialog, without the dialog's own header.
    static QCoro::Task<> show(QWidget *context);

    // The list as the last value of the store gave it.
    const QList<ThemeShareBean> &themes() const { return themes_; }
    // The saved themes' cards.
    ThemeShareGridView *grid() const { return grid_; }
    QWidget *emptyView() const { return empty_; }
    QWidget *saveButton() const { return save_; }

    // The list without the entry at `index`, renumbered so that entry i of
    // n gets id n − 1 − i.
    static QList<ThemeShareBean> withoutEntry(QList<ThemeShareBean> themes, qsizetype index);
    // The pictures of a deleted entry that go to the server's deletion: the
    // web pictures of our storage only.
    static QStringList picturesToDelete(const ThemeShareBean &theme);

    // Saves the present look in the local list (the composing page in save
    // mode); not waited for.
    void onShareBtn();
    QCoro::Task<> deleteEntry(qsizetype index);
    QCoro::Task<> openEntry(qsizetype index);

    // Where the deleted entry's pictures go; the server's batch deletion
    // unless a test puts its own in.
    std::function<QCoro::Task<>(QStringList)> imageDeleter;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyStored(const std::optional<QString> &stored);

    std::unique_ptr<WatchedQuery<std::optional<QString>>> stream_;
    QList<ThemeShareBean> themes_;
    QScrollArea *scroll_ = nullptr;
    ThemeShareGridView *grid_ = nullptr;
    QWidget *end_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *save_ = nullptr;
    QWidget *floating_ = nullptr;
};
