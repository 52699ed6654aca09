// The document's commands in the menus and keys: the Options sheet (F10),
// Calibration and Others (F8), Select Sounds (F9), the speech processor
// (F6), the training-mode switch of the Test menu, the encode-configuration
// window (Ctrl+Shift+Alt+F6) and the batch re-save of status files
// (Ctrl+Shift+Alt+A).
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

#include "audio/ui/SpeechProcessorDialog.h"
#include "document/PravolinDoc.h"
#include "document/ui/FolderPairDlg.h"
#include "frame/ui/CalibrationSheet.h"
#include "frame/ui/EncodeConfigDialog.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/OptionsSheet.h"
#include "frame/ui/SelectSoundsDialog.h"
#include "run/ui/PravolinView.h"
#include "platform/Path.h"

// Makes an action that exists only as a key. It carries just the id and looks up the work through
// the command table when the key is pressed, which is why createDocumentCommands can bind a key
// before it adds the command. The states are refreshed afterwards, since the command may have
// changed them.
QAction* CMainFrame::bindKey(int id, const QKeySequence& shortcut)
{
    auto* a = new QAction(this);
    a->setShortcut(shortcut);
    // The key also works while another window of the program is active, not just the frame.
    a->setShortcutContext(Qt::ApplicationShortcut);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] {
        commands_.dispatch(id);
        updateCommandStates();
    });
    addAction(a);
    keyActions_[id] = a;
    return a;
}

// Returns nullptr for an id that bindKey has not registered, so callers must test the result.
QAction* CMainFrame::keyAction(int id) const
{
    auto it = keyActions_.find(id);
    return it == keyActions_.end() ? nullptr : it->second;
}

void CMainFrame::createDocumentCommands()
{
    makeAdvancedMenu();
    bind(advancedMenu_, pvcmd::Options, "&Options...", QKeySequence(Qt::Key_F10));
    commands_.add(pvcmd::Options, [this] { COptionsSheet::OnOptions(doc_, this); });
    bind(advancedMenu_, pvcmd::CalibrationAndOthers, "&Calibration and Others...", QKeySequence(Qt::Key_F8));
    commands_.add(pvcmd::CalibrationAndOthers, [this] { CCalibrationSheet::OnCalibrationAndOthers(doc_, this); },
                  [this](pv::CommandState& s) { s.enabled = !doc_.Running; });
    bind(advancedMenu_, pvcmd::SelectSounds, "&Select Sounds...", QKeySequence(Qt::Key_F9));
    commands_.add(pvcmd::SelectSounds, [this] {
        CSelectSoundsDialog dialog(doc_.SelectSoundsDlg, doc_.ChoiceOffered, this);
        if (dialog.exec() == QDialog::Accepted) doc_.SetModifiedFlag();
    }, [this](pv::CommandState& s) {
        // The view pointer is tested first, so the state can be asked for before the view exists.
        s.enabled = view_ && view_->ResponseButtonsExist() && !doc_.Running && doc_.LoggedIn;
    });

    bindKey(pvcmd::SpeechProcessor, QKeySequence(Qt::Key_F6));
    commands_.add(pvcmd::SpeechProcessor, [this] {
        CSpeechProcessorDialog dialog(doc_.SpeechProcessor, this);
        // The band edges are computed only after OK and with processing switched on, and
        // BandEdgesValid records whether that succeeded. Otherwise it keeps its value.
        if (dialog.exec() == QDialog::Accepted && doc_.SpeechProcessor.ProcessingEnabled)
            doc_.SpeechProcessor.BandEdgesValid = doc_.SpeechProcessor.ComputeBandEdges() ? 1 : 0;
    });
    bindKey(pvcmd::EncodeConfiguration, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F6));
    commands_.add(pvcmd::EncodeConfiguration, [this] {
        CEncodeConfigDialog dialog(this);
        dialog.exec();
    });
    bindKey(pvcmd::ResaveStatusFiles, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_A));
    commands_.add(pvcmd::ResaveStatusFiles, [this] { OnResaveStatusFiles(); },
                  [this](pv::CommandState& s) { s.enabled = !doc_.Running; });

    testMenu_->addSeparator();
    bind(testMenu_, pvcmd::TrainingMode, "Enable/Disable Training Mode");
    commands_.add(pvcmd::TrainingMode, [this] { doc_.OnTrainingMode(); },
                  [this](pv::CommandState& s) {
                      s.enabled = doc_.TrainingModeEnabled();
                      s.checked = doc_.PageTrain.RepeatConfusedPair != 0;
                  });
}

void CMainFrame::OnResaveStatusFiles()
{
    CFolderPairDlg folders(this);
    if (folders.exec() != QDialog::Accepted) return;
    // The null string leaves out the Cancel button, so the batch cannot be stopped from this
    // dialog.
    QProgressDialog progress("Re-saving status files...", QString(), 0, 1, this);
    progress.setWindowTitle("Pravolin");
    // Without this the dialog would wait for Qt's default delay and a short batch would show no
    // progress.
    progress.setMinimumDuration(0);
    doc_.ResaveStatusFiles(folders.SourceFolder, folders.TargetFolder,
                           [&progress](int done, int total, const std::string& name) {
                               // The number of files is not known before the first report, so the
                               // maximum of 1 given above is only a start value.
                               progress.setMaximum(total);
                               // The file being named does not count as finished: with done 3 of
                               // 10 the bar stands at 2. Staying below the maximum also keeps
                               // QProgressDialog from resetting itself.
                               progress.setValue(done - 1);
                               progress.setLabelText(pv::path::shown(name));
                           });
    // The bar stops short of its maximum, so the dialog has to be reset, and thereby hidden,
    // explicitly.
    progress.reset();
    RefreshPane(1, 0, 1);
}
