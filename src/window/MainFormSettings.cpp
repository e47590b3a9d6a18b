// The choices the window remembers from one run to the next, in the settings
// file that also holds the language: the source (all drives or a folder), the
// folder and the folders scanned last (offered first in the Path box's list),
// the filters, the window's size and place, and the mode shown.
#include "MainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>

namespace {

// The folders the Path box's list offers above the drives.
constexpr int kRecentFolders = 10;

// Each call opens the per-user native store named after the application, so the load and the save
// read and write the same place.
QSettings ChoiceSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QCoreApplication::applicationName());
}

} // namespace

void TfrmMain::LoadChoices()
{
    QSettings settings = ChoiceSettings();
    settings.beginGroup(QStringLiteral("Window"));
    // A longer stored list is cut to kRecentFolders: with 12 stored, the last 2 are dropped.
    FRecentFolders = settings.value(QStringLiteral("RecentFolders")).toStringList();
    while (FRecentFolders.size() > kRecentFolders)
        FRecentFolders.removeLast();
    // The combo is filled once the recent folders are known, and the stored path is set after the
    // fill, the same order AddRecentFolder keeps.
    FillDriveCombo();
    if (settings.value(QStringLiteral("Source")).toString() == u"Path")
        rbCustomPath->setChecked(true);
    if (const QString path = settings.value(QStringLiteral("Path")).toString(); !path.isEmpty())
        cmbCustomPath->setEditText(path);
    // The filter keys are read only if "ModifiedBefore" exists; SaveChoices writes them all
    // together, so on a first run every filter keeps its default.
    if (settings.contains(QStringLiteral("ModifiedBefore"))) {
        chModifiedBefore->setChecked(settings.value(QStringLiteral("ModifiedBefore")).toBool());
        const QDateTime date = QDateTime::fromString(
            settings.value(QStringLiteral("ModifiedBeforeDate")).toString(), Qt::ISODate);
        if (date.isValid())
            dtpDate->setDateTime(date);
        chLessThan->setChecked(settings.value(QStringLiteral("LessThan")).toBool());
        edtLessThan->setText(settings.value(QStringLiteral("LessThanValue")).toString());
        // A missing unit reads as 0; an index outside the combo, such as 5 with 3 entries, keeps
        // the current unit.
        const int unit = settings.value(QStringLiteral("LessThanUnit")).toInt();
        if (unit >= 0 && unit < cbSizeUnits->count())
            cbSizeUnits->setCurrentIndex(unit);
        chPattern->setChecked(settings.value(QStringLiteral("Pattern")).toBool());
        edtPattern->setText(settings.value(QStringLiteral("PatternText")).toString());
    }
    // The -1 default means a missing or out-of-range mode leaves the current page shown.
    const int mode = settings.value(QStringLiteral("Mode"), -1).toInt();
    if (mode >= 0 && mode < int(kModeCount))
        ActivatePage(mode);
    const QByteArray geometry = settings.value(QStringLiteral("Geometry")).toByteArray();
    // A missing "Maximized" reads as true, so geometry is restored only for a window saved
    // unmaximized; the maximized flag is cleared first so the geometry applies to a normal window.
    if (!geometry.isEmpty() && !settings.value(QStringLiteral("Maximized"), true).toBool()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        restoreGeometry(geometry);
    }
}

// Every key is written on each call, and sync writes them out at once. FormCloseQuery and
// FormDestroy both call this.
void TfrmMain::SaveChoices()
{
    QSettings settings = ChoiceSettings();
    settings.beginGroup(QStringLiteral("Window"));
    settings.setValue(QStringLiteral("Source"),
                      rbCustomPath->isChecked() ? QStringLiteral("Path") : QStringLiteral("All"));
    settings.setValue(QStringLiteral("Path"), cmbCustomPath->currentText());
    settings.setValue(QStringLiteral("RecentFolders"), FRecentFolders);
    settings.setValue(QStringLiteral("ModifiedBefore"), chModifiedBefore->isChecked());
    settings.setValue(QStringLiteral("ModifiedBeforeDate"),
                      dtpDate->dateTime().toString(Qt::ISODate));
    settings.setValue(QStringLiteral("LessThan"), chLessThan->isChecked());
    settings.setValue(QStringLiteral("LessThanValue"), edtLessThan->text());
    settings.setValue(QStringLiteral("LessThanUnit"), cbSizeUnits->currentIndex());
    settings.setValue(QStringLiteral("Pattern"), chPattern->isChecked());
    settings.setValue(QStringLiteral("PatternText"), edtPattern->text());
    settings.setValue(QStringLiteral("Mode"), int(ActiveMode()));
    settings.setValue(QStringLiteral("Maximized"), bool(windowState() & Qt::WindowMaximized));
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.endGroup();
    settings.sync();
}

void TfrmMain::AddRecentFolder(const QString &folder)
{
    // Removing before prepending keeps each folder once and moves a repeat to the front: adding B
    // to [A, B] gives [B, A].
    FRecentFolders.removeAll(folder);
    FRecentFolders.prepend(folder);
    while (FRecentFolders.size() > kRecentFolders)
        FRecentFolders.removeLast();
    // Refilling the combo can replace its text, so the typed path is kept and put back afterwards.
    const QString typed = cmbCustomPath->currentText();
    FillDriveCombo();
    cmbCustomPath->setEditText(typed);
}
