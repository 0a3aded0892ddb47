#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ZyConfirmButton;
class ZyTapSurface;

// The owned-item columns whose stored values the option chooser can rename.
// Only these two names ever reach the rename manager's SQL.
enum class OptionRenameColumn { channel, subcategory };
QString optionRenameColumnName(OptionRenameColumn column);

// What the option chooser shows and offers.
struct OptionChooseSheetInputs
{
    QString title;
    // In display order.
    QStringList options;
    bool allowAdd = false;
    // Several options are ticked and confirmed together.
    bool multiple = false;
    // Ticked at the start (in this order).
    std::optional<QStringList> selected;
    // The owned-item column whose stored values the options are; with
    // `reloadOptionsFromDb` it offers renaming them.
    std::optional<OptionRenameColumn> manageRenameColumn;
    std::function<QCoro::Task<QStringList>()> reloadOptionsFromDb;
    // Hears the renames (old text to new text) the management made.
    std::function<void(const QMap<QString, QString> &renames)> onBatchRenamed;
};

// Picks one or several texts shown as chips, with an add chip for a new
// text and "重置" for no value (a list of one empty text). Every result is
// a list of texts; none when closed without one.
class OptionChooseSheet : public QWidget
{
    Q_OBJECT
public:
    using Inputs = OptionChooseSheetInputs;

    explicit OptionChooseSheet(Inputs inputs, QWidget *parent = nullptr);

    // Without options but with adding allowed it only asks for a new text
    // ("请输入..."); otherwise it shows the sheet from the bottom.
    static QCoro::Task<std::optional<QStringList>> show(Inputs inputs);

    // Renames stored values in bulk: the column, the title and the texts;
    // completes with the renames (possibly none), or none when nothing was
    // done. Installed by the owned-item pages.
    using RenameManager = std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(
        QWidget *context, OptionRenameColumn column, const QString &title, const QStringList &texts)>;
    static void setRenameManager(RenameManager manager);

    const QStringList &options() const { return options_; }
    const QStringList &selected() const { return selected_; }
    // "确 定" with nothing ticked, else "确定 (%s)".
    QString confirmText() const;
    bool offersRenaming() const;

    void tapOption(const QString &option);
    QCoro::Task<> tapAdd();
    void reset();
    void confirm();
    QCoro::Task<> onManageRename();

    QList<ZyTapSurface *> chips() const { return chips_; }
    ZyTapSurface *addChip() const { return addChip_; }
    QWidget *manageButton() const { return manage_; }
    QWidget *resetButton() const { return reset_; }
    ZyConfirmButton *confirmButton() const { return confirm_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildChips();

    Inputs inputs_;
    QStringList options_;
    QStringList selected_;
    QWidget *chipsHolder_ = nullptr;
    QList<ZyTapSurface *> chips_;
    ZyTapSurface *addChip_ = nullptr;
    QWidget *manage_ = nullptr;
    QWidget *reset_ = nullptr;
    ZyConfirmButton *confirm_ = nullptr;
};
