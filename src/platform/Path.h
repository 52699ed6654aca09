#pragma once
// What a stored path means on this system.
//
// Stored paths (configuration, status and module files, many written on
// Windows) may use "\" and drive letters and may not match the case of the
// name on disk. Everything that opens a file goes through resolve().
//
// Names on disk are UTF-8. A path picked or typed here is stored as its
// UTF-8 bytes; a path from a file written on Windows holds code page 1252
// bytes. Both open the same file: a name is tried as it is stored, then
// read as Windows-1252 (and each regardless of ASCII case). Windows show a
// stored path with shown() and take an edited one back with toStored().
#include <string>

class QString;
class QUrl;

namespace pv::path {

// The current folder as the system names it (its bytes, whatever they are).
std::string currentFolder();

// The program folder: the current folder at start-up, without a trailing "/".
const std::string& programFolder();
void setProgramFolder(const std::string& folder);

// Absolute when it begins with "/" (or "\", a root-relative Windows path) or
// holds ":" (a drive letter from Windows).
bool isAbsolute(const std::string& p);

// "\" becomes "/"; runs of "/" are folded.
std::string toSlashes(const std::string& p);

// Joins with "/"; an absolute second part is returned as it is (slashes converted).
std::string join(const std::string& base, const std::string& rel);

// A stored path made absolute against the program folder (or `base` when given).
std::string absolute(const std::string& stored, const std::string& base = std::string());

// The stored path as it should be opened here: absolute, "/" separators, and
// each part that does not exist with its exact name looked up regardless of
// ASCII case, then (when it holds bytes beyond ASCII) read as Windows-1252,
// exactly and regardless of case. From the first part that matches nothing the rest is kept as
// written, so the open fails with the expected name and a new file is created
// in the existing folder. A drive-letter path is used as the same path below
// "/" when that exists, else returned converted ("C:/x").
std::string resolve(const std::string& stored, const std::string& base = std::string());

// Strips a leading program folder (followed by "/" or "\") so the path is
// stored relative; any other path is returned as it is.
std::string makeRelative(const std::string& p, const std::string& folder = programFolder());

// A stored path as a window shows it: UTF-8 when its bytes are well-formed
// UTF-8, else Windows-1252 (a file written on Windows).
QString shown(const std::string& stored);
// The path a window's field holds, to be stored: `was` when the field still
// shows it unchanged (so a path read from a file is kept byte for byte),
// else the text's UTF-8 bytes, the name on disk.
std::string toStored(const QString& text, const std::string& was = std::string());

// File name part after the last "/" or "\".
std::string fileName(const std::string& p);
// Folder part before the last "/" or "\" (empty when none).
std::string folderOf(const std::string& p);
// Extension with its dot, as written ("" when none).
std::string extension(const std::string& p);

bool exists(const std::string& resolvedPath);
bool isDirectory(const std::string& resolvedPath);
// Creates the folder (and its parents); true when it exists afterwards.
bool ensureFolder(const std::string& resolvedPath);

// The system temporary folder, where the drive-root and Windows-temp fall-back
// names of temporary sounds land.
std::string tempFolder();

// Maps a Windows fall-back location ("C:\_x.wav", "C:\windows\temp\x.wav",
// "C:\winnt\temp\x.wav") into tempFolder(); any other path is resolved normally.
std::string mapFallback(const std::string& windowsPath);

// Handing files to Qt. Qt names a file by text, and a path's bytes need not
// be text: a folder unpacked from a Windows archive keeps its code page 1252
// bytes, which no decoding gives back. So no path reaches Qt as text. A file
// is read here and Qt is given its data; or it is opened here by its bytes and
// Qt is given the opened file's name below /proc/self/fd (ASCII, naming that
// very file while it stays open here); a page's address is a file URL whose
// bytes are percent-encoded, read back to the same bytes by pathOf().
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // A regular file, opened for reading (a folder, a device or a pipe is not opened).
    static OpenedFile forReading(const std::string& resolvedPath);
    // A file created, or emptied when it exists, for writing.
    static OpenedFile forWriting(const std::string& resolvedPath);

    bool isOpen() const { return fd_ >= 0; }
    // The name by which Qt opens this same file ("/proc/self/fd/<n>").
    QString qtName() const;
    // The same as a "file:" URL.
    QUrl qtUrl() const;
    void close();

private:
    explicit OpenedFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The "file:" URL of a path, its bytes beyond ASCII (and any other byte a URL
// cannot hold) percent-encoded; `fragment` (bytes too) is added after "#".
QUrl fileUrl(const std::string& resolvedPath, const std::string& fragment = std::string());
// The path of a local file URL, byte for byte as fileUrl() was given it (a URL
// Qt made from text gives its UTF-8 bytes); empty for any other URL.
std::string pathOf(const QUrl& url);
// The path a "file:" address names as it is written in a file (its bytes kept,
// "%xx" decoded); empty when it names none.
std::string pathOfFileAddress(const std::string& address);

}  // namespace pv::path
