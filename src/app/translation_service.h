#pragma once

#include <QString>
#include <QStringList>

// The text shown for a Chinese source text in the current display language.
QString translate(const QString &text);
// translate, then each "%s" in turn replaced by the next argument.
QString translateArgs(const QString &text, const QStringList &args);
