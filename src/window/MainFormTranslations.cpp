// `ApplyTranslations`: every caption of the frame from `Translate`, in one place.
// Texts already written into the views, the status line and the language entries
// are left as they are.
#include "MainForm.h"

#include "modes/Mode.h"
#include "translation/translation.h"
#include "widgets/ModePage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

// Each call overwrites every caption below with the text Translate gives now, so running it twice
// leaves the same texts; it ends by repainting the canvases.
void TfrmMain::ApplyTranslations()
{
    File1->setTitle(Translate(u"File"));
    Run1->setTitle(Translate(u"Run"));
    View1->setTitle(Translate(u"View"));
    Help1->setTitle(Translate(u"Help"));
    OpenSavedScan1->setText(Translate(u"Open Saved Scan..."));
    SaveScanAs1->setText(Translate(u"Save Scan As..."));
    Open1->setText(Translate(u"Open / View"));
    CopyPath1->setText(Translate(u"Copy Path"));
    OpeninExplorer1->setText(Translate(u"View in Explorer"));
    ShowProperties1->setText(Translate(u"Show Properties..."));
    RemovetoRecycleBin1->setText(Translate(u"Remove to Recycle Bin"));
    RemoveCompletely1->setText(Translate(u"Remove Completely"));
    Exit1->setText(Translate(u"Exit"));
    Scan1->setText(Translate(u"Scan"));
    Stop1->setText(Translate(u"Stop"));
    Mode1->setTitle(Translate(u"Mode"));
    mmLanguage->setTitle(Translate(u"Language"));
    ShowToolbar1->setText(Translate(u"Show Toolbar"));
    Sizes1->setTitle(Translate(u"Sizes"));
    ApparentSize1->setText(Translate(u"Apparent size"));
    SizeOnDisk1->setText(Translate(u"Size on disk"));
    CountHardLinks1->setText(Translate(u"Count hard links at every name"));
    // Runs right after the three size entries get their new texts.
    ShowSizeChoice();
    utorial1->setText(Translate(u"Tutorial"));
    ContactUs1->setText(Translate(u"Contact Us"));
    VisitWebsite1->setText(Translate(u"Visit Website"));
    About1->setText(Translate(u"About..."));

    btnOpen->setToolTip(Translate(u"Open / View"));
    btnCopyPath->setToolTip(Translate(u"Copy path(s) to clipboard"));
    btnOpenExplorer->setToolTip(Translate(u"Open containing folder"));
    btnShowProperties->setToolTip(Translate(u"Show Properties..."));
    btnRemoveToRecycleBin->setToolTip(Translate(u"Move to Recycle Bin"));
    btnRemove->setToolTip(Translate(u"Delete permanently"));
    btnScan->setToolTip(Translate(u"Scan"));
    btnStop->setToolTip(Translate(u"Stop"));
    btnWEbsite->setToolTip(Translate(u"Visit Website"));
    btnAbout->setToolTip(Translate(u"About..."));

    // Each mode: its View > Mode entry, its tab and the texts of its page.
    for (const TModeSpec &spec : ModeTable()) {
        // The title is translated once and used for both the View > Mode entry and the tab, so the
        // two always show the same text.
        const QString title = Translate(spec.Title);
        // FModeEntries, FPages and FModes are indexed by the mode's Id cast to size_t, so each of
        // them needs a slot for every Id that ModeTable lists.
        FModeEntries[size_t(spec.Id)]->setText(title);
        // The tab is looked up through its page rather than by the mode's place in ModeTable, so
        // the tab order need not follow the table.
        PageControl1->setTabText(PageControl1->indexOf(FPages[size_t(spec.Id)]), title);
        // The mode sets the texts of its own page; this function only sets its entry and its tab.
        FModes[size_t(spec.Id)]->Retranslate();
    }

    gbSource->setTitle(Translate(u"Sources"));
    rbAllDrives->setText(Translate(u"All Drives"));
    rbCustomPath->setText(Translate(u"Path:"));
    btnBrowse->setText(Translate(u"Browse..."));
    gbFilters->setTitle(Translate(u"Exclude Files"));
    chModifiedBefore->setText(Translate(u"Modified before:"));
    chLessThan->setText(Translate(u"Less than"));
    // Renaming the items in place keeps the selected unit.
    const QString units[] = {Translate(u"Bytes"), Translate(u"KB"), Translate(u"MB"),
                             Translate(u"GB"), Translate(u"TB")};
    // The five items of cbSizeUnits are taken to be in the same order as units, from Bytes to TB;
    // only their texts change, not the current index.
    for (int i = 0; i < 5; ++i)
        cbSizeUnits->setItemText(i, units[i]);
    chPattern->setText(Translate(u"Pattern"));
    // These two steps come after every caption above has its translated text.
    UpdateResultOrigin();
    AssignWindowAccessKeys();

    RepaintCanvases();
}
