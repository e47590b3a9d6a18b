// The main window `TfrmMain`: the frame that every mode and command hangs on.
//
// The window is a coordinator. It builds the frame (menu bar, toolbar row, source
// and filter controls, the four mode pages, the status bar), keeps the mode menu
// and the tabs in step, enables the source and filter controls, runs the language
// menu, the About box and the web-site links, and sets every caption through
// `Translate` (`ApplyTranslations`). The mode views, the canvases, the scan
// control and the result pipeline join it as classes of their own and reach the
// frame through the controls below, which keep their names as members and as
// objectName()s. The scan control (ScanControl.cpp), the result pipeline
// (ResultPipeline.cpp) and the canvases (Canvases.cpp) are members of the window;
// what they share with the mode views lives in `TResultState`.
#pragma once

#include "ResultState.h"
#include "TreemapCanvas.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class ModePage;
class TDupTreemapLayout;
class TDuplicatesCanvasMode;
class TDuplicatesView;
class TFilesInFoldersCanvasMode;
class TFilesInFoldersView;
class TFolderTreemapLayout;
class TFoldersCanvasMode;
class THierTreemapLayout;
class TLargestFilesCanvasMode;
class TOnlyFilesView;
class TOnlyFoldersView;
class TScanTask;
class TTreemapLayout;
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
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;

class TfrmMain : public QMainWindow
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
    // A stage of the result pipeline: the stage text (shown before it runs; none
    // for a step without its own text) and what it does.
    struct TPipelineStage
    {
        const char16_t *Text;
        std::function<void()> Run;
    };
    // What the status line says about the selection of one mode page.
    struct TSelectionInfo
    {
        QString Path;
        QString SizeText;
        int Count = 0;
        QString Text{}; // when set, the status line shows it as it is
    };
    using SelectionStatusRule = std::function<TSelectionInfo()>;

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The state the mode views share with the window.
    TResultState &State() { return FState; }

    // Scan control.
    void btnScanClick();
    void btnStopClick();
    void ClearResults();
    // The "Less than" size in bytes; false when the text is no number.
    bool ParseLessThan(qint64 &bytes) const;
    void ApplyFiltersToContext();
    void UITimerTick();
    void SetDriveLister(DriveLister lister);
    // Runs on the scan task's thread before the scan and after every progress
    // hand-over (tests hold the task there).
    void SetScanProgressHook(std::function<void()> hook);
    bool ScanRunning() const;

    // Result pipeline.
    void FinishScan(bool success, const QString &errorText);
    void FlattenAllFilesFromRoot();
    void BuildDisplayFiles();
    std::vector<TPipelineStage> PipelineStages();

    // Canvases.
    void InvalidateTreemap();
    void InvalidateFolderMap();
    void InvalidateHierMap();
    void InvalidateDupeMap();
    void RebuildLargestFilesTreemap();
    void RebuildFoldersTreemap();
    void RebuildFilesInFoldersTreemap();
    void RebuildDuplicatesTreemap();
    void UpdateSelectionStatus();
    void ShowSelectionStatus(const QString &path, const QString &sizeText, int count);
    // The selection rule of page `page` (0 "Files in Folders" ... 3 "Duplicates");
    // the mode views set theirs.
    void SetSelectionStatusRule(int page, SelectionStatusRule rule);

    // File actions (FileActions.cpp): the selected paths of the active mode page,
    // the six commands of the toolbar and the File menu, the canvas double-clicks.
    QStringList GetSelectedPaths() const;
    void btnOpenClick();
    void SpeedButton1Click();
    void btnOpenExplorerClick();
    void btnShowPropertiesClick();
    void btnRemoveToRecycleBinClick();
    void btnRemoveClick();
    void AfterItemsRemoved();
    void PaintBox1DblClick();
    void PaintBox2DblClick();
    void PaintBox3DblClick();
    void PaintBox4DblClick();

    // The four layouts and the canvas modes that show them.
    std::unique_ptr<TTreemapLayout> FTreemap;
    std::unique_ptr<TFolderTreemapLayout> FFolderMap;
    std::unique_ptr<THierTreemapLayout> FHierMap;
    std::unique_ptr<TDupTreemapLayout> FDupeMap;
    std::unique_ptr<TLargestFilesCanvasMode> FLargestFilesMode;
    std::unique_ptr<TFoldersCanvasMode> FFoldersMode;
    std::unique_ptr<TFilesInFoldersCanvasMode> FFilesInFoldersMode;
    std::unique_ptr<TDuplicatesCanvasMode> FDuplicatesMode;
    std::unique_ptr<TFilesInFoldersView> FFilesInFoldersView;
    std::unique_ptr<TDuplicatesView> FDuplicatesView;
    std::unique_ptr<TOnlyFilesView> FOnlyFilesView;
    std::unique_ptr<TOnlyFoldersView> FOnlyFoldersView;

    // Sets every caption, hint, tab title and column title from `Translate`.
    void ApplyTranslations();
    void SetStatus(const QString &text);
    // The busy or idle state of the toolbar, menu, source and filter controls.
    void SetBusy(bool busy);
    void UpdateSourceControls();
    void UpdateFilterControls();
    void FillDriveCombo();
    void LayoutSideLists();
    // Replaces the folder picker (tests answer it without a dialog).
    void SetFolderPicker(FolderPicker picker);

    // Handlers of the frame's commands.
    void SourceRadioClick();
    void btnBrowseClick();
    void chModifiedBeforeClick();
    void chLessThanClick();
    void ShowToolbar1Click();
    void Exit1Click();
    void FilesinFolders1Click();
    void OnlyFiles1Click();
    void OnlyFolders1Click();
    void Duplicates1Click();
    void PageControl1Change();

    // Language menu, About box and links.
    void BuildLanguageMenu();
    void LanguageItemClick(QAction *item);
    void SaveCurrentLanguage();
    void btnAboutClick();
    void btnWEbsiteClick();
    void ContactUs1Click();
    void utorial1Click();
    // The About box's text, lines joined by CR LF.
    QString AboutText() const;

    // Menu bar `MainMenu1`.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QMenu *Run1 = nullptr;
    QMenu *View1 = nullptr;
    QMenu *Help1 = nullptr;
    QMenu *Mode1 = nullptr;
    QMenu *mmLanguage = nullptr;
    QAction *Open1 = nullptr;
    QAction *CopyPath1 = nullptr;
    QAction *OpeninExplorer1 = nullptr;
    QAction *ShowProperties1 = nullptr;
    QAction *RemovetoRecycleBin1 = nullptr;
    QAction *RemoveCompletely1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Scan1 = nullptr;
    QAction *Stop1 = nullptr;
    QAction *FilesinFolders1 = nullptr;
    QAction *OnlyFiles1 = nullptr;
    QAction *OnlyFolders1 = nullptr;
    QAction *Duplicates1 = nullptr;
    QAction *ShowToolbar1 = nullptr;
    QAction *utorial1 = nullptr;
    QAction *ContactUs1 = nullptr;
    QAction *VisitWebsite1 = nullptr;
    QAction *About1 = nullptr;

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
    QProgressBar *pb = nullptr;

    // The page control and its pages, in page order.
    QTabWidget *PageControl1 = nullptr;
    ModePage *TabSheet3 = nullptr;          // "Files in Folders"
    ModePage *TabSheet1 = nullptr;          // "Only Files"
    ModePage *TabSheet2 = nullptr;          // "Only Folders"
    ModePage *TabSheetDuplicates = nullptr; // "Duplicates"

    // The parts of the pages, named as the views and canvases know them.
    QWidget *pnlTop_FilesInFolders = nullptr;
    QWidget *pnlTop_LargestFiles = nullptr;
    QWidget *pnlTop_Folders = nullptr;
    QWidget *Panel1 = nullptr;
    TTreemapCanvas *PaintBox3 = nullptr;
    TTreemapCanvas *PaintBox1 = nullptr;
    TTreemapCanvas *PaintBox2 = nullptr;
    TTreemapCanvas *PaintBox4 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *pnlBottom1 = nullptr;
    QWidget *pnlBottom2 = nullptr;
    QWidget *Panel3 = nullptr;
    QSplitter *Splitter4 = nullptr;
    QSplitter *SplitterLeft = nullptr;
    QSplitter *Splitter3 = nullptr;
    QSplitter *Splitter5 = nullptr;
    QTreeWidget *tvFoldersAndFiles = nullptr;
    QTreeWidget *tvFileExtensions = nullptr;
    QTreeWidget *lvFiles = nullptr;
    QTreeWidget *lvExt = nullptr;
    QTreeWidget *tvFolders = nullptr;
    QTreeWidget *lvFilesOfSelectedFolder = nullptr;
    QTreeWidget *tvDuplicateFiles = nullptr;
    QTreeWidget *lvDuplicateGroupsColors = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void CreateMenu();
    void CreateTopPanel();
    void CreatePages();
    void CreateStatusBar();
    void SetUpViews();
    void BindCommands();
    void ActivatePage(int index);
    void RepaintCanvases();
    void CreateCanvases();
    void BindCanvasDoubleClicks();
    void FormCloseQuery();
    void FormDestroy();
    void ScanCompleted(const std::shared_ptr<TScanTask> &task);
    void ShowStage(const char16_t *text);
    void ResetProgressBar();
    void RestoreCursor();

    FolderPicker FFolderPicker;
    DriveLister FDriveLister;
    TResultState FState;
    std::shared_ptr<TScanTask> FTask;
    std::function<void()> FScanProgressHook;
    QTimer *FUITimer = nullptr;
    qint64 FExpectedBytesTotal = 0;
    bool FBusyCursor = false;
    std::array<SelectionStatusRule, 4> FSelectionRules;
};
