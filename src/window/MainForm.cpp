/*
 * Builds the main window's frame and wires its simple controls. The constructor sets up the worker
 * pool and the off-thread hooks, makes the menu, top panel, tab pages and status bar, stacks them
 * in one vertical layout, binds commands, and runs FormCreate last. FormCreate makes one mode per
 * page from the mode table, each given a context holding its page, the result, the run state, this
 * window and the hooks, then loads remembered choices and applies translations. The enabled state
 * of the source and filter editors is derived from the radios, the check boxes and the busy state,
 * and is recomputed by UpdateSourceControls, UpdateFilterControls and SetBusy.
 */
#include "MainForm.h"

#include "ToolbarIcons.h"
#include "modes/Mode.h"
#include "platform/Drives.h"
#include "platform/ResourceUse.h"
#include "translation/translation.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FlowLayout.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Design sizes, in pixels at 96 pixels per inch.
constexpr int kToolbarRowHeight = 41;
constexpr int kToolbarMargin = 8;
constexpr QSize kToolButtonSize(60, 41);
constexpr QSize kToolIconSize(35, 35);
// The least width of the path box; the room beside and between the rows of
// the source and filter controls.
constexpr int kPathBoxMinWidth = 240;
constexpr int kSourceSpacing = 8;
constexpr int kFilterSpacing = 18;
constexpr int kRowSpacing = 4;
constexpr int kStatusBarHeight = 27;
constexpr QSize kProgressBarSize(314, 16);

template <typename T> T *Named(T *widget, const char *name)
{
    // The name is set from Latin-1 and the same pointer is returned, so a widget can be created
    // and named in one expression.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QToolButton *MakeToolButton(QWidget *parent, const char *name, QStringView iconName)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    button->setFixedSize(kToolButtonSize);
    button->setIconSize(kToolIconSize);
    button->setIcon(ToolbarIcon(iconName));
    // Without focus, clicking a tool button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The locale's short date with the full year: the picker shows a date only.
QString DatePickerFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened, so "dd/MM/yy" becomes "dd/MM/yyyy". A format that already holds
    // "yyyy" is skipped, since replacing there would give "yyyyyyyy".
    if (!format.contains(u"yyyy"))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent),
      FFolderPicker([](QWidget *owner, const QString &title, const QString &start) {
          return QFileDialog::getExistingDirectory(owner, title, start);
      }),
      FFilePicker([](QWidget *owner, const QString &title, const QString &start, bool save) {
          // One filter lists saved-scan files and one lists all files; `save` chooses between the
          // save dialog and the open dialog.
          const QString filter = Translate(u"Saved scans") +
                                 QStringLiteral(" (*.json *.json.gz *.gz);;") +
                                 Translate(u"All files") + QStringLiteral(" (*)");
          return save ? QFileDialog::getSaveFileName(owner, title, start, filter)
                      : QFileDialog::getOpenFileName(owner, title, start, filter);
      }),
      FDriveLister(&qs::platform::ListDrives)
{
    setObjectName(QStringLiteral("frmMain"));
    // A result's per-file arrays are built and dropped on every result and resize.
    qs::platform::ReturnLargeBlocksWhenFreed();
    // One thread more than the cores: the duplicate grouping runs beside the
    // layout builds, and a short step of the pipeline still finds a thread.
    FWorkers.setMaxThreadCount(std::max(2, QThread::idealThreadCount()) + 1);
    // Both hooks capture this window. They must be set before CreateModes copies them into each
    // mode's context, which happens later in FormCreate.
    FRunOffThread = [this](const std::function<void()> &work, const std::function<void()> &tick) {
        RunOffThread(work, tick);
    };
    FStartOffThread = [this](std::function<void()> work) {
        return StartOffThread(std::move(work));
    };
    // The panels must exist before they go into the layout. FormCreate runs last, once every
    // control it fills, connects and enables has been made.
    CreateMenu();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    CreateTopPanel();
    CreatePages();
    CreateStatusBar();
    layout->addWidget(pnlTop);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(panStatus);
    BindCommands();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // FormDestroy runs in the destructor body, while every member still exists.
    FormDestroy();
}

TModeId TfrmMain::ActiveMode() const
{
    const int page = PageControl1->currentIndex();
    // The tab index is taken as the mode id. An index out of range, such as -1 when no tab is
    // current, falls back to the table's first mode.
    return page >= 0 && page < int(kModeCount) ? TModeId(page) : ModeTable().front().Id;
}

void TfrmMain::ShowMode(TModeId id)
{
    ActivatePage(int(id));
}

void TfrmMain::FormCreate()
{
    UpdateResultOrigin();
    // Where no window manager maximizes the window (a bare X server), it still
    // covers the screen.
    if (const QScreen *shown = screen())
        setGeometry(shown->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    // Both radios report `toggled`, so one switch calls SourceRadioClick twice, once per button;
    // it only recomputes enabled states.
    connect(rbAllDrives, &QRadioButton::toggled, this, &TfrmMain::SourceRadioClick);
    connect(rbCustomPath, &QRadioButton::toggled, this, &TfrmMain::SourceRadioClick);
    FillDriveCombo();
    UpdateSourceControls();
    CreateScanTimers();
    CreateModes();
    // The idle state enables Scan, disables Stop and writes "Ready", so the menu actions from
    // CreateMenu must already exist.
    SetBusy(false);
    // The handlers are called directly to match the editors to the initial check boxes; chPattern
    // starts checked.
    chModifiedBeforeClick();
    chLessThanClick();
    RepaintCanvases();
    LayoutSideLists();
    BuildLanguageMenu();
    SetUpKeys();
    LoadChoices();
    // LoadChoices may change the radio and the path list, so the source controls are recomputed
    // after it. ApplyTranslations comes last and sets every caption.
    UpdateSourceControls();
    ApplyTranslations();
}

void TfrmMain::CreateTopPanel()
{
    pnlTop = Named(new QWidget(this), "pnlTop");
    auto *topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);

    Panel4 = Named(new QWidget(pnlTop), "Panel4");
    // The height adds only the top margin, matching the row's zero bottom margin.
    Panel4->setFixedHeight(kToolbarMargin + kToolbarRowHeight);
    auto *row = new QHBoxLayout(Panel4);
    row->setContentsMargins(kToolbarMargin, kToolbarMargin, kToolbarMargin, 0);
    row->setSpacing(0);
    btnScan = MakeToolButton(Panel4, "btnScan", u"scan");
    btnStop = MakeToolButton(Panel4, "btnStop", u"stop");
    btnOpen = MakeToolButton(Panel4, "btnOpen", u"open-file");
    btnCopyPath = MakeToolButton(Panel4, "btnCopyPath", u"clipboard");
    btnOpenExplorer = MakeToolButton(Panel4, "btnOpenExplorer", u"open-folder");
    btnShowProperties = MakeToolButton(Panel4, "btnShowProperties", u"file-properties");
    btnRemoveToRecycleBin = MakeToolButton(Panel4, "btnRemoveToRecycleBin", u"recycle");
    btnRemove = MakeToolButton(Panel4, "btnRemove", u"delete-file");
    btnWEbsite = MakeToolButton(Panel4, "btnWEbsite", u"domain");
    btnAbout = MakeToolButton(Panel4, "btnAbout", u"info (2)");
    // The eight item and scan buttons sit on the left, and the stretch pushes website and about to
    // the right end.
    for (QToolButton *button : {btnScan, btnStop, btnOpen, btnCopyPath, btnOpenExplorer,
                                btnShowProperties, btnRemoveToRecycleBin, btnRemove})
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(btnWEbsite);
    row->addWidget(btnAbout);
    topLayout->addWidget(Panel4);

    auto *groups = new QHBoxLayout;
    groups->setContentsMargins(kToolbarMargin, 0, kToolbarMargin, 4);
    topLayout->addLayout(groups);

    // Both boxes put their controls on as many rows as the window's width
    // needs; a check box stays with its editors, "Path:" with its box and button.
    gbSource = Named(new QGroupBox(pnlTop), "gbSource");
    auto *source = new TFlowLayout(gbSource, kSourceSpacing, kRowSpacing);
    rbAllDrives = Named(new QRadioButton(gbSource), "rbAllDrives");
    rbAllDrives->setChecked(true);
    rbCustomPath = Named(new QRadioButton(gbSource), "rbCustomPath");
    cmbCustomPath = Named(new QComboBox(gbSource), "cmbCustomPath");
    cmbCustomPath->setEditable(true);
    // The combo never adds typed paths to its own list; FillDriveCombo alone fills it.
    cmbCustomPath->setInsertPolicy(QComboBox::NoInsert);
    cmbCustomPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // However long the captions beside it are in a language, the path box keeps
    // room for a path the user can read.
    cmbCustomPath->setMinimumWidth(kPathBoxMinWidth);
    btnBrowse = Named(new QPushButton(gbSource), "btnBrowse");
    source->addWidget(rbAllDrives);
    auto *path = new QHBoxLayout;
    path->addWidget(rbCustomPath);
    path->addWidget(cmbCustomPath, 1);
    path->addWidget(btnBrowse);
    source->AddLayout(path, true);
    groups->addWidget(gbSource);

    gbFilters = Named(new QGroupBox(pnlTop), "gbFilters");
    auto *filters = new TFlowLayout(gbFilters, kFilterSpacing, kRowSpacing);
    chModifiedBefore = Named(new QCheckBox(gbFilters), "chModifiedBefore");
    dtpDate = Named(new QDateTimeEdit(gbFilters), "dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(DatePickerFormat());
    // The picker shows the date only; the time of day stays with the value.
    dtpDate->setDateTime(QDateTime(QDate(2026, 1, 14), QTime(0, 4, 41)));
    chLessThan = Named(new QCheckBox(gbFilters), "chLessThan");
    edtLessThan = Named(new QLineEdit(QStringLiteral("1"), gbFilters), "edtLessThan");
    edtLessThan->setMaximumWidth(70);
    cbSizeUnits = Named(new QComboBox(gbFilters), "cbSizeUnits");
    cbSizeUnits->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The five unit entries start empty and get their captions from ApplyTranslations. The first
    // one is selected with the default "1".
    for (int i = 0; i < 5; ++i)
        cbSizeUnits->addItem(QString());
    cbSizeUnits->setCurrentIndex(0);
    chPattern = Named(new QCheckBox(gbFilters), "chPattern");
    chPattern->setChecked(true);
    edtPattern =
        Named(new QLineEdit(QStringLiteral("*.sys;*somefilename*"), gbFilters), "edtPattern");
    edtPattern->setMinimumWidth(170);
    // A widget whose horizontal policy is Expanding gets stretch 1 and the others get 0, so spare
    // row width goes to the editors that can use it.
    const auto cluster = [](std::initializer_list<QWidget *> widgets) {
        auto *row = new QHBoxLayout;
        for (QWidget *widget : widgets)
            row->addWidget(
                widget, widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ? 1 : 0);
        return row;
    };
    filters->AddLayout(cluster({chModifiedBefore, dtpDate}));
    filters->AddLayout(cluster({chLessThan, edtLessThan, cbSizeUnits}));
    filters->AddLayout(cluster({chPattern, edtPattern}), true);
    // The filters take the width the sources leave; when both do not fit on
    // one row they give up width in equal parts (a stretch factor would make
    // the filters give up all of it first and wrap onto more rows).
    gbFilters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    groups->addWidget(gbFilters);

    connect(chModifiedBefore, &QCheckBox::toggled, this, &TfrmMain::chModifiedBeforeClick);
    connect(chLessThan, &QCheckBox::toggled, this, &TfrmMain::chLessThanClick);
    // chPattern shares chLessThanClick. Both handlers only call UpdateFilterControls, so any check
    // box recomputes every editor.
    connect(chPattern, &QCheckBox::toggled, this, &TfrmMain::chLessThanClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmMain::btnBrowseClick);
}

void TfrmMain::CreatePages()
{
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->setDocumentMode(true);
    for (const TModeSpec &spec : ModeTable()) {
        // Pages are stored in FPages by id and added as tabs in table order. Their empty titles
        // are set by ApplyTranslations.
        auto *page = new TModePage(spec.PageNames, spec.LowerHeight, spec.SideList, PageControl1);
        FPages[size_t(spec.Id)] = page;
        PageControl1->addTab(page, QString());
    }
    PageControl1->setCurrentIndex(0);
    // The signal is connected after the tabs are added, so adding them calls no handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMain::PageControl1Change);
}

void TfrmMain::CreateModes()
{
    for (const TModeSpec &spec : ModeTable()) {
        const TModeContext context{
            *FPages[size_t(spec.Id)], FResult, FState, *this, FActions, FRunOffThread,
            FStartOffThread};
        // FModes owns each mode made; the modes are built only after every page exists.
        FModes[size_t(spec.Id)] = spec.Make(context);
        // Resizes and the pipeline build the canvas's layouts on the workers.
        FPages[size_t(spec.Id)]->Canvas()->SetBuildPool(&FWorkers);
    }
}

void TfrmMain::CreateStatusBar()
{
    panStatus = Named(new QWidget(this), "panStatus");
    panStatus->setFixedHeight(kStatusBarHeight);
    auto *layout = new QHBoxLayout(panStatus);
    layout->setContentsMargins(8, 0, 8, 0);
    lblStatus = Named(new TElidedLabel(panStatus), "lblStatus");
    pb = Named(new QProgressBar(panStatus), "pb");
    pb->setFixedSize(kProgressBarSize);
    pb->setTextVisible(false);
    lblScanRate = Named(new QLabel(panStatus), "lblScanRate");
    // The rate label stays hidden until a scan shows it, and SetBusy(false) hides it again.
    lblScanRate->hide();
    lblSizes = Named(new QLabel(panStatus), "lblSizes");
    // The status label takes all spare width, while the other items keep their own sizes.
    layout->addWidget(lblStatus, 1);
    layout->addWidget(lblScanRate);
    layout->addWidget(lblSizes);
    layout->addWidget(pb);
}

void TfrmMain::SetFolderPicker(FolderPicker picker)
{
    FFolderPicker = std::move(picker);
}

void TfrmMain::SetBusy(bool busy)
{
    // The menu actions copy the buttons' state, so the toolbar and menu always agree.
    btnScan->setEnabled(!busy);
    btnStop->setEnabled(busy);
    Scan1->setEnabled(btnScan->isEnabled());
    Stop1->setEnabled(btnStop->isEnabled());
    // The path editors need both idle and the custom-path radio.
    const bool pathControls = !busy && rbCustomPath->isChecked();
    btnBrowse->setEnabled(pathControls);
    cmbCustomPath->setEnabled(pathControls);
    // Disabling the whole filter group is not enough on its own. UpdateFilterControls also reads
    // the group's state, so when the group comes back, editors whose box is unchecked stay
    // disabled.
    gbFilters->setEnabled(!busy);
    UpdateFilterControls();
    OpenSavedScan1->setEnabled(!busy);
    UpdateResultOrigin();
    if (!busy) {
        lblScanRate->hide();
        ResetProgressBar();
        SetStatus(Translate(u"Ready"));
    }
}

void TfrmMain::UpdateSourceControls()
{
    // Stop's enabled state serves as the busy flag here. SetBusy sets it, so this rule matches
    // SetBusy's rule for the path controls.
    const bool pathControls = rbCustomPath->isChecked() && !btnStop->isEnabled();
    cmbCustomPath->setEnabled(pathControls);
    btnBrowse->setEnabled(pathControls);
}

void TfrmMain::UpdateFilterControls()
{
    const bool filters = gbFilters->isEnabled();
    // The size field and its unit share chLessThan; each editor needs both its box and the enabled
    // group.
    dtpDate->setEnabled(filters && chModifiedBefore->isChecked());
    edtLessThan->setEnabled(filters && chLessThan->isChecked());
    cbSizeUnits->setEnabled(filters && chLessThan->isChecked());
    edtPattern->setEnabled(filters && chPattern->isChecked());
}

void TfrmMain::FillDriveCombo()
{
    cmbCustomPath->clear();
    // The folders scanned last come first, then the drives.
    cmbCustomPath->addItems(FRecentFolders);
    // Drives already in the recent list are skipped. For example, recent ["/home/", "/"] and
    // drives ["/", "/mnt/"] give "/home/", "/", "/mnt/". Duplicates within the recent list itself
    // are not removed here.
    for (const QString &drive : FDriveLister())
        if (!FRecentFolders.contains(drive))
            cmbCustomPath->addItem(drive);
    if (cmbCustomPath->count() > 0)
        cmbCustomPath->setCurrentIndex(0);
}

void TfrmMain::SourceRadioClick()
{
    UpdateSourceControls();
}

void TfrmMain::chModifiedBeforeClick()
{
    UpdateFilterControls();
}

void TfrmMain::chLessThanClick()
{
    UpdateFilterControls();
}

void TfrmMain::btnBrowseClick()
{
    if (!rbCustomPath->isChecked())
        return;
    QString start = cmbCustomPath->currentText();
    // An empty box starts the picker in the current directory.
    if (start.isEmpty())
        start = QDir::currentPath() + u'/';
    // The title is not translated.
    QString folder = FFolderPicker(this, QStringLiteral("Select folder to scan"), start);
    // A cancelled picker returns empty and leaves the box unchanged; a chosen folder always ends
    // in a slash.
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    cmbCustomPath->setEditText(folder);
}

void TfrmMain::ShowToolbar1Click()
{
    pnlTop->setVisible(ShowToolbar1->isChecked());
}

void TfrmMain::Exit1Click()
{
    close();
}

void TfrmMain::ActivatePage(int index)
{
    {
        // setCurrentIndex emits nothing when the index does not change, so signals are blocked and
        // PageControl1Change is called once, in either case.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(index);
    }
    PageControl1Change();
}

void TfrmMain::ModeEntryClick(TModeId id)
{
    ActivatePage(int(id));
}

void TfrmMain::PageControl1Change()
{
    const TModeId active = ActiveMode();
    // The shown page's View > Mode entry is checked and every other entry is unchecked.
    for (const TModeSpec &spec : ModeTable())
        FModeEntries[size_t(spec.Id)]->setChecked(spec.Id == active);
}

void TfrmMain::LayoutSideLists()
{
    for (TModePage *page : FPages)
        page->LayoutSideList();
}

void TfrmMain::RepaintCanvases()
{
    for (TModePage *page : FPages)
        page->Canvas()->update();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The canvases lay their treemaps out again on their own resize.
    if (!FState.ShuttingDown)
        LayoutSideLists();
}
