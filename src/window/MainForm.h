// The main window `TfrmMain`: the frame that every mode and command hangs on.
//
// The window is a coordinator. It builds the frame (menu bar, toolbar row,
// source and filter controls, the tab pages, the status bar), runs the scan
// control (MainFormScan.cpp) and the result pipeline (MainFormPipeline.cpp),
// hands the file commands the active mode's selection (MainFormActions.cpp),
// keeps the status line (MainFormStatus.cpp), runs the language menu, the About
// box and the web-site links (MainFormMenu.cpp), and sets every caption through
// `Translate` (MainFormTranslations.cpp).
//
// The modes are made from the mode table (ModeTable.h), one object per tab page,
// held in an array indexed by `TModeId`. Each gets a `TModeContext` (its page,
// the read-only result, the run state, this window as its status sink, the file
// actions), never the window itself. The frame's controls keep their names as
// members and as objectName()s; the modes' controls are named by the table.
#pragma once

#include "modes/ItemActions.h"
#include "modes/ModeContext.h"
#include "modes/ModeTable.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qs::savedscan {
struct TSavedScanInfo;
}
class IMode;
class IResultSource;
class TModePage;
class TScanTask;
struct TScanOutcome;
struct TPipelineStage;
class QTimer;
class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

class TfrmMain : public QMainWindow, private IStatusSink
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    // Shows the folder picker: parent, title, start folder; returns the chosen
    // folder or an empty text when the user cancels.
    using FolderPicker = std::function<QString(QWidget *, const QString &, const QString &)>;

    // The drives that "All Drives" scans (tests give their own folders); called on
    // the user-interface thread and again on the scan task's thread.
    using DriveLister = std::function<QStringList()>;
    // The used bytes of a drive, which the progress bar of "All Drives" fills to.
    using UsedBytesReader = std::function<qint64(const QString &)>;

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The result shown, and the run state with the last scan's context.
    const TScanResult &Result() const { return FResult; }
    const TRunState &State() const { return FState; }

    // The modes, by id.
    IMode &Mode(TModeId id) const { return *FModes[size_t(id)]; }
    TModePage &Page(TModeId id) const { return *FPages[size_t(id)]; }
    // Shows a mode's page as its View > Mode entry does.
    void ShowMode(TModeId id);

    // Scan control: the Scan command, the drives of "All Drives" (tests give their
    // own folders), a hook that runs on the scan task's thread before the scan and
    // after every progress hand-over (tests hold the task there).
    void btnScanClick();
    void SetDriveLister(DriveLister lister, UsedBytesReader usedBytes = {});
    void SetScanProgressHook(std::function<void()> hook);
    bool ScanRunning() const;
    // The "Less than" size in bytes; false when the text is no number.
    bool ParseLessThan(qint64 &bytes) const;

    // Where results come from (see scan/ResultSource.h). Both are refused (false;
    // what was given is dropped) while a scan or a result pipeline runs.
    //
    // Runs `source` as the Scan command runs the disk scanner: the previous result
    // is cleared, the source runs on the scan task's thread with the filters of
    // the window in its context, its progress shows in the status line, Stop
    // cancels it (or abandons it when it does not end), and its tree is then shown.
    bool ScanFrom(std::unique_ptr<IResultSource> source);
    // Shows a finished tree in every mode: clears the previous result, runs the
    // result pipeline with the window busy (Stop cancels it) and returns when the
    // window is idle again. `roots` are the folders the tree was read from
    // (qs::platform::RecordScanRoot); Delete and Trash act only inside them, so
    // with none they refuse.
    bool ShowResult(std::unique_ptr<TDirNode> root, qs::platform::ScanRoots roots);

    // The status line: the active mode's selection, or a text of the window.
    void UpdateSelectionStatus();
    void SetStatus(const QString &text) override;
    // Every text written to the status line is also handed to `observer` (tests
    // and the window benchmark follow the pipeline's texts).
    void SetStatusObserver(std::function<void(const QString &)> observer);
    // The busy or idle state of the toolbar, menu, source and filter controls.
    void SetBusy(bool busy);

    // File actions (MainFormActions.cpp): the selected paths of the active mode,
    // and the commands that move them to the trash or delete them.
    QStringList GetSelectedPaths() const;
    void btnRemoveToRecycleBinClick();
    void btnRemoveClick();

    // The folder picker of Browse (tests answer it without a dialog), and Browse.
    void SetFolderPicker(FolderPicker picker);
    void btnBrowseClick();

    // Saved scans (MainFormSavedScan.cpp). The file picker: parent, title,
    // start path, true to pick a file to save to; empty when the user cancels.
    using FilePicker =
        std::function<QString(QWidget *, const QString &, const QString &, bool save)>;
    void SetFilePicker(FilePicker picker);
    // Reads a saved scan on a worker thread (Stop cancels it) and shows it in
    // every mode; false when refused because a scan or a pipeline runs.
    bool OpenSavedScan(const QString &path);
    // True while the shown result was opened from a saved scan: it may describe
    // another machine, so nothing of it is trashed or deleted.
    bool ResultFromSavedScan() const { return FResult.FRoot && !FOrigin.SavedFile.isEmpty(); }

    // A Language menu entry.
    void LanguageItemClick(QAction *item);

    // Menu bar `MainMenu1`; the View > Mode entries come from the mode table.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QMenu *Run1 = nullptr;
    QMenu *View1 = nullptr;
    QMenu *Help1 = nullptr;
    QMenu *Mode1 = nullptr;
    QMenu *mmLanguage = nullptr;
    // View > Sizes (MainFormSizes.cpp).
    QMenu *Sizes1 = nullptr;
    QAction *ApparentSize1 = nullptr;
    QAction *SizeOnDisk1 = nullptr;
    QAction *CountHardLinks1 = nullptr;
    QAction *OpenSavedScan1 = nullptr;
    QAction *SaveScanAs1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *CopyPath1 = nullptr;
    QAction *OpeninExplorer1 = nullptr;
    QAction *ShowProperties1 = nullptr;
    QAction *RemovetoRecycleBin1 = nullptr;
    QAction *RemoveCompletely1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Scan1 = nullptr;
    QAction *Stop1 = nullptr;
    QAction *ShowToolbar1 = nullptr;
    QAction *utorial1 = nullptr;
    QAction *ContactUs1 = nullptr;
    QAction *VisitWebsite1 = nullptr;
    QAction *About1 = nullptr;
    // The menu of a right-click or the menu key on a page's canvas and lists.
    QMenu *FContextMenu = nullptr;

    // Top panel: toolbar row and the source and filter groups.
    QWidget *pnlTop = nullptr;
    QWidget *Panel4 = nullptr;
    QToolButton *btnScan = nullptr;
    QToolButton *btnStop = nullptr;
    QToolButton *btnOpen = nullptr;
    QToolButton *btnCopyPath = nullptr;
    QToolButton *btnOpenExplorer = nullptr;
    QToolButton *btnShowProperties = nullptr;
    QToolButton *btnRemoveToRecycleBin = nullptr;
    QToolButton *btnRemove = nullptr;
    QToolButton *btnWEbsite = nullptr;
    QToolButton *btnAbout = nullptr;
    QGroupBox *gbSource = nullptr;
    QRadioButton *rbAllDrives = nullptr;
    QRadioButton *rbCustomPath = nullptr;
    QComboBox *cmbCustomPath = nullptr;
    QPushButton *btnBrowse = nullptr;
    QGroupBox *gbFilters = nullptr;
    QCheckBox *chModifiedBefore = nullptr;
    QDateTimeEdit *dtpDate = nullptr;
    QCheckBox *chLessThan = nullptr;
    QLineEdit *edtLessThan = nullptr;
    QComboBox *cbSizeUnits = nullptr;
    QCheckBox *chPattern = nullptr;
    QLineEdit *edtPattern = nullptr;

    // Status bar.
    QWidget *panStatus = nullptr;
    QLabel *lblStatus = nullptr;
    // While a scan runs: the time it has taken and the files it reads a second.
    QLabel *lblScanRate = nullptr;
    // Which size the views show.
    QLabel *lblSizes = nullptr;
    QProgressBar *pb = nullptr;

    // The page control; its pages are the modes' pages, in table order.
    QTabWidget *PageControl1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The active mode: the mode of the shown tab page.
    TModeId ActiveMode() const;

    // Scan control (MainFormScan.cpp).
    void btnStopClick();
    void ClearResults();
    void ApplyFiltersToContext();
    void UITimerTick();

    // Result pipeline (MainFormPipeline.cpp): shows the outcome's tree, or
    // reports its failure.
    void FinishScan(TScanOutcome outcome);
    // Shapes the tree (sizes in order, the flat file list) and makes it the result.
    void FlattenAllFilesFromRoot(std::unique_ptr<TDirNode> root);
    void BuildDisplayFiles();
    // Runs `work` on the window's worker pool while pending messages run here,
    // calling `tick` between them; raises the work's error here.
    void RunOffThread(const std::function<void()> &work, const std::function<void()> &tick = {});
    // Starts `work` on the window's worker pool and returns at once.
    std::shared_ptr<TOffThreadJob> StartOffThread(std::function<void()> work);
    // Every stage of the pipeline, the window's and the modes', in running order;
    // the first makes `outcome`'s tree the result.
    std::vector<TPipelineStage> PipelineStages(TScanOutcome &outcome);

    void ShowSelectionStatus(const QString &path, const QString &sizeText, int count);

    // The other commands of the toolbar and the File menu (MainFormActions.cpp).
    void btnOpenClick();
    void SpeedButton1Click();
    void btnOpenExplorerClick();
    void btnShowPropertiesClick();
    // Asks, then moves the selected items to the trash or deletes them for good.
    void RemoveSelected(bool toRecycleBin);
    void AfterItemsRemoved();

    // Sets every caption, hint, tab title and column title from `Translate`.
    void ApplyTranslations();
    // Keys and the context menu (MainFormKeys.cpp): the commands on the selected
    // items in menu order (null for a separator), their keys and the menu of
    // the pages' views, and the access keys of the menus and buttons.
    QList<QAction *> ItemCommands() const;
    void SetUpKeys();
    void ShowContextMenu(const QPoint &globalPos);
    void AssignWindowAccessKeys();
    // The choices remembered from the last run (MainFormSettings.cpp): read when
    // the window opens, written when it closes; a folder scanned goes first in
    // the Path box's list.
    void LoadChoices();
    void SaveChoices();
    void AddRecentFolder(const QString &folder);
    void UpdateSourceControls();
    void UpdateFilterControls();
    void FillDriveCombo();
    void LayoutSideLists();

    // Handlers of the frame's commands.
    void SourceRadioClick();
    void chModifiedBeforeClick();
    void chLessThanClick();
    void ShowToolbar1Click();
    void Exit1Click();
    // A View > Mode entry.
    void ModeEntryClick(TModeId id);
    void PageControl1Change();

    // Saved scans.
    void OpenSavedScan1Click();
    void SaveScanAs1Click();
    // Starts writing the shown result as a saved scan on a worker thread, so a
    // big tree does not freeze the window; false when refused (nothing shown, or
    // a scan, a pipeline or another save runs). Until it is written, nothing
    // that changes or replaces the result can start; then the status line says
    // where it went, or a message box why it failed.
    bool SaveScanAs(const QString &path);
    bool Saving() const { return FSaveThread.joinable(); }

    // The Sizes menu (MainFormSizes.cpp): made with the View menu from the
    // saved choice; a change is saved and shown again on the same tree.
    void CreateSizesMenu();
    void ShowSizeChoice();
    void SizesEntryClick();

    // Language menu, About box and links (MainFormMenu.cpp).
    void BuildLanguageMenu();
    void SaveCurrentLanguage();
    void btnAboutClick();
    void btnWEbsiteClick();
    void ContactUs1Click();
    void utorial1Click();
    // The About box's text, lines joined by line breaks.
    QString AboutText() const;

    // The status sink the modes write to.
    void SetProgress(qint64 value, qint64 maximum) override;
    void ShowNow() override;
    void SelectionChanged() override;

    void FormCreate();
    void CreateMenu();
    void CreateTopPanel();
    void CreatePages();
    void CreateModes();
    void CreateStatusBar();
    void CreateScanTimers();
    void PrepareScan();
    void StartTask(std::unique_ptr<IResultSource> source);
    void AbandonTask();
    void BindCommands();
    void ActivatePage(int index);
    void RepaintCanvases();
    void FormCloseQuery();
    void FormDestroy();
    void ScanCompleted(const std::shared_ptr<TScanTask> &task);
    // Where the shown result came from: a saved scan's file (empty for a scan of
    // this machine) and when it was scanned (seconds since 1970 UTC, 0 unknown).
    struct TResultOrigin
    {
        QString SavedFile;
        qint64 ScannedAt = 0;
        // What the saved scan says about itself, filled by its reader.
        std::shared_ptr<const qs::savedscan::TSavedScanInfo> SavedInfo;
    };
    qint64 ScannedAt() const;
    // The title, Save and the Trash and Delete commands follow the origin.
    void UpdateResultOrigin();
    // The error box for a saved scan that could not be read: its title and text
    // name the file, and the text says why in words, in the chosen language.
    void ShowSavedScanFailure(const TScanOutcome &outcome);
    // Shows why Trash and Delete do nothing on a saved scan; true when refused.
    bool RefuseRemovalFromSavedScan();
    // Runs on this thread once the save's worker has ended; `error` is empty
    // when the file was written.
    void SaveFinished(const QString &path, const QString &error);
    void ShowStage(const char16_t *text);
    void LayOutHiddenPages();
    void WaitForCanvases();
    void ResetProgressBar();
    void SetBusyCursor();
    void RestoreCursor();

    FolderPicker FFolderPicker;
    FilePicker FFilePicker;
    TResultOrigin FOrigin;
    // What every result's sizes show; applied as the pipeline shapes the tree.
    TSizeChoice FSizeChoice;
    DriveLister FDriveLister;
    UsedBytesReader FUsedBytes;
    QStringList FRecentFolders;
    std::function<void(const QString &)> FStatusObserver;
    // The modes hold references to these: they are declared before the modes and
    // outlive them.
    TScanResult FResult;
    TRunState FState;
    TItemActions FActions;
    // The threads that the canvases build their layouts on and that the pipeline's
    // long steps run on; declared before the modes, which wait for their builds
    // when they go.
    QThreadPool FWorkers;
    TOffThreadRunner FRunOffThread;
    TOffThreadStarter FStartOffThread;
    std::array<TModePage *, kModeCount> FPages{};
    std::array<QAction *, kModeCount> FModeEntries{};
    std::array<std::unique_ptr<IMode>, kModeCount> FModes;
    std::shared_ptr<TScanTask> FTask;
    std::function<void()> FScanProgressHook;
    QTimer *FUITimer = nullptr;
    QTimer *FAbandonTimer = nullptr;
    qint64 FExpectedBytesTotal = 0;
    // Started with each scan, for its elapsed time and rate.
    QElapsedTimer FScanClock;
    bool FBusyCursor = false;
    // Writes a saved scan while it runs; joined before the tree goes.
    std::thread FSaveThread;
};
