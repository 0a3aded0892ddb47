/*
 * Finds parameters by key in a linear scan and flattens a list to storable texts, where a null
 * parameter keeps its key with an empty text.
 */
#include "core/beans/home/param/base_param.h"

ParamPtr paramOf(const ParamList &params, const QString &key)
{
    for (const auto &[name, param] : params) {
        if (name == key)
            return param;
    }
    return nullptr;
}

QList<std::pair<QString, QString>> storedTexts(const ParamList &params)
{
    QList<std::pair<QString, QString>> texts;
    texts.reserve(params.size());
    for (const auto &[key, param] : params)
        texts.append({key, param ? param->toString() : QString()});
    return texts;
}
