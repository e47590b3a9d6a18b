#include "TfrmNewVersion.h"

#include "PrivateDownloadFile.h"
#include "VersionDocuments.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace qs::update {

namespace {

const QString kAbortCaption = QStringLiteral("Abort");
const QString kCancelledText = QStringLiteral("Download is cancelled. Please download manually.");

// The documents keep the Windows line break; a label shows the platform's.
QString ShownText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The site's home page in the browser, over HTTPS like every link of the program.
QUrl HomePage(const QString &siteBaseUrl)
{
    QUrl url(siteBaseUrl);
    url.setScheme(QStringLiteral("https"));
    url.setPath(QStringLiteral("/"));
    return url;
}

} // namespace

TfrmNewVersion::TfrmNewVersion(UpdateSettings settings, QWidget *parent)
    : QDialog(parent), FSettings(std::move(settings))
{
    QFont font = this->font();
    font.setFamilies({QStringLiteral("Segoe UI"), font.family()});
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(414, 180);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 70, 75);
    Image1->setAlignment(Qt::AlignCenter);
    QIcon picture = QIcon::fromTheme(QStringLiteral("system-software-update"));
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_BrowserReload);
    Image1->setPixmap(picture.pixmap(64, 64));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(82, 8, 327, 115);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(2, 127, 409, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    btUpdateNow = new QPushButton(this);
    btUpdateNow->setObjectName(QStringLiteral("btUpdateNow"));
    btUpdateNow->setGeometry(226, 150, 100, 25);
    btUpdateNow->setDefault(true);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(332, 150, 75, 25);

    connect(btUpdateNow, &QPushButton::clicked, this, &TfrmNewVersion::btUpdateNowClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmNewVersion::btCancelClick);
}

TfrmNewVersion::~TfrmNewVersion() = default;

void TfrmNewVersion::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmNewVersion::FormShow()
{
    FTag = 1;
    setWindowTitle(u' ' + QApplication::applicationDisplayName());
    btUpdateNow->setText(QStringLiteral("Update Now"));
    btCancel->setText(ExitAfterDialog ? QStringLiteral("Exit") : QStringLiteral("Skip"));
    Label1->setText(ShownText(NewVersionMessage));
}

// Every way of closing the dialog ends here: buttons, Escape and the window's close button.
void TfrmNewVersion::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmNewVersion::FormClose()
{
    if (ExitAfterDialog)
        FTag = 0;
}

// Escape and the window's close button while a download runs act as "Abort": the dialog
// stays until the download has ended, so it never disappears while it still works.
void TfrmNewVersion::reject()
{
    if (FDownload) {
        btCancelClick();
        return;
    }
    QDialog::reject();
}

void TfrmNewVersion::btCancelClick()
{
    if (btCancel->text() != kAbortCaption) {
        close();
        return;
    }
    DownloadCancelled = true;
    // Seen at once, not only at the next progress event: a stalled transfer has none.
    if (FDownload)
        FDownload->Abort(kCancelledText);
}

void TfrmNewVersion::btUpdateNowClick()
{
    ExitAfterDialog = true; // whatever follows, the program ends when the dialog closes
    HttpClient http(QString::fromLatin1(UserAgent));
    http.SetAllowUserInput(true);
    http.SetMaxRedirects(10);
    // A site that stops sending ends the download, as it ends the check; a slow
    // but steady installer download is not cut short (no overall deadline).
    http.SetReadTimeout(FSettings.readTimeoutMs);
    DownloadCancelled = false;

    btCancel->setText(kAbortCaption);
    btUpdateNow->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->repaint();
    QCoreApplication::processEvents();

    // "Abort" may already have been clicked while the pending messages ran.
    FDownload = &http;
    const QString failure = DownloadCancelled ? kCancelledText : DownloadAndStartInstaller(http);
    FDownload = nullptr;

    if (!failure.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        ShownText(QStringLiteral("Failed to download update. Please download "
                                                 "manually on website.\r\n\r\n") +
                                  failure),
                        QMessageBox::Ok, this);
        box.exec();
        platform::Desktop().OpenUrl(HomePage(FSettings.siteBaseUrl));
    }
    close();
}

QString TfrmNewVersion::DownloadAndStartInstaller(HttpClient &http)
{
    const QString installerUrl = FSettings.siteBaseUrl + QStringLiteral("/download/quiltspan.exe");

    // The digest first: without one the installer is never fetched, let alone started.
    QByteArray digestDocument;
    http.SetMaxBodyBytes(MaxDocumentBytes);
    const HttpClient::Result digestResult =
        http.Get(QUrl(installerUrl + QStringLiteral(".sha256")), digestDocument);
    if (!digestResult.ok)
        return digestResult.error;
    const auto expected = ParsePublishedDigest(digestDocument);
    if (!expected)
        return QStringLiteral("The published SHA-256 digest of the installer cannot be read.");

    PrivateDownloadFile file;
    QString error;
    if (!file.Create(FSettings.tempFolder, QStringLiteral("marvendo_update.exe"), &error))
        return error;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    http.SetProgressHandler([this](const HttpClient::Progress &p) { return DownloadWork(p); });
    // Streamed to the file as it arrives; only the size limit bounds its length.
    http.SetMaxBodyBytes(FSettings.maxInstallerBytes);
    const HttpClient::Result result = http.Get(QUrl(installerUrl), [&](QByteArrayView piece) {
        digest.addData(piece);
        QString writeError;
        file.Write(piece, &writeError);
        return writeError;
    });
    file.Close();
    if (!result.ok) {
        file.Remove();
        return result.error;
    }
    if (!QFileInfo::exists(file.Path()))
        return QStringLiteral("Cannot find downloaded file.");
    if (digest.result() != *expected) {
        file.Remove();
        return QStringLiteral("The downloaded installer does not match its published SHA-256 "
                              "digest.");
    }
    platform::Desktop().StartProgram(file.Path(), {});
    return {};
}

QString TfrmNewVersion::DownloadWork(const HttpClient::Progress &progress)
{
    if (DownloadCancelled)
        return kCancelledText;
    if (!progress.transferEncoding.toLower().contains("chunked") && progress.contentLength > 0) {
        ProgressBar1->setValue(
            static_cast<int>(progress.bytesSoFar * 100 / progress.contentLength));
        ProgressBar1->repaint();
        // The transfer's own event loop lets the other pending messages run.
    }
    return {};
}

} // namespace qs::update
