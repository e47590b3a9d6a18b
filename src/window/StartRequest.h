// What the command line asks of the window when it opens: scan a folder, as if
// the user had typed it under "Path:" and pressed Scan, or open a saved scan, as
// File > Open Saved Scan does.
#pragma once

#include <QString>

class TfrmMain;

void ScanFolderOnStart(TfrmMain &window, const QString &folder);
void OpenSavedScanOnStart(TfrmMain &window, const QString &file);
