#pragma once

#include "core/db/beans/template_bill_bean.h"

#include <QList>
#include <QString>

#include <optional>

// The template writes of the editor and the manager. Each raises what the
// database raised, so that the caller can say the write failed and keep its
// view open.
namespace TemplateBillStore {

// Inserts a template without `tbid` (giving it its new id), else updates it.
void save(TemplateBillBean &bean);
void remove(const TemplateBillBean &bean);
// Moves the template at `from` before the one that stood at `to` (the end:
// the list's size) and rewrites `sort` as 0, 1, 2 … over the whole list in
// one update; returns the list in its new order.
QList<TemplateBillBean> reorder(QList<TemplateBillBean> templates, int from, int to);

// What the editor checks before it saves, in order; the message of the
// first failing check, or none. Fixes up the bill as saving does (a
// transfer's type 497, no target account outside transfers, no flags or rate
// in a shared book).
std::optional<QString> prepareForSave(BillBean &bill);

// The title a template shows: its alias, else its type's full name.
QString displayName(const TemplateBillBean &bean);

} // namespace TemplateBillStore
