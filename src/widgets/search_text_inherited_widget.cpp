/*
 * Wraps a child in a layout without margins and holds the search text and colour that views below
 * it look up through maybeOf. setSearchText stores the new text before it emits searchTextChanged,
 * so listeners that read the scope in response see the new value.
 */
#include "widgets/search_text_inherited_widget.h"

#include <QVBoxLayout>

SearchTextInheritedWidget::SearchTextInheritedWidget(QWidget *child, const QString &searchText,
                                                     const QColor &highlightColor, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , searchText_(searchText)
    , highlightColor_(highlightColor)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the child makes this widget its parent, which is how maybeOf can reach the scope from
    // inside the child.
    if (child_)
        layout->addWidget(child_);
}

SearchTextInheritedWidget *SearchTextInheritedWidget::maybeOf(const QWidget *place)
{
    for (const QWidget *widget = place; widget; widget = widget->parentWidget()) {
        if (auto *scope = qobject_cast<const SearchTextInheritedWidget *>(widget))
            return const_cast<SearchTextInheritedWidget *>(scope);
    }
    return nullptr;
}

void SearchTextInheritedWidget::setSearchText(const QString &searchText)
{
    // Setting the same text again emits nothing and so costs the listening views no repaint.
    if (searchText == searchText_)
        return;
    searchText_ = searchText;
    Q_EMIT searchTextChanged();
}

QRegularExpression SearchTextInheritedWidget::searchRegExp() const
{
    return QRegularExpression(QRegularExpression::escape(searchText_), QRegularExpression::CaseInsensitiveOption);
}
