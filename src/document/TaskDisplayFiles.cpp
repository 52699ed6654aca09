// Where the looks of the task bar and of the task-list screen are kept: the
// task-bar module status file (".tbm"), the layout status file (".DAT"), the
// subject's copy of the task-bar settings in the machine store, and the
// fitting of the task bar to the module's pictures.
#include <algorithm>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "frame/BackgroundNames.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Resources.h"
#include "platform/TextLines.h"

namespace {

// The 28 numbers of a ".tbm" file after its font, in file order. One list
// serves writing, reading and checking.
template <class Bar, class F>
void visitTaskBarNumbers(Bar& b, F&& f) {
    // The file holds no names for these values, so position alone ties a number to its field.
    // Moving, adding or dropping a line changes the format: older files then load into the wrong
    // fields or are refused by decodedWhole as too short or too long. Bar is a const type when
    // writing and a changeable one when reading.
    f(b.TaskBarMaskColor);
    f(b.TaskBarPushedBackColor);
    f(b.TaskBarPushedTextColor);
    f(b.TaskBarBackColor);
    f(b.TaskBarTextColor);
    f(b.TaskBarPushedTexture);
    f(b.TaskBarTexture);
    f(b.TaskBarTransparent);
    f(b.TaskBarFlat);
    f(b.TaskBarShowPictures);
    f(b.TaskBarLeftMargin);
    f(b.TaskBarTopMargin);
    f(b.TaskBarRightMargin);
    f(b.TaskBarBottomMargin);
    f(b.TaskBarWidthPercent);
    f(b.TaskBarPictureMode);
    f(b.TaskBarLocation);
    f(b.TaskButtonLeftMargin);
    f(b.TaskButtonTopMargin);
    f(b.TaskButtonRightMargin);
    f(b.TaskButtonBottomMargin);
    f(b.TaskButtonGap);
    f(b.TaskBarBackgroundTexture);
    f(b.TaskBarOverallLeft);
    f(b.TaskBarOverallTop);
    f(b.TaskBarOverallRight);
    f(b.TaskBarOverallBottom);
    f(b.TaskBarAutoLayout);
}

// The 22 numbers of a layout file after its three fonts, then the image
// path, then two more numbers.
template <class Screen, class F>
void visitLayoutNumbers(Screen& t, F&& f) {
    // As with the task bar, the order of these lines is the file format. The list stops here
    // because the image path, a string, comes next; visitLayoutTail goes on after it.
    f(t.TaskScreenMaskColor);
    f(t.TaskScreenPushedBackColor);
    f(t.TaskScreenPushedTextColor);
    f(t.TaskScreenBackColor);
    f(t.TaskScreenTextColor);
    f(t.TaskScreenPushedTexture);
    f(t.TaskScreenTexture);
    f(t.TaskScreenTransparent);
    f(t.TaskScreenFlat);
    f(t.TaskScreenShowPictures);
    f(t.TaskScreenLeftMargin);
    f(t.TaskScreenTopMargin);
    f(t.TaskScreenRightMargin);
    f(t.TaskScreenBottomMargin);
    f(t.TaskScreenXSeparation);
    f(t.TaskScreenYSeparation);
    f(t.TaskScreenRows);
    f(t.TaskScreenColumns);
    f(t.TaskScreenBackground);
    f(t.TaskScreenBackgroundIndex);
    f(t.TaskScreenImageMode);
    f(t.TaskScreenPictureMode);
}
template <class Screen, class F>
void visitLayoutTail(Screen& t, F&& f) {
    // Has to be visited after the image path has been written or read, because the reader moves
    // through the record strictly from front to back.
    f(t.TaskScreenStretch);
    f(t.TaskScreenShowLabels);
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// What the settings index or count, checked before they are used.
std::string taskBarProblem(const CTaskGroupLayoutDlg& b) {
    // Both ends of each range are allowed, so BackgroundCount - 1 is the last valid texture. The
    // first problem found is the one reported; colours, margins and the gap are not checked. The
    // messages spell the limits out as text, so a changed limit needs a changed message too.
    if (!inRange(b.TaskBarTexture, 0, BackgroundCount - 1) || !inRange(b.TaskBarPushedTexture, 0, BackgroundCount - 1) ||
        !inRange(b.TaskBarBackgroundTexture, 0, BackgroundCount - 1))
        return "a texture outside the 20 backgrounds";
    if (!inRange(b.TaskBarPictureMode, 0, 3)) return "a picture mode outside 0 to 3";
    if (!inRange(b.TaskBarLocation, 0, 3)) return "a location outside 0 to 3";
    if (!inRange(b.TaskBarWidthPercent, 0, 100)) return "a width outside 0 to 100 percent";
    return std::string();
}

std::string layoutProblem(const CTaskLayoutDlg& t) {
    if (!inRange(t.TaskScreenTexture, 0, BackgroundCount - 1) || !inRange(t.TaskScreenPushedTexture, 0, BackgroundCount - 1) ||
        !inRange(t.TaskScreenBackgroundIndex, 0, BackgroundCount - 1))
        return "a background outside the 20 backgrounds";
    if (!inRange(t.TaskScreenBackground, 0, 2)) return "a background kind outside 0 to 2";
    if (!inRange(t.TaskScreenImageMode, 0, 2)) return "an image mode outside 0 to 2";
    if (!inRange(t.TaskScreenPictureMode, 0, 3)) return "a picture mode outside 0 to 3";
    // Zero rows or columns are accepted; the upper limit is the number of tasks a group can hold.
    if (!inRange(t.TaskScreenRows, 0, pv::MaxTasksPerGroup) || !inRange(t.TaskScreenColumns, 0, pv::MaxTasksPerGroup))
        return "more than 50 rows or columns";
    return std::string();
}

void refuse(const std::string& what, const std::string& name, const std::string& why) {
    // `why` is a predicate that completes the sentence, as in: The task layout file "A.DAT" is cut
    // short or damaged. The text promises unchanged settings, so callers must refuse before they
    // commit anything.
    pv::messageBox("Sorry! The " + what + " \"" + name + "\" " + why + ". The settings are not changed.",
                   pv::MbIconWarning);
}

// The end of a decode: the whole record was read, nothing follows it, and
// every index is in range (`problem` empty); otherwise said and false.
bool decodedWhole(const pv::ArchiveReader& r, const char* what, const std::string& name, const std::string& problem) {
    // This test has to come first. After a short read the record mixes numbers from the file with
    // values kept from before, so a range problem worked out from it would point at the wrong
    // cause.
    if (!r.ok()) {
        refuse(what, name, "is cut short or damaged");
        return false;
    }
    if (!r.atEnd()) {
        refuse(what, name, "is longer than its settings");
        return false;
    }
    if (!problem.empty()) {
        refuse(what, name, "holds " + problem);
        return false;
    }
    return true;
}

// Reads the next number of a settings file into a field; past the end the
// field keeps its value (and the decode is then refused as cut short).
auto numberReader(pv::ArchiveReader& r) {
    // The closure holds a reference to the reader, so it must not outlive it. Calls share the
    // reader's position, which lets one closure serve several visits with a string read in
    // between.
    return [&r](int& v) {
        std::int32_t x = 0;
        if (r.readInt(x)) v = x;
    };
}

// Loads the file at `path` through `decode`; a missing file loads nothing
// and gives false.
template <class Decode>
bool loadSettingsFile(const std::string& path, const std::string& programFolder, Decode&& decode) {
    const std::string resolved = pv::path::resolve(path, programFolder);
    // A missing file or a directory gives false without a message from here; a file that loads but
    // does not decode is reported by the decoder. Callers that need to tell the two apart can't do
    // so by the return value.
    if (!pv::path::exists(resolved) || pv::path::isDirectory(resolved)) return false;
    pv::ArchiveReader r;
    if (!r.loadFile(resolved)) return false;
    std::vector<std::uint8_t> read(r.size());
    r.readBytes(read.data(), read.size());
    // The decoder receives the bytes as its own and just the file name, which is what its messages
    // show.
    return decode(std::move(read), pv::path::fileName(path));
}

// Expects a finished record; the layout of the bytes is settled by TaskBarModuleBytes or
// LayoutStatusBytes before this is called.
bool storeFile(const std::string& path, const std::string& programFolder, const std::vector<std::uint8_t>& bytes) {
    pv::ArchiveWriter w;
    w.writeBytes(bytes.data(), bytes.size());
    return w.saveToFile(pv::path::resolve(path, programFolder));
}

}  // namespace

// ---- the task-bar module status file --------------------------------------

std::vector<std::uint8_t> CPravolinDoc::TaskBarModuleBytes(const CTaskGroupLayoutDlg& b) const {
    // Font first, then the 28 numbers: the same sequence LoadTaskBarModuleBytes reads. The two
    // must change together.
    pv::ArchiveWriter w;
    w.writeFont(b.TaskBarFont);
    visitTaskBarNumbers(b, [&](const int& v) { w.writeInt(v); });
    return w.bytes();
}

bool CPravolinDoc::StoreTaskBarModule(const std::string& path, const CTaskGroupLayoutDlg& settings) const {
    return storeFile(path, ProgramFolder, TaskBarModuleBytes(settings));
}

bool CPravolinDoc::LoadTaskBarModuleBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    const char* what = "task-bar settings file";
    pv::ArchiveReader r(std::move(bytes));
    // Decoding goes into a copy, so a refused file leaves the live settings whole. Starting from
    // the current settings also keeps the fields that the file does not hold.
    CTaskGroupLayoutDlg staged = TaskGroupLayoutDlg;
    r.readFont(staged.TaskBarFont);
    visitTaskBarNumbers(staged, numberReader(r));
    if (!decodedWhole(r, what, name, taskBarProblem(staged))) return false;
    // The label is not part of the file. It is derived from the font and has to be rebuilt before
    // the copy is committed, or it would still describe the previous font.
    staged.TaskBarFontLabel = pv::fontLabel(staged.TaskBarFont);
    TaskGroupLayoutDlg = staged;
    return true;
}

// `load` picks the direction: false writes the live settings, true replaces them if the file
// passes every check. The result is false for a failed store, a missing file and a refused file
// alike.
bool CPravolinDoc::SerializeTaskBarModule(const std::string& path, bool load) {
    if (!load) return StoreTaskBarModule(path, TaskGroupLayoutDlg);
    return loadSettingsFile(path, ProgramFolder,
                    [this](std::vector<std::uint8_t> b, const std::string& n) { return LoadTaskBarModuleBytes(std::move(b), n); });
}

// ---- the layout status file -----------------------------------------------

std::vector<std::uint8_t> CPravolinDoc::LayoutStatusBytes(const CTaskLayoutDlg& t) const {
    pv::ArchiveWriter w;
    w.writeFont(t.TaskScreenFont1);
    w.writeFont(t.TaskScreenFont2);
    w.writeFont(t.TaskScreenFont3);
    visitLayoutNumbers(t, [&](const int& v) { w.writeInt(v); });
    // Pictures of the program folder are stored relative to it.
    w.writeString(pv::path::makeRelative(t.TaskScreenImagePath, ProgramFolder));
    // These two numbers end the record; decodedWhole refuses a file with anything after them.
    visitLayoutTail(t, [&](const int& v) { w.writeInt(v); });
    return w.bytes();
}

bool CPravolinDoc::LoadLayoutStatusBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    const char* what = "task layout file";
    pv::ArchiveReader r(std::move(bytes));
    // Works on a copy for the same reason as the task bar: the three fonts, the numbers and the
    // path are taken over together or not at all.
    CTaskLayoutDlg staged = TaskLayoutDlg;
    const auto readNumber = numberReader(r);
    r.readFont(staged.TaskScreenFont1);
    r.readFont(staged.TaskScreenFont2);
    r.readFont(staged.TaskScreenFont3);
    visitLayoutNumbers(staged, readNumber);
    // The path goes into a local string first because it may be relative; the staged field
    // receives its final form after the record has been accepted.
    std::string image;
    r.readString(image);
    visitLayoutTail(staged, readNumber);
    if (!decodedWhole(r, what, name, layoutProblem(staged))) return false;
    // Undoes makeRelative from LayoutStatusBytes. With a program folder of "/app", a stored
    // "pics/a.bmp" becomes "/app/pics/a.bmp"; an absolute path stays as it is, and an empty one
    // stays empty so that it does not turn into the folder itself.
    staged.TaskScreenImagePath =
        image.empty() || pv::path::isAbsolute(image) ? image : ProgramFolder + "/" + image;
    // Of the three fonts, the third is the one the label describes.
    staged.TaskScreenFontLabel = pv::fontLabel(staged.TaskScreenFont3);
    TaskLayoutDlg = staged;
    return true;
}

bool CPravolinDoc::StoreLayoutStatus(const std::string& path, const CTaskLayoutDlg& settings) const {
    return storeFile(path, ProgramFolder, LayoutStatusBytes(settings));
}

bool CPravolinDoc::SerializeLayoutStatus(const std::string& path, bool load) {
    if (!load) return StoreLayoutStatus(path, TaskLayoutDlg);
    return loadSettingsFile(path, ProgramFolder,
                    [this](std::vector<std::uint8_t> b, const std::string& n) { return LoadLayoutStatusBytes(std::move(b), n); });
}

// Empty both when no module is selected and when the selected module names no task-bar file, so
// callers have to test the result before using it as a path.
std::string CPravolinDoc::TaskBarModulePath() const {
    if (SelectedModule < 0 || SelectedModule >= ModuleCount) return std::string();
    const std::string& name = ModuleTaskBarFiles[static_cast<std::size_t>(SelectedModule)];
    return name.empty() ? std::string() : ProgramFolder + "\\" + name;
}

// Each subject and group has its own file: last name "Vediv", first name "Corve" and group 2 give
// "Vediv_Corve_GROUP2_TASK_SETTTING.DAT". The fixed part is the name under which files are looked
// up again, so changing its spelling would leave files saved earlier unfound.
std::string CPravolinDoc::UserTaskSettingsPath(int group) const {
    const std::string name = SubjectConfigDlg.SubjectLastName + "_" + SubjectConfigDlg.SubjectFirstName +
                             pv::format("_GROUP%d_TASK_SETTTING.DAT", group);
    // The subject's names must not lead the file out of the program folder.
    std::string safe = name;
    // The cast matters where char is signed: without it, bytes of 128 and above would count as
    // negative, fall below 32 and turn accented letters into underscores.
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
    return ProgramFolder + "/" + safe;
}

// ---- the subject's copy in the machine store -------------------------------

std::string CPravolinDoc::TaskBarRegistrySection() const {
    // The subject's name is the key, so a changed name leads to another section and the settings
    // saved under the old name are no longer found.
    std::string who = SubjectConfigDlg.SubjectLastName + " " + SubjectConfigDlg.SubjectFirstName;
    // Section names of the store end at "]" and at a line end.
    for (char& c : who)
        if (c == ']' || c == '[' || static_cast<unsigned char>(c) < 32) c = '_';
    return "software\\Corvenal Technology\\OVELK\\Users\\" + who;
}

namespace {

// Comma-separated decimal numbers into the fields in turn; false when the
// text holds fewer numbers than fields.
bool readCommaList(const std::string& text, const std::vector<int*>& fields) {
    // With two fields, "1,2" fills both. With three, the third finds pos at 4, past the size of 3,
    // and the result is false; an empty item as in "1,,3" fails too. Numbers beyond the last field
    // are ignored, which the font text relies on because its face name follows the numbers. Fields
    // filled before a failure keep their new values, so the targets should be temporary ones.
    std::size_t pos = 0;
    for (int* f : fields) {
        if (pos > text.size()) return false;
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = pv::trim(text.substr(pos, end - pos));
        if (item.empty()) return false;
        *f = pv::toInt(item);
        pos = end + 1;
    }
    return true;
}

// Takes the numbers themselves, for the font, whose byte-sized members can't be reached through
// int pointers; the overload below takes pointers to fields.
std::string commaList(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + pv::format("%d", v);
    return out;
}

std::string commaList(const std::vector<int*>& fields) {
    std::string out;
    for (const int* f : fields) out += (out.empty() ? "" : ",") + pv::format("%d", *f);
    return out;
}

// The subject's copy apart from the font: each value's name and its numbers,
// in order. One list serves saving and loading.
struct RegistryValue {
    const char* name;
    // These point into the settings object given to registryValues, so a list is usable just as
    // long as that object lives. Writing through them changes the object.
    std::vector<int*> fields;
};
// The three values hold 5, 12 and 11 numbers, together the same 28 fields as the ".tbm" file but
// in another order. The order within each value is its stored format.
std::vector<RegistryValue> registryValues(CTaskGroupLayoutDlg& b) {
    return {{"TaskColor",
             {&b.TaskBarMaskColor, &b.TaskBarPushedBackColor, &b.TaskBarPushedTextColor, &b.TaskBarBackColor,
              &b.TaskBarTextColor}},
            {"TaskPos",
             {&b.TaskBarLeftMargin, &b.TaskBarTopMargin, &b.TaskBarRightMargin, &b.TaskBarBottomMargin,
              &b.TaskButtonLeftMargin, &b.TaskButtonTopMargin, &b.TaskButtonRightMargin, &b.TaskButtonBottomMargin,
              &b.TaskBarOverallLeft, &b.TaskBarOverallTop, &b.TaskBarOverallRight, &b.TaskBarOverallBottom}},
            {"TaskBack",
             {&b.TaskBarShowPictures, &b.TaskBarPushedTexture, &b.TaskBarTexture, &b.TaskBarTransparent,
              &b.TaskBarFlat, &b.TaskBarWidthPercent, &b.TaskBarPictureMode, &b.TaskBarLocation, &b.TaskButtonGap,
              &b.TaskBarBackgroundTexture, &b.TaskBarAutoLayout}}};
}

}  // namespace

// Returns true on every path, also when saving fails or the stored copy is rejected; the user
// learns of those through message boxes.
bool CPravolinDoc::SerializeTaskBarRegistry(bool load) {
    pv::IniStore& store = pv::machineStore();
    const std::string section = TaskBarRegistrySection();
    CTaskGroupLayoutDlg& bar = TaskGroupLayoutDlg;
    if (!load) {
        const pv::LogFont& f = bar.TaskBarFont;
        // Thirteen numbers and then the face name. The name comes last so that a comma inside it
        // can't shift the numbers.
        store.setString(section, "TaskFont",
                        commaList({f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
                                   f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily}) +
                            "," + f.faceName);
        for (const RegistryValue& v : registryValues(bar)) store.setString(section, v.name, commaList(v.fields));
        if (!store.save())
            pv::messageBox("Sorry! The task-bar settings could not be saved:\n" + store.saveProblem() + ".",
                           pv::MbIconWarning);
        return true;
    }
    CTaskGroupLayoutDlg staged = bar;
    // Built from the staged copy, not from the live settings: reading the texts below writes
    // straight into `staged` through these pointers.
    const std::vector<RegistryValue> values = registryValues(staged);
    const auto font = store.value(section, "TaskFont");
    std::vector<std::string> texts;
    for (const RegistryValue& v : values)
        if (const auto text = store.value(section, v.name)) texts.push_back(*text);
    // All four values must be present. The equal sizes also prove that no text was skipped, so
    // texts[i] belongs to values[i] in the loop below.
    if (!font || texts.size() != values.size()) return true;  // nothing saved for this subject
    pv::LogFont f;
    // The numbers are collected as ints first, since most font members are single bytes that
    // readCommaList can't fill.
    int n[13] = {};
    bool ok = readCommaList(*font, {&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11], &n[12]});
    if (ok) {
        // The face name is everything after the 13th comma.
        std::size_t at = std::string::npos;
        // After 13 rounds `at` is the 13th comma. In "-13,0,0,0,400,0,0,0,1,0,0,0,0,Arial" that is
        // the one before "Arial". With fewer commas `at` ends as npos and the face name stays
        // empty.
        for (std::size_t k = 0, from = 0; k < 13; ++k, from = at + 1)
            if ((at = font->find(',', from)) == std::string::npos) break;
        f.height = n[0];
        f.width = n[1];
        f.escapement = n[2];
        f.orientation = n[3];
        f.weight = n[4];
        // The casts keep the low eight bits, so a stored 257 becomes 1.
        f.italic = static_cast<std::uint8_t>(n[5]);
        f.underline = static_cast<std::uint8_t>(n[6]);
        f.strikeOut = static_cast<std::uint8_t>(n[7]);
        f.charSet = static_cast<std::uint8_t>(n[8]);
        f.outPrecision = static_cast<std::uint8_t>(n[9]);
        f.clipPrecision = static_cast<std::uint8_t>(n[10]);
        f.quality = static_cast<std::uint8_t>(n[11]);
        f.pitchAndFamily = static_cast<std::uint8_t>(n[12]);
        // A Windows LOGFONT face name has 32 places including the closing zero, hence at most 31
        // characters.
        f.faceName = at == std::string::npos ? std::string() : font->substr(at + 1).substr(0, 31);
        staged.TaskBarFont = f;
    }
    // Stops at the first text that is too short; `ok` then also skips the range check and selects
    // the wording of the message.
    for (std::size_t i = 0; ok && i < values.size(); ++i) ok = readCommaList(texts[i], values[i].fields);
    const std::string why = ok ? taskBarProblem(staged) : "is incomplete";
    if (!why.empty()) {
        pv::messageBox("Sorry! The task-bar settings saved for " + SubjectConfigDlg.SubjectFirstName + " " +
                           SubjectConfigDlg.SubjectLastName + (ok ? " hold " : " are ") +
                           (ok ? why : std::string("incomplete")) + ". The settings are not changed.",
                       pv::MbIconWarning);
        return true;
    }
    staged.TaskBarFontLabel = pv::fontLabel(staged.TaskBarFont);
    // `bar` refers to the document's own settings, so this assignment is the commit; the earlier
    // steps touched only `staged`.
    bar = staged;
    return true;
}

// ---- fitting the task bar to the pictures ----------------------------------

void CPravolinDoc::FitTaskBarToImages() {
    // The measurements are document members and start from zero each time; otherwise the pictures
    // of a module shown before would still count towards the maxima.
    LargestPictureHeight = LargestPictureWidth = SecondPictureHeights = 0;
    auto measure = [&](const std::string& file, bool second) {
        int w = 0, h = 0;
        // A picture whose size can't be read is left out and does not disturb the maxima. A first
        // picture of 120 by 80 and a second of 100 by 90 give a largest width of 120, a largest
        // height of 90 and 90 added to SecondPictureHeights.
        if (!pv::bmpSize(file, w, h)) return;
        LargestPictureWidth = std::max(LargestPictureWidth, w);
        LargestPictureHeight = std::max(LargestPictureHeight, h);
        if (second) SecondPictureHeights += h;
    };
    auto named = [&](const std::string& stored) { return pv::path::resolve(stored, ProgramFolder); };
    if (SelectedModule >= 0 && SelectedModule < pv::MaxModules) {
        const auto m = static_cast<std::size_t>(SelectedModule);
        const std::string& first = ModuleSymbols[m];
        // The module's own pictures fall back to a built-in bitmap when no ".bmp" is named; the
        // groups below have no such fallback and are passed over, second picture included.
        measure(first.find(".bmp") != std::string::npos ? named(first) : pv::bitmapResourcePath(455), false);
        const std::string& second = ModulePictures2[m];
        measure(second.find(".bmp") != std::string::npos ? named(second) : pv::bitmapResourcePath(454), true);
    }
    for (int g = 0; g < std::min(TaskGroupCount, pv::MaxTaskGroups); ++g) {
        const CTaskGroup& group = TaskGroups[static_cast<std::size_t>(g)];
        if (group.GroupPicture.find(".bmp") == std::string::npos) continue;
        measure(named(group.GroupPicture), false);
        measure(named(group.GroupPicture2), true);
    }
    CTaskGroupLayoutDlg& bar = TaskGroupLayoutDlg;
    // The measurements above are kept even when the layout is left alone here.
    if (!bar.TaskBarShowPictures || !bar.TaskBarAutoLayout || LargestPictureWidth <= 10 || LargestPictureHeight <= 10) return;
    // Adding 1.5 before the cut to int rounds to the nearest percent and adds one: 120 pixels of
    // 1000 give 12 + 1.5 = 13.5, so 13. The minimum client size also rules out a division by zero.
    if (FullClientWidth >= 600)
        bar.TaskBarWidthPercent = static_cast<int>(LargestPictureWidth * 100.0 / FullClientWidth + 1.5);
    // Reserves one largest picture height for each group and one more. A height of 60 with 4
    // groups in 1000 pixels takes 60 * 5 * 100 / 1000 = 30 percent, so the result is 70. Pictures
    // that need more than the full height give 0 instead of a negative number.
    if (FullClientHeight >= 400)
        bar.TaskBarOverallBottom = std::max(0, 100 - LargestPictureHeight * (TaskGroupCount + 1) * 100 / FullClientHeight);
}
