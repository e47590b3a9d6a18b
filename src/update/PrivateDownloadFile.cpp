/*
 * Makes the download file inside a newly made private folder, writes to it, and deletes both
 * again; a static sweep removes folders earlier runs left behind. Create must succeed before Write
 * is used, and Remove undoes whatever part of Create took effect, so it is harmless after a failed
 * Create.
 */
#include "PrivateDownloadFile.h"

#include "platform/PrivateFolder.h"

namespace qs::update {

namespace {

constexpr char16_t kFolderPrefix[] = u"quiltspan-update-";

} // namespace

PrivateDownloadFile::~PrivateDownloadFile() = default;

bool PrivateDownloadFile::Create(const QString &parentFolder, const QString &fileName,
                                 QString *error)
{
    // Closing first lets the same object run Create again without keeping the earlier file open.
    Close();
    QString reason;
    FFolder = platform::MakePrivateFolder(parentFolder, QString::fromUtf16(kFolderPrefix), reason);
    if (FFolder.isEmpty()) {
        *error = QStringLiteral("Cannot create folder %1: %2").arg(parentFolder, reason);
        return false;
    }
    FFolderFd = platform::OpenFolderNoFollow(FFolder, reason);
    if (!FFolderFd.Valid()) {
        *error = QStringLiteral("Cannot open folder %1: %2").arg(FFolder, reason);
        return false;
    }
    FFile = platform::CreateNewFileIn(FFolderFd, fileName, 0700, reason);
    // The lock lasts as long as this object (or the process): RemoveLeftovers of
    // another instance skips the folder meanwhile.
    platform::TryLockFolder(FFolderFd);
    // The path is set before the check so the failure text can name it.
    FPath = FFolder + u'/' + fileName;
    if (!FFile.Valid()) {
        *error = QStringLiteral("Cannot create file %1: %2").arg(FPath, reason);
        return false;
    }
    return true;
}

bool PrivateDownloadFile::Write(QByteArrayView data, QString *error)
{
    QString reason;
    if (platform::WriteAll(FFile, data, reason))
        return true;
    *error = QStringLiteral("Cannot write file %1: %2").arg(FPath, reason);
    return false;
}

void PrivateDownloadFile::Close()
{
    FFile.Reset();
}

void PrivateDownloadFile::Remove()
{
    Close();
    // Each step runs only for what Create actually set; the folder handle, which holds the lock,
    // is released last, after the file and folder are gone.
    if (!FPath.isEmpty())
        platform::RemoveFile(FPath);
    if (!FFolder.isEmpty())
        platform::RemoveEmptyFolder(FFolder);
    FPath.clear();
    FFolder.clear();
    FFolderFd.Reset();
}

void PrivateDownloadFile::RemoveLeftovers(const QString &parentFolder)
{
    platform::RemoveUnlockedPrivateFolders(parentFolder, QString::fromUtf16(kFolderPrefix));
}

} // namespace qs::update
