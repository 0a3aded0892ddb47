#pragma once

#include "common/observable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include <QLineEdit>
class QVariantAnimation;
class QVBoxLayout;
class ZySearchPage;

// What the body of the search page shows.
enum class SearchBody { suggestions, searching, results };

// What a search page searches, and how its results look: the caller
// subclasses it, owns it, and passes it to showZySearch. The page lends it
// its field while it is open.
class ZySearchDelegate : public QObject
{
    Q_OBJECT
public:
    explicit ZySearchDelegate(QString searchFieldLabel, QObject *parent = nullptr);
    ~ZySearchDelegate() override;

    static constexpr const char *kDebounceTag = "search_page";
    static constexpr int kDebounceMs = 300;

    QString searchFieldLabel() const { return searchFieldLabel_; }
    // The field's text.
    QString query() const { return query_; }
    // Replaces the text; a text that is not empty gets the caret at its end.
    void setQuery(const QString &query);
    Observable<std::optional<SearchBody>> &currentBody() { return currentBody_; }
    bool isOpen() const { return page_ != nullptr; }
    // The field of the open page; none while no page is open.
    QLineEdit *focusNode() const { return field_; }

    // Leaves the search with `result`: every dialog opened above the search
    // page closes first, then the page.
    void close(QWidget *context, const std::optional<QString> &result);
    // Searches for `query` once 300 ms passed without another request; a
    // later request within them replaces this one.
    void toSearch(const QString &query);
    // Focuses the field and shows the suggestions.
    void showSuggestions();

    // What a subclass supplies: the results view, the actions right of the
    // field, the view shown while searching, and the search itself (which
    // handles its own failures and completes).
    virtual QWidget *buildResults(QWidget *context) = 0;
    virtual QList<QWidget *> buildActions(QWidget *context) = 0;
    virtual QWidget *buildSearching(QWidget *context) = 0;
    virtual QCoro::Task<> search(QString query) = 0;

private:
    friend class ZySearchPage;
    friend QCoro::Task<std::optional<QString>> showZySearch(QWidget *context, ZySearchDelegate *delegate);
    QCoro::Task<> runSearch(QString query);

    QString searchFieldLabel_;
    QString query_;
    Observable<std::optional<SearchBody>> currentBody_;
    QPointer<ZySearchPage> page_;
    QPointer<QLineEdit> field_;
};

// The full-window page of one search: the bar with the field and the
// delegate's actions at the top, the body under it.
class ZySearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit ZySearchPage(ZySearchDelegate *delegate, QWidget *parent = nullptr);
    ~ZySearchPage() override;

    static constexpr int kBarHeight = 56;
    static constexpr int kOpeningMs = 300;

    QLineEdit *field() const { return field_; }
    // The area under the bar, where a tap hides the keyboard focus (with
    // results) or closes the search (before any).
    QWidget *bodyArea() const { return area_; }
    void tapBelowBar();
    // Pictures of the gallery: the page as it stands once opened.
    void settleForPreview();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildBody();

    QPointer<ZySearchDelegate> delegate_;
    QLineEdit *field_ = nullptr;
    QWidget *area_ = nullptr;
    QVBoxLayout *areaColumn_ = nullptr;
    QWidget *bodyView_ = nullptr;
    QWidget *searchingView_ = nullptr;
    QVariantAnimation *opening_ = nullptr;
};

// Opens the search page over the window of `context`; completes with what
// ZySearchDelegate::close passed, none otherwise.
QCoro::Task<std::optional<QString>> showZySearch(QWidget *context, ZySearchDelegate *delegate);
