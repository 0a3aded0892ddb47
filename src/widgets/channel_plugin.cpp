/*
 * Wraps calls to the host channel in typed functions: each sends a method name through the shared
 * channel registry, and those with a result check the answer's type before converting it.
 */
#include "widgets/channel_plugin.h"

#include "platform/native_channel.h"

#include <QDebug>
#include <QVariant>

std::optional<QString> ChannelPlugin::getTimeZoneName()
{
    const QVariant answer = NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("getTimeZoneName"));
    // A null answer and one that cannot become text both end as no value, so the caller never gets
    // an empty string in place of a missing answer.
    if (answer.isNull() || !answer.canConvert<QString>())
        return std::nullopt;
    return answer.toString();
}

void ChannelPlugin::hideOtherApplications()
{
    NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("hideOtherApplications"));
}

void ChannelPlugin::unhideAllApplications()
{
    NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("unhideAllApplications"));
}

std::optional<QStringList> ChannelPlugin::recognizeText(const QString &path)
{
    try {
        const QVariant answer
            = NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("recognizeText"), path);
        // toList() on another type would quietly give an empty list, so the type is tested first.
        // An empty list from the host passes and means no lines, which differs from nullopt.
        if (answer.typeId() != QMetaType::QVariantList && answer.typeId() != QMetaType::QStringList)
            throw std::runtime_error("the answer is not a list of texts");
        QStringList lines;
        for (const QVariant &line : answer.toList()) {
            // One entry that is not text discards the whole result, including the lines already
            // gathered.
            if (line.typeId() != QMetaType::QString)
                throw std::runtime_error("the answer is not a list of texts");
            lines.append(line.toString());
        }
        return lines;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error recognizing text: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}
