// The View > Sizes menu: which size every view shows (apparent or on disk) and
// whether a file with several names weighs at each of them. The choice is kept
// in the per-user settings and applied to every result as the pipeline shapes
// it; changing it while a result is shown runs the pipeline again on the same
// tree, which rewrites its sizes in place.
#include "MainForm.h"

#include "translation/translation.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace {

const QString kSizeOnDiskSetting = QStringLiteral("SizeOnDisk");
const QString kEveryNameSetting = QStringLiteral("CountHardLinksAtEveryName");

bool ReadFlag(const QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    return value.isValid() && value.toBool();
}

} // namespace

void TfrmMain::CreateSizesMenu()
{
    Sizes1 = View1->addMenu(QString());
    Sizes1->setObjectName(QStringLiteral("Sizes1"));
    auto *kinds = new QActionGroup(Sizes1);
    ApparentSize1 = Sizes1->addAction(QString());
    ApparentSize1->setObjectName(QStringLiteral("ApparentSize1"));
    SizeOnDisk1 = Sizes1->addAction(QString());
    SizeOnDisk1->setObjectName(QStringLiteral("SizeOnDisk1"));
    for (QAction *entry : {ApparentSize1, SizeOnDisk1}) {
        entry->setCheckable(true);
        kinds->addAction(entry);
    }
    Sizes1->addSeparator();
    CountHardLinks1 = Sizes1->addAction(QString());
    CountHardLinks1->setObjectName(QStringLiteral("CountHardLinks1"));
    CountHardLinks1->setCheckable(true);

    const QSettings settings = UserSettings();
    FSizeChoice.Kind =
        ReadFlag(settings, kSizeOnDiskSetting) ? TSizeKind::OnDisk : TSizeKind::Apparent;
    FSizeChoice.EveryName = ReadFlag(settings, kEveryNameSetting);
    ShowSizeChoice();

    for (QAction *entry : {ApparentSize1, SizeOnDisk1, CountHardLinks1})
        connect(entry, &QAction::triggered, this, &TfrmMain::SizesEntryClick);
}

void TfrmMain::ShowSizeChoice()
{
    ApparentSize1->setChecked(FSizeChoice.Kind == TSizeKind::Apparent);
    SizeOnDisk1->setChecked(FSizeChoice.Kind == TSizeKind::OnDisk);
    CountHardLinks1->setChecked(FSizeChoice.EveryName);
    if (lblSizes)
        lblSizes->setText(FSizeChoice.Kind == TSizeKind::OnDisk ? Translate(u"Size on disk")
                                                                : Translate(u"Apparent size"));
}

void TfrmMain::SizesEntryClick()
{
    TSizeChoice choice;
    choice.Kind = SizeOnDisk1->isChecked() ? TSizeKind::OnDisk : TSizeKind::Apparent;
    choice.EveryName = CountHardLinks1->isChecked();
    // The entries are disabled while a scan, a pipeline or a save runs; a click
    // queued before that changes nothing.
    if (!btnScan->isEnabled() || Saving() || choice == FSizeChoice) {
        ShowSizeChoice();
        return;
    }
    FSizeChoice = choice;
    ShowSizeChoice();
    QSettings settings = UserSettings();
    settings.setValue(kSizeOnDiskSetting, choice.Kind == TSizeKind::OnDisk);
    settings.setValue(kEveryNameSetting, choice.EveryName);
    settings.sync();

    if (!FResult.FRoot)
        return;
    // The same tree again, with its origin: the pipeline clears the result
    // first, and only the views held pointers into the tree.
    std::unique_ptr<TDirNode> root = std::move(FResult.FRoot);
    qs::platform::ScanRoots roots = std::move(FResult.FScanRoots);
    const TResultOrigin origin = FOrigin;
    ShowResult(std::move(root), std::move(roots));
    if (FResult.FRoot) {
        FOrigin = origin;
        UpdateResultOrigin();
    }
}
