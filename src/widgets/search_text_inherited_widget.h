#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

// Carries the search text of a list down to the views inside it, so that
// each result row can mark the query without being handed it: the views
// find the nearest scope above them and are told when its text changes.
class SearchTextInheritedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SearchTextInheritedWidget(QWidget *child, const QString &searchText = {},
                                       const QColor &highlightColor = Qt::red, QWidget *parent = nullptr);

    // The nearest scope at or above `place`, or none.
    static SearchTextInheritedWidget *maybeOf(const QWidget *place);

    QWidget *child() const { return child_; }
    const QString &searchText() const { return searchText_; }
    void setSearchText(const QString &searchText);
    const QColor &highlightColor() const { return highlightColor_; }
    // The search text as a literal pattern (its special characters escaped),
    // matched regardless of case.
    QRegularExpression searchRegExp() const;

Q_SIGNALS:
    void searchTextChanged();

private:
    QWidget *child_;
    QString searchText_;
    QColor highlightColor_;
};
