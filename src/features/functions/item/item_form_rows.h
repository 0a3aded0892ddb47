#pragma once

#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class BillImageMixin;
struct AssetBean;
struct BillBean;
template<class T> class WatchedQuery;

// The small pieces the asset editors (items, their logs, subscriptions) and
// the item detail page build their rows of.
namespace ItemFormRows {
// A tappable settings row: title, the view at its right and an arrow.
QWidget *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &subtitle = {});
// A thin line between rows.
QWidget *divider();
// An editor's "关联账单" sheet: "查看账单" (4) when a bill is `linked`, then
// "新建账单" (1), "选择已有账单" (2) and "取消关联" (3); none when dismissed.
QCoro::Task<std::optional<int>> chooseBillLink(QWidget *context, bool linked);
// The "已关联" beside a bill link while the bill `rid` names exists, kept
// live through `query` (a bill deleted elsewhere stops showing as linked);
// empty without a bill. A failed read is logged under `logWhat`.
QLabel *linkedBill(std::optional<qint64> rid, const ThemeColor &color,
                   std::unique_ptr<WatchedQuery<std::optional<BillBean>>> &query, const QString &logWhat);

// The three-line remark box of an editor, on the card's own background; a
// `pixelSize` sets its type size before its height is taken from it.
QPlainTextEdit *remarkField(const QString &text, const QString &objectName, std::optional<int> pixelSize = {});

// A row's tap maker: `tap(step)` runs the coroutine `step(controller,
// page)` on a tap while `page` lives, where `controller` names the page's
// controller member.
template<class Page, class Controller> auto stepTap(Page *page, Controller *Page::*controller)
{
    return [self = QPointer<Page>(page), controller](auto step) -> std::function<void()> {
        return [self, controller, step] {
            if (self) {
                QCoro::Task<> running = step(self.data()->*controller, self.data());
                Q_UNUSED(running);
            }
        };
    };
}

// One save of an asset editor at a time. `start` gives none while the
// busy mark `saving` of `controller` is set; else it sets it and gives the
// run, which clears it when it ends (while the controller lives) and watches
// the record `page` edits.
class SaveRun
{
public:
    template<class Controller>
    static std::optional<SaveRun> start(Controller *controller, bool Controller::*saving, QWidget *page)
    {
        if (controller->*saving)
            return std::nullopt;
        controller->*saving = true;
        return SaveRun(
            [self = QPointer<Controller>(controller), saving] {
                if (self)
                    self.data()->*saving = false;
            },
            page);
    }
    SaveRun(SaveRun &&other) noexcept
        : end_(std::exchange(other.end_, {}))
        , present_(other.present_)
    {
    }
    SaveRun(const SaveRun &) = delete;
    SaveRun &operator=(const SaveRun &) = delete;
    SaveRun &operator=(SaveRun &&) = delete;
    ~SaveRun()
    {
        if (end_)
            end_();
    }
    // The edited record is still there (a new one always is).
    bool holds() const { return present_.holds(); }

private:
    SaveRun(std::function<void()> end, QWidget *page)
        : end_(std::move(end))
        , present_(page)
    {
    }
    std::function<void()> end_;
    EditedRecordGuard present_;
};

// Writes `record` (inserted when it is new, which sets its id), then what
// `alongside` writes with it, in one transaction; a failure is logged under
// `what`, shown, and gives false.
bool writeAsset(AssetBean &record, const QString &what, const std::function<void()> &alongside = {});

// Sends an asset editor's pictures `paths` (those of `initial` were stored
// when it opened) under the upload's `tag` into `photos`; a failure shows
// its text and gives false. `images` must outlive the task.
QCoro::Task<bool> sendPhotos(BillImageMixin &images, std::optional<QString> &photos, QStringList paths,
                             std::optional<QStringList> initial, QString tag);

// The rows an editor shows now, by title: the keyboard focus stays on its
// row across a rebuild, and a row's text can be read back.
class Titled
{
public:
    void add(const QString &title, QWidget *row) { rows_.append({title, row}); }
    void clear() { rows_.clear(); }
    QStringList titles() const;
    // The first row of `title`; none when no such row is shown.
    QWidget *named(const QString &title) const;
    // The row's label texts other than its title, joined by a space.
    QString value(const QString &title) const;
    // The title of the row holding the keyboard focus; empty for none.
    QString focused() const;
    // Puts the focus back on the row of `title` (empty: nothing).
    void refocus(const QString &title) const;

private:
    QList<QPair<QString, QWidget *>> rows_;
};
} // namespace ItemFormRows

// What the item and subscription editors share around their rows: Escape
// leaves through `close_` (when the embedding gave one), a click on the
// background takes the keyboard from the name and remark fields, and the
// titled rows keep the focus across a rebuild.
class AssetEditorPage : public QWidget
{
protected:
    AssetEditorPage(std::function<void()> close, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // The title bar's back arrow: leaves through `close_` while the page stands.
    std::function<void()> backAction();
    // The editor's body around a new column of its cards, returned in
    // `column`; in a dialog the cards stand further in from its sides.
    static QWidget *body(bool inDialog, QVBoxLayout *&column);

    // What differs between the editors' frames: the title bar's title and
    // save action (translated), the object names' stem ("ItemEdit":
    // "ItemEditConfirm", "ItemEditSaveAction") and the space under the
    // confirm button.
    struct Frame
    {
        QString title;
        QString action;
        QString stem;
        int tail = 60;
    };
    // Ends `column` of `body` with the confirm button ("保 存" when `modify`,
    // else "添 加") and lays the page out as the title bar over the
    // scrolling body; both buttons run `save`.
    void mountFrame(QWidget *body, QVBoxLayout *column, bool inDialog, bool modify, const Frame &frame,
                    const std::function<void()> &save);

    std::function<void()> close_;
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
    ItemFormRows::Titled rows_;
};
