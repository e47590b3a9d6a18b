// The new-version dialog: shows `NewVersionMessage`, offers "Update Now" and "Skip"
// (or "Exit" for a version too old to run), downloads the installer with a progress
// bar and an "Abort" button, checks it against the SHA-256 digest published beside
// it and starts it. Its `Tag` tells the program entry whether to go on (1) or end (0).
#pragma once

#include "HttpClient.h"
#include "uNewVersionCheck.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qs::update {

class TfrmNewVersion final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewVersion(UpdateSettings settings = {}, QWidget *parent = nullptr);
    ~TfrmNewVersion() override;
    Q_DISABLE_COPY_MOVE(TfrmNewVersion)

    // 1 = the program goes on, 0 = it ends.
    int Tag() const { return FTag; }

    void FormShow();
    void FormClose();
    void btUpdateNowClick();
    void btCancelClick();
    // Progress handler of the download: an empty text goes on, any other text aborts it.
    QString DownloadWork(const HttpClient::Progress &progress);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *btUpdateNow = nullptr;
    QPushButton *btCancel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void reject() override;

private:
    // Fetches the digest and the installer and starts it; returns the failure's text or "".
    QString DownloadAndStartInstaller(HttpClient &http);

    UpdateSettings FSettings;
    int FTag = 1;
    HttpClient *FDownload = nullptr; // set while a download runs
};

} // namespace qs::update
