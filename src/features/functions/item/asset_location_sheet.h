#pragma once

#include "features/functions/item/asset_location_states.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class LocationLevelPanel;
class QLabel;
class QLineEdit;
class ZyCupertinoButton;

// Picks an item's storage location from the tree of known ones; completes
// with a path, the empty text (no location) or none.
class AssetLocationSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    struct Options
    {
        std::optional<QString> currentPath;
        // Offers no way to type a new location (the filters).
        bool onlySelect = false;
        bool useZyDialog = false;
    };

    static QCoro::Task<std::optional<QString>> show(QWidget *context, Options options);

    AssetLocationSheet(const QStringList &locations, const std::optional<QString> &currentPath, bool onlySelect,
                       QWidget *parent = nullptr);

    LocationChoice &choice() { return choice_; }
    LocationLevelPanel *panel() const { return panel_; }
    ZyCupertinoButton *manageButton() const { return manage_; }
    ZyCupertinoButton *resetButton() const { return reset_; }
    ZyCupertinoButton *customButton() const { return custom_; }
    ZyCupertinoButton *confirmButton() const { return confirm_; }

    QCoro::Task<> manage();
    QCoro::Task<> typeLocation();

private:
    void refresh();

    LocationChoice choice_;
    LocationLevelPanel *panel_ = nullptr;
    ZyCupertinoButton *manage_ = nullptr;
    ZyCupertinoButton *reset_ = nullptr;
    ZyCupertinoButton *custom_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
};

// Asks for a location typed as a path; relative to the base the initial text
// names when it ends with "/". Completes with the cleaned path or none.
class CustomLocationDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomLocationDialog(const QString &initial, QWidget *parent = nullptr);

    QLineEdit *field() const { return field_; }
    QLabel *preview() const { return preview_; }
    ZyCupertinoButton *okButton() const { return ok_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    QString base() const { return base_; }
    QStringList instructionLines() const { return lines_; }

    void confirm();

private:
    void updatePreview();

    QString base_;
    QStringList lines_;
    QLineEdit *field_ = nullptr;
    QLabel *preview_ = nullptr;
    ZyCupertinoButton *ok_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
};

QCoro::Task<std::optional<QString>> showCustomLocationDialog(QWidget *context, const QString &initial,
                                                             bool useZyDialog = false);
