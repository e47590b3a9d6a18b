// A desktop that records what the program would open, start, reveal, show or put
// on the clipboard, and does none of it. Trash and permanent deletion are
// recorded and then handed to `trashWith` / `deleteWith` when a test sets them
// (the file-action tests let them reach their own temporary folder); unset,
// they fail without touching anything.
#pragma once

#include "platform/Desktop.h"
#include "platform/FileActions.h"
#include "platform/ScanRoot.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <functional>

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
    bool OpenItem(const QString &path) override
    {
        opened.append(path);
        return true;
    }
    bool OpenFolderAndSelect(const QString &path) override
    {
        revealed.append(path);
        return true;
    }
    bool ShowProperties(const QString &path) override
    {
        properties.append(path);
        return fileManagerAnswers;
    }
    void CopyPathsToClipboard(const QStringList &paths) override
    {
        clipboard.append(qs::platform::JoinPathsForClipboard(paths));
    }
    bool MoveToTrash(const QStringList &paths, const qs::platform::ScanRoots &roots) override
    {
        trashed.append(paths);
        return trashWith && trashWith(paths, roots);
    }
    bool DeletePermanently(const QStringList &paths, const qs::platform::ScanRoots &roots) override
    {
        deleted.append(paths);
        return deleteWith && deleteWith(paths, roots);
    }

    // Whether a file manager shows property sheets (false: the program shows its own).
    bool fileManagerAnswers = true;
    using Remover = std::function<bool(const QStringList &, const qs::platform::ScanRoots &)>;
    Remover trashWith;
    Remover deleteWith;

    QList<QUrl> openedUrls;
    QList<QPair<QString, QStringList>> startedPrograms;
    QStringList opened, revealed, properties, clipboard;
    QList<QStringList> trashed, deleted;
};
