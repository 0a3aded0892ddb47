#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct InstallmentComponent;
struct NotifyBean;
struct RecycleDate;
struct RepeatBean;
struct SavingRecord;

// Converters of the columns that carry a structured value as compact JSON
// text, one shared instance each. No decode swallows bad text: it raises, so
// the query that read the row fails and the stored data stays as it is.

// The template bill of recurring bills, installments and templates, held as
// the bill's JSON map; the text must be a JSON object.
class BillConverter
{
public:
    static const BillConverter &instance();
    QString encode(const nlohmann::ordered_json &bill) const;
    nlohmann::ordered_json decode(const QString &text) const;
};

// NULL and empty text are no list.
class InstallmentComponentsConverter
{
public:
    static const InstallmentComponentsConverter &instance();
    std::optional<QString> encode(const std::optional<QList<InstallmentComponent>> &components) const;
    std::optional<QList<InstallmentComponent>> decode(const std::optional<QString> &text) const;
};

// NULL is no reminder; empty text fails the read.
class NotifyConverter
{
public:
    static const NotifyConverter &instance();
    std::optional<QString> encode(const std::optional<NotifyBean> &notify) const;
    std::optional<NotifyBean> decode(const std::optional<QString> &text) const;
};

class RecycleDateConverter
{
public:
    static const RecycleDateConverter &instance();
    QString encode(const RecycleDate &date) const;
    RecycleDate decode(const QString &text) const;
};

// NULL is no rule; empty text fails the read.
class RepeatConverter
{
public:
    static const RepeatConverter &instance();
    std::optional<QString> encode(const std::optional<RepeatBean> &repeat) const;
    std::optional<RepeatBean> decode(const std::optional<QString> &text) const;
};

// The deposit list of a saving plan; an empty list is "[]".
class SavingReocrdCoverter
{
public:
    static const SavingReocrdCoverter &instance();
    QString encode(const QList<SavingRecord> &records) const;
    QList<SavingRecord> decode(const QString &text) const;
};
