// The main window `TfrmMain`: the frame that every mode and command hangs on.
//
// The window is a coordinator. It builds the frame (menu bar, toolbar row, source
// and filter controls, the four mode pages, the status bar), keeps the mode menu
// and the tabs in step, enables the source and filter controls, runs the language
// menu, the About box and the web-site links, and sets every caption through
// `Translate` (`ApplyTranslations`). The mode views, the canvases, the scan
// control and the result pipeline join it as classes of their own and reach the
// frame through the controls below, which keep their names as members and as
// objectName()s.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>

class ModePage;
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

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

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
    QWidget *PaintBox3 = nullptr;
    QWidget *PaintBox1 = nullptr;
    QWidget *PaintBox2 = nullptr;
    QWidget *PaintBox4 = nullptr;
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

    FolderPicker FFolderPicker;
};
