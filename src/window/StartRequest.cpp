#include "StartRequest.h"

#include "MainForm.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

void ScanFolderOnStart(TfrmMain &window, const QString &folder)
{
    window.rbCustomPath->setChecked(true);
    window.cmbCustomPath->setEditText(folder);
    // Once the event loop runs, so the window is on screen while it scans.
    QTimer::singleShot(0, &window, [&window]() { window.btnScanClick(); });
}

void OpenSavedScanOnStart(TfrmMain &window, const QString &file)
{
    QTimer::singleShot(0, &window, [&window, file]() { window.OpenSavedScan(file); });
}
