#pragma once
// The pictures of the button bar's buttons, drawn at run time: simple
// line drawings of each command (a folder, a printer, a magnifier ...).

#include <QPixmap>
#include <QString>

namespace tvx::windows {

// The picture named (open, search, reset, print, memo, cd, help, copy,
// thumbnails, hitlist, fitwidth, fitimage, rotateleft, rotateright, oneone,
// zoomwindow, zoomin, zoomout, prevpage, nextpage, preventry, nextentry,
// firstpage, lastpage, hidden, visible, annoedit, annoadd, annodelete, bw,
// bitonal, grey); an empty picture for another name.
QPixmap buttonPicture(const QString& name, QSize size = QSize(24, 24));

} // namespace tvx::windows
