#!/bin/sh
# No path reaches Qt as text. A path is bytes (a name in code page 1252 is no
# UTF-8 text, and no decoding gives its bytes back), so outside the path layer
# (src/platform/Path.*) no source file names a file to Qt by a string: no Qt
# class that opens files by name, no conversion of a name to or from the
# locale's text or a local-file URL, no picture, page or clip loaded by name,
# and no QString made from something that names a path, file, folder or page.
# Files are read by bytes and Qt gets their data, or Qt gets a file opened by
# the path layer (OpenedFile) or a URL made there (fileUrl).
#
# Usage: no_path_as_qt_text.sh <src folder>; prints each offending line.
src=${1:?source folder}

patterns='
\<(QFile|QFileInfo|QDir|QDirIterator|QSaveFile|QTemporaryFile|QTemporaryDir|QLockFile|QSettings|QImageWriter|QMovie|QPdfWriter|QFileSystemWatcher|QStorageInfo|QProcess|QDesktopServices)\>
fromLocal8Bit|toLocal8Bit|encodeName|decodeName|fromLocalFile|toLocalFile|setSearchPaths|setOutputFileName|setFileName
\<(QPixmap|QImage|QIcon|QImageReader|QSound|QSoundEffect)\((QString|QLatin1String|QStringLiteral|")
\.(load|save)\((QString|QLatin1String|QStringLiteral|")
setSource\(|setSourceDevice\(|setMedia\(
(fromStdString|fromUtf8|fromLatin1|fromLatin|QLatin1String|fromEightBit)\(([^()]|\([^()]*\))*([pP]ath|[fF]ile|[fF]older|[dD]irectory|resolved|[pP]age)
'

# Lines that name no path: each "file|text" is a line of that file holding that text.
allowed='
src/frame/ui/ShowHtmlView.cpp|QDesktopServices::openUrl(url)
src/frame/ui/ShowHtmlView.cpp|#include <QDesktopServices>
src/frame/ui/ShowHtmlView.cpp|setSource(pv::path::fileUrl(
src/frame/ui/VideoClipDlg.cpp|setSource(clip->file.qtUrl())
src/frame/ui/VideoClipDlg.cpp|setSource(QUrl())
src/run/ui/PrintPages.cpp|setOutputFileName(file.qtName())
src/run/ui/PrintPages.cpp|#include <QPdfWriter>
src/run/ui/PrintPages.cpp|QPdfWriter writer(&buffer)
src/run/ui/PrintPages.cpp|dynamic_cast<QPdfWriter*>(&page)
src/results/ui/ProgramPrinter.cpp|#include <QPdfWriter>
src/results/ui/ProgramPrinter.cpp|QPdfWriter unused(&nowhere)
src/results/ui/ProgramPreviewDialog.cpp|#include <QPdfWriter>
src/results/ui/ProgramPreviewDialog.cpp|QPdfWriter measure(&nowhere)
src/run/ui/MediaClips.cpp|#include <QProcess>
src/run/ui/MediaClips.cpp|QProcess::startDetached(QString::fromLatin1(vp::ProgramName), QStringList())
src/results/ui/LogInDialog.cpp|#include <QDesktopServices>
src/results/ui/LogInDialog.cpp|QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))
src/results/ui/LogInDialog.cpp|pv::fromLatin(ServerSettings::FromMachineStore(CAccountDesk::KeyPath()).Where())
'

cd "$src/.." || exit 2
base=$(basename "$src")
found=0
echo "$patterns" | while IFS= read -r pattern; do
    [ -n "$pattern" ] || continue
    grep -rnE --include='*.cpp' --include='*.h' -e "$pattern" "$base" | grep -v "^$base/platform/Path\.\(h\|cpp\):" |
        grep -v '^[^:]*:[0-9]*: *//' |
        while IFS= read -r hit; do
            file=${hit%%:*}
            text=${hit#*:}
            text=${text#*:}
            ok=0
            while IFS='|' read -r afile atext; do
                [ -n "$afile" ] || continue
                [ "$afile" = "$file" ] || continue
                case "$text" in *"$atext"*) ok=1 ;; esac
            done <<ALLOWED
$allowed
ALLOWED
            [ $ok = 1 ] || echo "$hit"
        done
done | sort -u > "${TMPDIR:-/tmp}/no_path_as_qt_text.$$"
if [ -s "${TMPDIR:-/tmp}/no_path_as_qt_text.$$" ]; then
    echo "A path is handed to Qt as text here (read it by bytes, or use pv::path::OpenedFile / fileUrl):"
    cat "${TMPDIR:-/tmp}/no_path_as_qt_text.$$"
    rm -f "${TMPDIR:-/tmp}/no_path_as_qt_text.$$"
    exit 1
fi
rm -f "${TMPDIR:-/tmp}/no_path_as_qt_text.$$"
echo "No path reaches Qt as text."
