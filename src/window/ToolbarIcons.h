// The pictures of the toolbar buttons, by the names of the image collection
// ("scan", "stop", "open-file", "clipboard", "open-folder", "file-properties",
// "recycle", "delete-file", "domain", "info (2)"): the icon theme's standard
// action icon, or our own SVG when the theme has none.
#pragma once

#include <QIcon>
#include <QStringView>

QIcon ToolbarIcon(QStringView name);
// Our own picture for a name (a null icon for an unknown name).
QIcon FallbackToolbarIcon(QStringView name);

// Outside a desktop session Qt knows no icon theme: use Adwaita then.
void UseFallbackIconTheme();
