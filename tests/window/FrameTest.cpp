// The frame as a user meets it: initial state, mode menu and tabs, the toolbar
// toggle, the source and filter controls, the folder picker and the side lists.
#include "FrameFixture.h"
#include "platform/Drives.h"
#include "widgets/AccessKeys.h"
#include "widgets/ListColumns.h"
#include "widgets/ModePage.h"
#include "window/ToolbarIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Separators become "-" and every other entry's text goes through WithoutAccessKey, so the
// expected lists can be written as plain captions in menu order.
QStringList EntryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-")
                                           : WithoutAccessKey(action->text()));
    return texts;
}

// Only the Mode menu's checked entries are collected. The mode tests expect exactly one name, so a
// second name in the result would mean two modes are marked at once.
QStringList CheckedModeEntries(const TfrmMain &f)
{
    QStringList checked;
    for (const QAction *entry : f.Mode1->actions()) {
        if (entry->isChecked())
            checked.append(WithoutAccessKey(entry->text()));
    }
    return checked;
}

// The titles are read from the header item for every column, hidden ones included. This is why
// lvFiles is still compared with all six titles, FullPath among them.
QStringList HeaderTitles(const QTreeWidget *list)
{
    QStringList titles;
    for (int i = 0; i < list->columnCount(); ++i)
        titles.append(list->headerItem()->text(i));
    return titles;
}

// The click lands at the centre of the tab's rectangle on the bar rather than calling
// setCurrentIndex, so the test covers what a user's click sets off and not just the index change.
void ClickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Every test in this fixture starts with a shown window made by Start. No table is written
// beforehand.
class Frame : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        Start();
    }
};

TEST_F(Frame, OpensWithTheCaptionsAndValuesOfAFreshStart)
{
    const TfrmMain &f = *frame;
    EXPECT_EQ(f.windowTitle(), "Quiltspan 2.4");
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);

    // The first entry of the menu bar is the File menu, and its entries are compared in order with
    // the separators in place.
    EXPECT_EQ(EntryTexts(f.MainMenu1->actions()[0]->menu()),
              (QStringList{"Open Saved Scan...", "Save Scan As...", "-", "Open / View", "Copy Path",
                           "View in Explorer", "Show Properties...", "-", "Remove to Recycle Bin",
                           "Remove Completely", "-", "Exit"}));
    QStringList titles;
    for (const QAction *menu : f.MainMenu1->actions())
        titles.append(WithoutAccessKey(menu->text()));
    EXPECT_EQ(titles, (QStringList{"File", "Run", "View", "Help"}));
    EXPECT_EQ(EntryTexts(f.Run1), (QStringList{"Scan", "Stop"}));
    EXPECT_EQ(EntryTexts(f.View1),
              (QStringList{"Mode", "-", "Show Toolbar", "Sizes", "-", "Language"}));
    EXPECT_EQ(EntryTexts(f.Sizes1), (QStringList{"Apparent size", "Size on disk", "-",
                                                 "Count hard links at every name"}));
    EXPECT_EQ(EntryTexts(f.Mode1),
              (QStringList{"Files in Folders", "Only Files", "Only Folders", "Duplicates"}));
    EXPECT_EQ(EntryTexts(f.Help1),
              (QStringList{"Tutorial", "-", "Contact Us", "Visit Website", "-", "About..."}));
    EXPECT_TRUE(f.ShowToolbar1->isChecked());
    EXPECT_TRUE(f.Scan1->isEnabled());
    EXPECT_FALSE(f.Stop1->isEnabled());
    EXPECT_TRUE(f.btnScan->isEnabled());
    EXPECT_FALSE(f.btnStop->isEnabled());

    // Ten toolbar buttons, in order, each with its hint and a picture.
    const std::pair<const QToolButton *, const char *> buttons[] = {
        {f.btnScan, "Scan"},
        {f.btnStop, "Stop"},
        {f.btnOpen, "Open / View"},
        {f.btnCopyPath, "Copy path(s) to clipboard"},
        {f.btnOpenExplorer, "Open containing folder"},
        {f.btnShowProperties, "Show Properties..."},
        {f.btnRemoveToRecycleBin, "Move to Recycle Bin"},
        {f.btnRemove, "Delete permanently"},
        {f.btnWEbsite, "Visit Website"},
        {f.btnAbout, "About..."},
    };
    // Starting at -1 lets a button at x 0 pass. Each later button must lie strictly to the right
    // of the one before, so the array order is the on-screen order from left to right.
    int lastX = -1;
    for (const auto &[button, hint] : buttons) {
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
        EXPECT_FALSE(button->icon().pixmap(35, 35).isNull()) << hint;
        EXPECT_GT(button->x(), lastX) << hint;
        lastX = button->x();
    }
    // geometry().right() is x + width - 1 in the parent's coordinates. A Panel4 1000 pixels wide
    // therefore needs the About button's last pixel at 991, which leaves an 8-pixel margin.
    EXPECT_EQ(f.btnAbout->geometry().right(), f.Panel4->width() - 8 - 1);

    EXPECT_EQ(f.gbSource->title(), "Sources");
    EXPECT_EQ(f.gbFilters->title(), "Exclude Files");
    EXPECT_TRUE(f.rbAllDrives->isChecked());
    EXPECT_EQ(WithoutAccessKey(f.rbCustomPath->text()), "Path:");
    EXPECT_EQ(WithoutAccessKey(f.btnBrowse->text()), "Browse...");
    EXPECT_FALSE(f.cmbCustomPath->isEnabled());
    EXPECT_FALSE(f.btnBrowse->isEnabled());
    // The path box must hold one entry per drive that ListDrives reports. On a machine that
    // reports none, the box is empty and the check of its current text is skipped.
    const QStringList drives = qs::platform::ListDrives();
    ASSERT_EQ(f.cmbCustomPath->count(), drives.size());
    if (!drives.isEmpty()) {
        EXPECT_EQ(f.cmbCustomPath->currentText(), drives.first());
    }

    // The date picker starts at this fixed date and time, not at the current time, which is why an
    // exact comparison works.
    EXPECT_EQ(f.dtpDate->dateTime(), QDateTime(QDate(2026, 1, 14), QTime(0, 4, 41)));
    EXPECT_EQ(f.edtLessThan->text(), "1");
    QStringList units;
    for (int i = 0; i < f.cbSizeUnits->count(); ++i)
        units.append(f.cbSizeUnits->itemText(i));
    EXPECT_EQ(units, (QStringList{"Bytes", "KB", "MB", "GB", "TB"}));
    EXPECT_EQ(f.cbSizeUnits->currentIndex(), 0);
    EXPECT_FALSE(f.chModifiedBefore->isChecked());
    EXPECT_FALSE(f.chLessThan->isChecked());
    EXPECT_TRUE(f.chPattern->isChecked());
    EXPECT_EQ(f.edtPattern->text(), "*.sys;*somefilename*");
    // With the defaults only the pattern edit is enabled.
    EXPECT_FALSE(f.dtpDate->isEnabled());
    EXPECT_FALSE(f.edtLessThan->isEnabled());
    EXPECT_FALSE(f.cbSizeUnits->isEnabled());
    EXPECT_TRUE(f.edtPattern->isEnabled());

    EXPECT_EQ(f.lblStatus->text(), "Ready");
    EXPECT_EQ(f.pb->value(), 0);
    EXPECT_GT(f.pb->maximum(), f.pb->minimum());

    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        tabs.append(f.PageControl1->tabText(i));
    EXPECT_EQ(tabs, (QStringList{"Files in Folders", "Only Files", "Only Folders", "Duplicates"}));
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(CheckedModeEntries(f), QStringList{"Files in Folders"});
    // Each page, in order, with its parts: the canvas in the upper panel, the main
    // view and the side list in the lower one.
    const struct
    {
        // Each row holds object names, and findChild searches all descendants. The main view and
        // side list may therefore sit at any depth under the lower panel, while the canvas must be
        // a direct child of its named panel.
        const char *page, *canvasPanel, *canvas, *lowerPanel, *mainView, *sideList;
    } pages[] = {
        {"TabSheet3", "pnlTop_FilesInFolders", "PaintBox3", "Panel2", "tvFoldersAndFiles",
         "tvFileExtensions"},
        {"TabSheet1", "pnlTop_LargestFiles", "PaintBox1", "pnlBottom1", "lvFiles", "lvExt"},
        {"TabSheet2", "pnlTop_Folders", "PaintBox2", "pnlBottom2", "tvFolders",
         "lvFilesOfSelectedFolder"},
        {"TabSheetDuplicates", "Panel1", "PaintBox4", "Panel3", "tvDuplicateFiles",
         "lvDuplicateGroupsColors"},
    };
    // The row index is used as the tab index, so the rows must stay in tab order.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(pages[i].page);
        const QWidget *page = f.PageControl1->widget(i);
        EXPECT_EQ(page->objectName(), pages[i].page);
        const auto *canvas = page->findChild<TTreemapCanvas *>(pages[i].canvas);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->parentWidget()->objectName(), pages[i].canvasPanel);
        const auto *lower = page->findChild<QWidget *>(pages[i].lowerPanel);
        ASSERT_NE(lower, nullptr);
        for (const char *view : {pages[i].mainView, pages[i].sideList})
            EXPECT_TRUE(lower->findChild<QTreeWidget *>(view)) << view;
    }
}

TEST_F(Frame, ListColumnsHaveTheirTitlesAndScaledWidths)
{
    // The expected widths are scaled with the rounded logical DPI of the window's screen, so the
    // same numbers hold at any display scale.
    const int dpi = qRound(frame->screen()->logicalDotsPerInch());
    const struct
    {
        const QTreeWidget *list;
        QStringList titles;
        std::vector<int> widths;
    } lists[] = {
        {OnlyFiles().lvFiles,
         {"Name", "Path", "Size", "Percentage", "Modified", "FullPath"},
         {220, 320, 95, 90, 145, 0}},
        {OnlyFiles().lvExt,
         {"Extension", "Color", "Bytes", "Percentage", "Files"},
         {120, 70, 120, 90, 80}},
        {OnlyFolders().lvFilesOfSelectedFolder,
         {"Folder", "Color", "Bytes", "%", "Files"},
         {220, 70, 110, 80, 70}},
        {FilesInFolders().tvFileExtensions,
         {"Extension", "Color", "Bytes", "Files"},
         {120, 70, 120, 70}},
        {Duplicates().lvDuplicateGroupsColors,
         {"Group", "Color", "Size", "Modified"},
         {220, 70, 110, 140}},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        EXPECT_EQ(HeaderTitles(l.list), l.titles);
        for (size_t i = 0; i < l.widths.size(); ++i) {
            const int column = static_cast<int>(i);
            // A 0 in the table marks a column that must be hidden, not one of zero width, as with
            // FullPath, the sixth column of lvFiles.
            if (l.widths[i] == 0) {
                EXPECT_TRUE(l.list->isColumnHidden(column));
            } else {
                EXPECT_EQ(l.list->columnWidth(column), ScaleColumnWidth(l.widths[i], dpi));
            }
        }
        // Each listed list allows extended selection. The folder tree of Only Folders is checked
        // separately because it allows only a single selection.
        EXPECT_EQ(l.list->selectionMode(), QAbstractItemView::ExtendedSelection);
    }
    EXPECT_EQ(OnlyFolders().tvFolders->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(FilesInFolders().tvFoldersAndFiles->selectionMode(),
              QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Duplicates().tvDuplicateFiles->indentation(), 19);
}

TEST_F(Frame, ModeMenuAndTabsStayInStep)
{
    // trigger() runs the entry as a menu choice would. The tab must then follow, with the check
    // mark moving to Duplicates alone.
    ModeEntry(*frame, "Duplicates1")->trigger();
    EXPECT_EQ(frame->PageControl1->currentWidget(), Page(TModeId::Duplicates));
    EXPECT_EQ(CheckedModeEntries(*frame), QStringList{"Duplicates"});

    // Tab 1 is Only Files. Clicking it must move the menu's check mark too, so the two controls
    // stay in step in both directions.
    ClickTab(frame->PageControl1, 1);
    EXPECT_EQ(frame->PageControl1->currentWidget(), Page(TModeId::OnlyFiles));
    EXPECT_EQ(CheckedModeEntries(*frame), QStringList{"Only Files"});

    // Choosing the mode already shown keeps its check mark.
    ModeEntry(*frame, "OnlyFiles1")->trigger();
    EXPECT_EQ(CheckedModeEntries(*frame), QStringList{"Only Files"});

    ModeEntry(*frame, "OnlyFolders1")->trigger();
    EXPECT_EQ(frame->PageControl1->currentWidget(), Page(TModeId::OnlyFolders));
    ModeEntry(*frame, "FilesinFolders1")->trigger();
    EXPECT_EQ(frame->PageControl1->currentIndex(), 0);
    EXPECT_EQ(CheckedModeEntries(*frame), QStringList{"Files in Folders"});

    // Changing the mode leaves the status line alone.
    frame->SetStatus("Something");
    ClickTab(frame->PageControl1, 3);
    EXPECT_EQ(frame->lblStatus->text(), "Something");
}

TEST_F(Frame, ShowToolbarHidesAndRestoresTheWholeTopPanel)
{
    // The first trigger unchecks the entry. The buttons and boxes inside pnlTop report isVisible
    // false because their hidden ancestor hides them too.
    frame->ShowToolbar1->trigger();
    EXPECT_FALSE(frame->ShowToolbar1->isChecked());
    EXPECT_FALSE(frame->pnlTop->isVisible());
    EXPECT_FALSE(frame->btnScan->isVisible());
    EXPECT_FALSE(frame->gbSource->isVisible());
    EXPECT_FALSE(frame->gbFilters->isVisible());

    frame->ShowToolbar1->trigger();
    // The layout must run so that pnlTop has a geometry again before it is compared with the page
    // control's.
    QApplication::processEvents();
    EXPECT_TRUE(frame->ShowToolbar1->isChecked());
    EXPECT_TRUE(frame->gbFilters->isVisible());
    // Strictly less means the restored top panel ends above the pages rather than overlapping
    // them.
    EXPECT_LT(frame->pnlTop->geometry().bottom(), frame->PageControl1->geometry().top());
}

TEST_F(Frame, FilterCheckBoxesEnableTheirEdits)
{
    // pnlTop starts with chModifiedBefore and chLessThan unchecked and chPattern checked. So one
    // click each turns on the date, size edit and unit list, and turns off the pattern edit.
    QTest::mouseClick(frame->chModifiedBefore, Qt::LeftButton);
    EXPECT_TRUE(frame->dtpDate->isEnabled());
    QTest::mouseClick(frame->chLessThan, Qt::LeftButton);
    EXPECT_TRUE(frame->edtLessThan->isEnabled());
    EXPECT_TRUE(frame->cbSizeUnits->isEnabled());
    QTest::mouseClick(frame->chPattern, Qt::LeftButton);
    EXPECT_FALSE(frame->edtPattern->isEnabled());
    QTest::mouseClick(frame->chModifiedBefore, Qt::LeftButton);
    EXPECT_FALSE(frame->dtpDate->isEnabled());

    // While busy the whole group is off; idle again, each edit follows its box.
    frame->SetBusy(true);
    EXPECT_FALSE(frame->gbFilters->isEnabled());
    EXPECT_FALSE(frame->edtLessThan->isEnabled());
    EXPECT_FALSE(frame->Scan1->isEnabled());
    EXPECT_TRUE(frame->Stop1->isEnabled());
    // Going idle reapplies each box's state at this moment: chLessThan is checked, while
    // chModifiedBefore and chPattern are unchecked after the clicks above.
    frame->SetBusy(false);
    EXPECT_TRUE(frame->edtLessThan->isEnabled());
    EXPECT_FALSE(frame->dtpDate->isEnabled());
    EXPECT_FALSE(frame->edtPattern->isEnabled());
}

TEST_F(Frame, PathControlsFollowTheSourceChoiceButNotDuringAScan)
{
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    EXPECT_TRUE(frame->cmbCustomPath->isEnabled());
    EXPECT_TRUE(frame->btnBrowse->isEnabled());
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    EXPECT_FALSE(frame->cmbCustomPath->isEnabled());
    EXPECT_FALSE(frame->btnBrowse->isEnabled());

    // While busy the radio button still switches, but the path controls stay off. Idle again, they
    // follow the choice made while busy.
    frame->SetBusy(true);
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    EXPECT_TRUE(frame->rbCustomPath->isChecked());
    EXPECT_FALSE(frame->cmbCustomPath->isEnabled());
    EXPECT_FALSE(frame->btnBrowse->isEnabled());
    frame->SetBusy(false);
    EXPECT_TRUE(frame->cmbCustomPath->isEnabled());
}

TEST_F(Frame, BrowseStartsFromThePathAndAlwaysEndsWithASeparator)
{
    // Each record holds the title and starting folder of one picker call, so both the call count
    // and what was passed can be checked.
    struct Call
    {
        QString title, start;
    };
    std::vector<Call> calls;
    QString answer;
    // The picker is replaced, so no real dialog opens. Each click returns whatever answer holds at
    // that moment.
    frame->SetFolderPicker([&](QWidget *, const QString &title, const QString &start) {
        calls.push_back({title, start});
        return answer;
    });
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    // With an empty path, the picker starts from the current directory with a separator appended.
    frame->cmbCustomPath->setEditText(QString());

    // The picker returns "/srv/data" without a trailing separator, and the window stores it as
    // "/srv/data/".
    answer = "/srv/data";
    QTest::mouseClick(frame->btnBrowse, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Select folder to scan");
    EXPECT_EQ(calls[0].start, QDir::currentPath() + "/");
    EXPECT_EQ(frame->cmbCustomPath->currentText(), "/srv/data/");

    // "/" already ends with a separator, so it stays "/" and does not become "//".
    answer = "/";
    QTest::mouseClick(frame->btnBrowse, Qt::LeftButton);
    // The second call starts from the path stored after the first one.
    EXPECT_EQ(calls[1].start, "/srv/data/");
    EXPECT_EQ(frame->cmbCustomPath->currentText(), "/");

    // Cancelling the picker leaves the path as it was.
    answer.clear();
    // An empty answer is what a cancelled picker returns here. The picker is still called, which
    // makes three calls.
    QTest::mouseClick(frame->btnBrowse, Qt::LeftButton);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(frame->cmbCustomPath->currentText(), "/");

    // With "All Drives" chosen the picker is not shown.
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    // The disabled button would swallow a click. Calling the handler directly shows that it checks
    // the source choice itself.
    frame->btnBrowseClick();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Frame, SideListsShareTheLowerPanelsAsTheWindowWidthSays)
{
    // Leaving the maximized state lets resize take effect.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1400, 900);
    // Showing each page once makes its layout run, so the side lists of the hidden pages have
    // their real widths.
    for (int page = 0; page < 4; ++page) {
        frame->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // For a 1400-pixel window this is 700. Below 400 pixels it stays at 200.
    const int half = qMax(200, frame->width() / 2);
    for (TModePage *page : {Page(TModeId::FilesInFolders), Page(TModeId::OnlyFiles)}) {
        const int panel = page->LowerPanel()->width();
        // The side list gets what remains after 6 pixels and half, and never less than 160. A
        // 1380-pixel panel gives 1380 - 6 - 700 = 674.
        EXPECT_EQ(page->SideList()->width(), qMax(160, panel - 6 - half));
    }
    for (TModePage *page : {Page(TModeId::OnlyFolders), Page(TModeId::Duplicates)}) {
        const int panel = page->LowerPanel()->width();
        // These two pages split the lower panel evenly, with at least 200 pixels. A 1380-pixel
        // panel gives 690.
        EXPECT_EQ(page->SideList()->width(), qMax(200, panel / 2));
    }
}

// A window made as the program makes it, then given a screen's size.
class FrameSizes : public FrameFixture
{
protected:
    // Runs `check` on a new window in every language of the shipped table, at a
    // small, a common and a large screen size.
    template <class Check> void InEveryLanguageAndSize(Check check)
    {
        // The shipped table is copied to tablePath so that loading it, and saving a language,
        // happen as at program start.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QS_SOURCE_DIR "/transl.dt"), tablePath));
        LoadTranslationsFrom(tablePath);
        // At least two columns are required so that the loop below actually changes language.
        const TTranslationTable table = TranslationTable();
        ASSERT_GE(table.size(), 2u);
        for (const QStringList &column : table) {
            // column[1] is the language code. Saving it and loading the table again applies that
            // language before each window is made.
            SaveLanguage(column[1]);
            LoadTranslationsFrom(tablePath);
            for (const QSize size : {QSize(1024, 600), QSize(1366, 768), QSize(1600, 1000)}) {
                SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                                 .arg(column[1])
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                // A fresh window for each language and size replaces the previous one. Leaving the
                // maximized state lets resize set the size being tested.
                frame = std::make_unique<TfrmMain>();
                frame->setWindowState(Qt::WindowNoState);
                frame->resize(size);
                frame->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
                // The check also receives the requested size, so it can confirm that nothing
                // pushed the window beyond it.
                check(*frame, size);
            }
        }
    }
};

TEST_F(FrameSizes, EveryPageShowsItsLowerPanelAtItsHeightFromTheFirstShow)
{
    // Each size gets a newly made window, so the heights must be right at the first show and not
    // only after a resize.
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 600)}) {
        SCOPED_TRACE(size.width());
        frame = std::make_unique<TfrmMain>();
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(size);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // These are the lower panels' heights in tab order, and Only Folders is the one that
        // differs.
        const int heights[] = {303, 303, 291, 303};
        for (int page = 0; page < 4; ++page) {
            ClickTab(frame->PageControl1, page);
            QApplication::processEvents();
            TModePage *shown = Page(TModeId(page));
            // Where the page is too low for it, the canvas keeps 200 pixels, or
            // half the page on a page lower than 400.
            const int room = shown->height() - shown->PageSplitter()->handleWidth();
            const int canvas = qMin(room / 2, 200);
            // For example, a page 500 high with a 5-pixel handle gives room 495, canvas min(247,
            // 200) = 200 and lower min(303, 295) = 295. A page 350 high gives room 345, canvas 172
            // and lower 173.
            EXPECT_EQ(shown->LowerPanel()->height(), qMin(heights[page], room - canvas)) << page;
            EXPECT_GE(shown->CanvasPanel()->height(), canvas) << page;
        }
    }
}

// The rectangle of `widget` in the window's coordinates.
QRect InWindow(const QWidget *widget)
{
    // Only the top-left corner is mapped to the window; the size needs no change because no
    // scaling happens between a widget and its window.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

TEST_F(FrameSizes, TopPanelAndStatusLineFitTheScreenInEveryLanguage)
{
    InEveryLanguageAndSize([](TfrmMain &f, QSize size) {
        // The window is no wider than the screen: nothing forces it wider.
        EXPECT_EQ(f.size(), size);
        // Every control shows whole, inside its box and beside, never over,
        // the others of its row or box.
        const QList<QList<QWidget *>> neighbours = {
            {f.btnScan, f.btnStop, f.btnOpen, f.btnCopyPath, f.btnOpenExplorer, f.btnShowProperties,
             f.btnRemoveToRecycleBin, f.btnRemove, f.btnWEbsite, f.btnAbout},
            {f.gbSource, f.gbFilters},
            {f.rbAllDrives, f.rbCustomPath, f.cmbCustomPath, f.btnBrowse},
            {f.chModifiedBefore, f.dtpDate, f.chLessThan, f.edtLessThan, f.cbSizeUnits, f.chPattern,
             f.edtPattern},
            {f.lblStatus, f.pb},
        };
        // The window's own rect starts at 0,0, so it compares directly with rectangles from
        // InWindow.
        const QRect window = f.rect();
        for (const QList<QWidget *> &group : neighbours) {
            for (qsizetype i = 0; i < group.size(); ++i) {
                const QWidget *w = group[i];
                const std::string name = w->objectName().toStdString();
                ASSERT_TRUE(w->isVisible()) << name;
                EXPECT_TRUE(window.contains(InWindow(w))) << name;
                const QWidget *box = w->parentWidget();
                // The contents rect and geometry() are both in the parent's coordinates. This
                // keeps a control clear of its group box's frame and title.
                EXPECT_TRUE(box->contentsRect().contains(w->geometry())) << name;
                // A caption is cut when its control is narrower than it asks;
                // an editor needs at least its minimum; the toolbar's icon
                // buttons keep their own size.
                const bool captioned = qobject_cast<const QAbstractButton *>(w) != nullptr;
                // Tool buttons must keep at least their minimum size, and captioned buttons their
                // full size hint. Other editors only need their minimum size hint.
                const QSize least = qobject_cast<const QToolButton *>(w) ? w->minimumSize()
                                    : captioned                          ? w->sizeHint()
                                                                         : w->minimumSizeHint();
                EXPECT_GE(w->width(), least.width()) << name;
                EXPECT_GE(w->height(), least.height()) << name;
                // Starting at i + 1 checks each pair in a group once. For ten toolbar buttons that
                // makes 45 pairs.
                for (qsizetype j = i + 1; j < group.size(); ++j)
                    EXPECT_FALSE(w->geometry().intersects(group[j]->geometry()))
                        << name << " and " << group[j]->objectName().toStdString();
            }
        }
        // Top panel, pages and status line follow each other down the window.
        EXPECT_LE(InWindow(f.pnlTop).bottom(), InWindow(f.PageControl1).top());
        // The status panel must start no higher than the pages end.
        EXPECT_LE(InWindow(f.PageControl1).bottom(), InWindow(f.panStatus).top());
        // The status panel must also reach the window's last row.
        EXPECT_EQ(InWindow(f.panStatus).bottom(), window.bottom());
        // The pages keep room for a canvas above the lower panel.
        EXPECT_GE(f.PageControl1->height(), 300);
    });
}

TEST_F(FrameSizes, PathBoxKeepsAUsableWidthInEveryLanguage)
{
    InEveryLanguageAndSize([](TfrmMain &f, QSize) {
        const int width = f.cmbCustomPath->width();
        // The threshold uses the box's own font metrics, so a language that brings a larger font
        // or longer captions still has to leave about 30 average characters of path visible.
        EXPECT_GE(width, 30 * f.cmbCustomPath->fontMetrics().averageCharWidth());
    });
}

} // namespace
