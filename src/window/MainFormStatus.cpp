// The window's status line and progress bar: the texts of the window and of the
// modes (the window is the modes' status sink), and the description of the
// active mode's selection.
#include "MainForm.h"
#include "modes/Mode.h"
#include "translation/translation.h"
#include "widgets/Formatting.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

void TfrmMain::SetStatus(const QString &text)
{
    lblStatus->setText(text);
    if (FStatusObserver)
        FStatusObserver(text);
}

void TfrmMain::SetStatusObserver(std::function<void(const QString &)> observer)
{
    FStatusObserver = std::move(observer);
}

void TfrmMain::SetProgress(qint64 value, qint64 maximum)
{
    const auto clamp = [](qint64 n) { return int(std::clamp<qint64>(n, 0, INT_MAX)); };
    pb->setRange(0, clamp(maximum));
    pb->setValue(clamp(value));
}

void TfrmMain::ShowNow()
{
    pb->repaint();
    lblStatus->repaint();
}

void TfrmMain::SelectionChanged()
{
    UpdateSelectionStatus();
}

void TfrmMain::ShowSelectionStatus(const QString &path, const QString &sizeText, int count)
{
    if (path.isEmpty())
        SetStatus(Translate(u"Ready"));
    else if (count < 2)
        SetStatus(FormatText(Translate(u"%s  %s"), {path, sizeText}));
    else
        SetStatus(FormatText(Translate(u"%s  %s  (%d selected)"),
                             {path, sizeText, QString::number(count)}));
}

void TfrmMain::UpdateSelectionStatus()
{
    TSelectionInfo info = Mode(ActiveMode()).SelectionInfo();
    if (info.Count > 0 && !info.Text.isEmpty())
        return SetStatus(info.Text);
    if (info.Count < 1)
        info.Path.clear();
    ShowSelectionStatus(info.Path, info.SizeText, info.Count);
}
