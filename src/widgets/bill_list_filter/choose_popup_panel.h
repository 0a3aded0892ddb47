#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FilterChooseSheet;
class FocusNode;
class QStackedWidget;
class SearchBarWidget;
class TextController;

// The frame of the filter shell's choice popups: a card of a given width
// with a 38-high header (reset, search, the title, "确定") over the choice
// sheet, kept between 220 and 440 high. The search control swaps the header
// for a search field that narrows the sheet; its close mark leaves search
// mode and empties the field.
class ChoosePopupPanel : public QWidget
{
    Q_OBJECT
public:
    ChoosePopupPanel(QString title, FilterChooseSheet *sheet, std::function<void()> onReset,
                     std::function<void()> onConfirm, int width, QWidget *parent = nullptr);
    ~ChoosePopupPanel() override;

    static constexpr int kHeaderHeight = 38;
    static constexpr int kMinContentHeight = 220;
    static constexpr int kMaxContentHeight = 440;

    FilterChooseSheet *sheet() const { return sheet_; }
    bool isSearchMode() const { return searchMode_; }
    QString searchText() const;
    SearchBarWidget *searchField() const { return search_; }
    QWidget *confirmButton() const { return confirm_; }
    QWidget *resetButton() const { return reset_; }
    QWidget *searchButton() const { return searchButton_; }

    void enterSearchMode();
    void leaveSearchMode();

private:
    void searchChanged(const QString &text);

    QPointer<FilterChooseSheet> sheet_;
    std::unique_ptr<TextController> searchText_;
    std::unique_ptr<FocusNode> searchFocus_;
    QStackedWidget *header_ = nullptr;
    SearchBarWidget *search_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *reset_ = nullptr;
    QWidget *searchButton_ = nullptr;
    bool searchMode_ = false;
};
