/*
 * Decides when a keyed view needs a new query and swaps the widget that shows its result. New keys
 * are compared deeply with the kept copy, and a difference replaces the copy and raises the query
 * number. A query that remembers its number can then tell that it has been replaced.
 */
#include "widgets/keyed_async_builder.h"

#include <QVBoxLayout>

#include <cstring>

KeySet::KeySet(std::initializer_list<QVariant> members)
{
    for (const QVariant &member : members)
        insert(member);
}

void KeySet::insert(const QVariant &member)
{
    if (!contains(member))
        members_.append(member);
}

bool KeySet::contains(const QVariant &member) const
{
    return members_.contains(member);
}

// insert() keeps equal members out, so at equal sizes looking in one direction is enough: {1, 2}
// against {2, 3} fails at 1.
bool KeySet::operator==(const KeySet &other) const
{
    if (size() != other.size())
        return false;
    for (const QVariant &member : members_) {
        if (!other.contains(member))
            return false;
    }
    return true;
}

KeyedAsyncView::KeyedAsyncView(QWidget *parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

KeyedAsyncView::~KeyedAsyncView() = default;

bool KeyedAsyncView::takeKeys(const QVariantList &keys)
{
    // hasKeys_ makes the first call count as a change even for an empty list, which would
    // otherwise equal the empty initial keys and never start a query.
    if (hasKeys_ && listEquals(currentKeys_, keys))
        return false;
    hasKeys_ = true;
    currentKeys_ = keys;
    ++query_;
    return true;
}

// A null child removes the last view and leaves the space empty, while the same child passed again
// is kept.
void KeyedAsyncView::showChild(QWidget *child)
{
    if (child_ && child_ != child) {
        layout_->removeWidget(child_);
        child_->hide();
        // The old view may be what is running this rebuild.
        child_->deleteLater();
    }
    child_ = child;
    if (child) {
        child->setParent(this);
        layout_->addWidget(child);
        child->show();
    }
}

bool KeyedAsyncView::listEquals(const QVariantList &a, const QVariantList &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype index = 0; index < a.size(); ++index) {
        if (!deepEquals(a.at(index), b.at(index)))
            return false;
    }
    return true;
}

bool KeyedAsyncView::deepEquals(const QVariant &a, const QVariant &b)
{
    // Nothing equals only nothing: invalid and null variants match each other, but neither matches
    // a 0.
    const bool aIsNothing = !a.isValid() || a.isNull();
    const bool bIsNothing = !b.isValid() || b.isNull();
    if (aIsNothing || bIsNothing)
        return aIsNothing == bIsNothing;
    const int aType = a.typeId();
    const int bType = b.typeId();
    // The same number is the same key, NaN included: a NaN among the keys
    // must not make a new query at every rebuild.
    if (aType == QMetaType::Double && bType == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Different bits do not settle it: 0.0 and -0.0 fail here but are equal in the ordinary
        // comparison at the end.
        if (std::memcmp(&x, &y, sizeof x) == 0)
            return true;
    }
    if (aType == QMetaType::QVariantList && bType == QMetaType::QVariantList)
        return listEquals(a.toList(), b.toList());
    // Looks each key up instead of walking both containers in step, so the order of a hash does
    // not matter. Values go back through deepEquals, which reaches lists nested inside maps.
    const auto mapsEqual = [](const auto &x, const auto &y) {
        if (x.size() != y.size())
            return false;
        for (auto entry = x.constBegin(); entry != x.constEnd(); ++entry) {
            const auto found = y.constFind(entry.key());
            if (found == y.constEnd() || !deepEquals(entry.value(), found.value()))
                return false;
        }
        return true;
    };
    if (aType == QMetaType::QVariantMap && bType == QMetaType::QVariantMap)
        return mapsEqual(a.toMap(), b.toMap());
    if (aType == QMetaType::QVariantHash && bType == QMetaType::QVariantHash)
        return mapsEqual(a.toHash(), b.toHash());
    // Sets compare by membership, which KeySet's own equality is; every
    // other pair by ordinary equality.
    return a == b;
}
