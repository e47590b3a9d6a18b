// A desktop that records what would be opened or started, and starts nothing.
#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QPair>

class RecordingDesktop final : public qs::platform::IDesktop
{
public:
    bool OpenUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return true;
    }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        startedPrograms.append({program, arguments});
        return true;
    }

    QList<QUrl> openedUrls;
    QList<QPair<QString, QStringList>> startedPrograms;
};
