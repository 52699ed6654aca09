/*
 * Runs the log-in window, the window that makes a local account, and the session list. Sign In and
 * New Session call the account desk inside one cancellable wait; the answers land in local
 * variables and are shown only after the wait has returned true, while false leads to
 * closeGivenUp. Which controls are enabled is decided in updateButtons from the desk, the
 * signedInAsTyped_ flag and the list's current row, so code that changes one of these runs it
 * afterwards. Passwords are taken out of their fields and the local strings wiped after use.
 */
#include "results/ui/LogInDialog.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/DesktopLauncher.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "platform/ui/CloseAfterWait.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/PasswordHash.h"

namespace {

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // A QPushButton in a dialog is auto-default unless told otherwise, and Return pressed
    // elsewhere in the window could then press it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent, bool secret = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (secret) e->setEchoMode(QLineEdit::Password);
    return e;
}

// The password as UTF-8, the edit then cleared.
std::string takePassword(QLineEdit* e) {
    std::string p = e->text().toUtf8().toStdString();
    // Fires textChanged before it returns, so OnSignIn has to raise signingIn_ before it calls
    // this function.
    e->clear();
    return p;
}

}  // namespace

// Keeps its own copy of the sessions. A row number is also the index into that copy, which
// currentId relies on.
class CSessionList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: a valid parent is one of its rows, and a row has no rows below it.
        return parent.isValid() ? 0 : static_cast<int>(sessions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return QVariant();
        const SessionInfo& s = sessions[static_cast<std::size_t>(index.row())];
        // A name is turned into a QString when the view asks for it, so a reset converts none of
        // them.
        return role == Qt::DisplayRole ? QVariant(pv::fromLatin(s.name)) : QVariant();
    }
    void reset(const std::vector<SessionInfo>& to) {
        beginResetModel();
        sessions = to;
        endResetModel();
    }

    std::vector<SessionInfo> sessions;
};

CSessionList::CSessionList(QWidget* parent) : QListView(parent), model_(new Model(this)) {
    setUniformItemSizes(true);
    setModel(model_);
}

// The reset leaves no row current, so the row is chosen after it. With the ids 4, 7 and 9 and a
// selectId of 7, row 1 becomes current.
void CSessionList::setSessions(const std::vector<SessionInfo>& sessions, int selectId) {
    model_->reset(sessions);
    for (std::size_t i = 0; i < sessions.size(); ++i)
        if (sessions[i].id == selectId) {
            setCurrentRow(static_cast<int>(i));
            break;
        }
}

// A model reset drops the current row without a currentChanged signal, so the caller has to run
// updateButtons itself.
void CSessionList::clear() { model_->reset({}); }

int CSessionList::count() const { return model_->rowCount(); }

// A row outside the list gives an invalid index, and then no row is current.
void CSessionList::setCurrentRow(int row) { setCurrentIndex(model_->index(row, 0)); }

bool CSessionList::hasCurrent() const { return currentIndex().isValid(); }

bool CSessionList::currentId(int& id) const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    id = model_->sessions[static_cast<std::size_t>(current.row())].id;
    return true;
}

// Converts the text and turns it back: a character lost on the way makes the result differ from
// what was typed. On false `out` already holds the altered text, so callers must not use it.
bool programTextOf(const QString& typed, const std::string& what, std::string& out) {
    out = pv::toLatin(typed);
    if (pv::fromLatin(out) == typed) return true;
    pv::messageBox("The " + what + " holds characters that this program cannot keep.\nPlease use Western European "
                   "letters, digits and punctuation only.",
                   pv::MbOk | pv::MbIconWarning);
    return false;
}

int CLogInDialog::Pick(CAccountDesk& desk, QWidget* parent) {
    CLogInDialog dialog(desk, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The main window's close asked for during a wait for the server is
    // taken now that the log-in window is gone, once the command that
    // opened it has ended (by the window's own keeper of such closes, when
    // it has one).
    if (dialog.wait_->closeBehind() && parent && !pv::CloseAfterWait::looksAfter(parent->window()))
        QTimer::singleShot(0, parent->window(), [behind = QPointer<QWidget>(parent->window())] {
            if (behind) behind->close();
        });
    return accepted ? 1 : 0;
}

CLogInDialog::CLogInDialog(CAccountDesk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    setObjectName("LogInDialog");
    setWindowTitle("Log In and Select Session");
    auto* layout = new QVBoxLayout(this);

    // Read once, so the mode stays as it was when the window opened. In central mode New Account
    // is hidden and no accounts are listed: the name has to be typed.
    const bool central = CAccountDesk::ServerMode() == 1;
    mode_ = new QLabel(this);
    mode_->setObjectName("ModeLabel");
    mode_->setText(central ? "Central Server: " +
                                 pv::fromLatin(ServerSettings::FromMachineStore(CAccountDesk::KeyPath()).Where())
                           : QString("Local PC: the accounts of this computer"));
    layout->addWidget(mode_);

    auto* form = new QFormLayout;
    account_ = new QComboBox(this);
    account_->setObjectName("AccountBox");
    account_->setEditable(true);
    // Without this, Return in the editable box would add the typed text to the list as if it were
    // an account.
    account_->setInsertPolicy(QComboBox::NoInsert);
    // The field keeps the name as typed: its own matching, which folds
    // case by other rules than the program's, never puts another name in its
    // place when the field is left. Sign In finds the account whatever the
    // case of its letters, as the files kept under it are found.
    if (QCompleter* completer = account_->completer()) completer->setCaseSensitivity(Qt::CaseSensitive);
    account_->setAccessibleName("Account");
    form->addRow("&Account:", account_);
    password_ = edit("PasswordEdit", this, true);
    form->addRow("&Password:", password_);
    layout->addLayout(form);

    auto* accountRow = new QHBoxLayout;
    signIn_ = button("&Sign In", "SignInButton", this);
    newAccount_ = button("&New Account...", "NewAccountButton", this);
    newAccount_->setVisible(!central);
    help_ = button("&Help", "HelpButton", this);
    accountRow->addWidget(signIn_);
    accountRow->addWidget(newAccount_);
    accountRow->addStretch(1);
    accountRow->addWidget(help_);
    layout->addLayout(accountRow);

    signedIn_ = new QLabel("Not signed in.", this);
    signedIn_->setObjectName("SignedInLabel");
    layout->addWidget(signedIn_);

    layout->addWidget(new QLabel("Sessions:", this));
    sessions_ = new CSessionList(this);
    sessions_->setObjectName("SessionList");
    layout->addWidget(sessions_);
    auto* sessionRow = new QHBoxLayout;
    sessionName_ = edit("SessionNameEdit", this);
    sessionName_->setAccessibleName("New Session Name");
    newSession_ = button("New S&ession", "NewSessionButton", this);
    sessionRow->addWidget(sessionName_, 1);
    sessionRow->addWidget(newSession_);
    layout->addLayout(sessionRow);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    ok_->setObjectName("OkButton");
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    cancel_->setObjectName("CancelButton");
    layout->addWidget(buttons);
    // Needs the Cancel button, so it comes after cancel_ is set. The slots connected below use
    // wait_ without a null check, so it must exist before any of them can run.
    wait_ = std::make_unique<CCancellableWait>(*this, *cancel_);

    connect(signIn_, &QPushButton::clicked, this, &CLogInDialog::OnSignIn);
    // A press held while Sign In waited, or a double click, meets a button
    // that waits for a new account or password.
    connect(account_, &QComboBox::editTextChanged, this, [this] {
        signedInAsTyped_ = false;
        updateButtons();
    });
    connect(password_, &QLineEdit::textChanged, this, [this] {
        if (signingIn_) return;  // emptied by the Sign In itself
        signedInAsTyped_ = false;
        updateButtons();
    });
    connect(password_, &QLineEdit::returnPressed, this, &CLogInDialog::OnSignIn);
    connect(newAccount_, &QPushButton::clicked, this, &CLogInDialog::OnNewAccount);
    connect(newSession_, &QPushButton::clicked, this, &CLogInDialog::OnNewSession);
    connect(sessionName_, &QLineEdit::returnPressed, this, &CLogInDialog::OnNewSession);
    connect(help_, &QPushButton::clicked, this, [] {
        const std::string address = CAccountDesk::HelpAddress();
        // An empty address makes the press do nothing; the message appears only when there is an
        // address and openUrl reports failure.
        if (!address.empty() && !QDesktopServices::openUrl(QUrl(QString::fromStdString(address))))
            pv::sayNotOpened("The help page could not be opened in a web browser", address);
    });
    // The selection model exists already, since the list sets its model in its constructor. New
    // sessions reset that same model; another setModel call would bring a new selection model and
    // lose this connection.
    connect(sessions_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    connect(sessions_, &QListView::doubleClicked, this, [this] { accept(); });
    connect(ok_, &QPushButton::clicked, this, &CLogInDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CLogInDialog::reject);

    if (!central) fillAccounts();
    updateButtons();
}

void CLogInDialog::fillAccounts() {
    std::vector<AccountInfo> accounts;
    std::string error;
    account_->clear();
    if (!desk_.LocalAccounts(accounts, error)) {
        pv::messageBox(error, pv::MbOk | pv::MbIconWarning);
        return;
    }
    for (const AccountInfo& a : accounts)
        account_->addItem(pv::fromLatin(a.accountId), QString::fromStdString(a.accountId));
    // Adding to an empty combo box makes the first item current. Without these two lines the first
    // account would stand in the field as though the user had chosen it.
    account_->setCurrentIndex(-1);
    account_->setEditText(QString());
}

// The old rows go first, so a failed listing never leaves another account's sessions on show.
// Callers run updateButtons afterwards, as the reset itself does not.
void CLogInDialog::showSessions(bool listed, const std::vector<SessionInfo>& list, const std::string& error,
                                int selectId) {
    sessions_->clear();
    if (!listed) {
        pv::messageBox(error, pv::MbOk | pv::MbIconWarning);
        return;
    }
    sessions_->setSessions(list, selectId);
}

void CLogInDialog::closeGivenUp() {
    signedIn_->setText("Not signed in.");
    sessions_->clear();
    updateButtons();
    // Calls the base class directly: the wait is over, so there is nothing left for this class's
    // own reject to cancel.
    QDialog::reject();
}

// Right after a sign-in both conditions hold and Sign In is greyed. One more letter in the account
// field clears signedInAsTyped_, so Sign In comes back, while the sessions stay usable because the
// desk is still signed in. OK needs a current row as well.
void CLogInDialog::updateButtons() {
    const bool in = desk_.SignedIn();
    signIn_->setEnabled(!(in && signedInAsTyped_));
    sessions_->setEnabled(in);
    sessionName_->setEnabled(in);
    newSession_->setEnabled(in);
    ok_->setEnabled(in && sessions_->hasCurrent());
}

// Return in the password field comes here without passing through the button, so the button's
// enabled state has to be tested here too.
void CLogInDialog::OnSignIn() {
    if (wait_->waiting() || !signIn_->isEnabled()) return;  // under way, or signed in as typed
    std::string accountId;
    // Checked before the password is taken, so a refused name leaves the typed password in its
    // field.
    if (!programTextOf(account_->currentText(), "account name", accountId)) return;
    signingIn_ = true;
    std::string password = takePassword(password_);
    bool ok = false;
    bool listed = false;
    std::vector<SessionInfo> list;
    std::string error;
    std::string listError;
    // Signed in, the account's sessions are asked for in the same wait.
    const bool waited = wait_->run([&] {
        ok = desk_.SignIn(accountId, password, error);
        if (ok) listed = desk_.Sessions(list, listError);
    });
    // Stands before the first return after the wait, so the given-up, refused and signed-in paths
    // all pass it.
    pv::wipe(password);
    signingIn_ = false;
    if (!waited) {
        closeGivenUp();
        return;
    }
    signedInAsTyped_ = ok;
    // Done before the result is looked at, so a refused sign-in also removes the sessions of an
    // account signed in earlier.
    sessions_->clear();
    if (!ok) {
        signedIn_->setText("Not signed in.");
        pv::messageBox(error, pv::MbOk | pv::MbIconWarning);
        updateButtons();
        return;
    }
    const AccountInfo& a = desk_.SignedInAccount();
    signedIn_->setText("Signed in: " + pv::fromLatin(a.lastName) + ", " + pv::fromLatin(a.firstName) + " (" +
                       pv::fromLatin(a.accountId) + ")");
    showSessions(listed, list, listError, 0);
    // When no row matched the id passed above, the last one is chosen: of three sessions, row 2. A
    // failed or empty listing has a count of 0 and is left alone.
    if (sessions_->count() > 0 && !sessions_->hasCurrent()) sessions_->setCurrentRow(sessions_->count() - 1);
    // Asked before updateButtons, because disabling the focused button moves the focus away and
    // the answer would be lost.
    const bool pressed = signIn_->hasFocus();
    updateButtons();
    if (pressed) sessions_->setFocus();  // the next step, not the button that now waits
}

void CLogInDialog::reject() {
    if (wait_->waiting()) {
        // OnSignIn or OnNewSession is still inside run at this moment; it gets false back and
        // closes the window through closeGivenUp.
        wait_->cancel();  // the wait ends at its next step, then the window closes
        return;
    }
    QDialog::reject();
}

void CLogInDialog::OnNewAccount() {
    CNewAccountDialog dialog(desk_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Refilling empties the edit text, so the new name is put in after it. The new account is not
    // signed in yet: its password has to be typed again here.
    fillAccounts();
    account_->setEditText(pv::fromLatin(dialog.accountId()));
    password_->setFocus();
}

void CLogInDialog::OnNewSession() {
    std::string name;
    // The text check comes last because it may show a message, which would be out of place while a
    // wait runs or nobody is signed in. Return in the name field leads here too.
    if (wait_->waiting() || !desk_.SignedIn() || !programTextOf(sessionName_->text(), "session name", name)) return;
    int32_t id = 0;
    bool made = false;
    bool listed = false;
    std::vector<SessionInfo> list;
    std::string error;
    std::string listError;
    // Made, the list is asked for anew in the same wait.
    if (!wait_->run([&] {
            made = desk_.CreateSession(name, id, error);
            if (made) listed = desk_.Sessions(list, listError);
        })) {
        closeGivenUp();
        return;
    }
    if (!made) {
        pv::messageBox(error, pv::MbOk | pv::MbIconWarning);
        return;
    }
    // Cleared only once the session is made, so a failed attempt keeps the name for another try.
    sessionName_->clear();
    // `id` was filled in by CreateSession, so the session just made becomes the current row.
    showSessions(listed, list, listError, id);
    updateButtons();
}

// A double click in the list comes here without passing through OK, so the conditions behind that
// button are tested again.
void CLogInDialog::accept() {
    int id = 0;
    // The choice is this computer's alone (the session's copy in the local
    // database): nothing waits for the server here.
    if (wait_->waiting() || !desk_.SignedIn() || !sessions_->currentId(id)) return;
    // Only a true answer closes the window as accepted, which Pick reports as 1.
    if (!desk_.ChooseSession(id)) return;
    QDialog::accept();
}

CNewAccountDialog::CNewAccountDialog(CAccountDesk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    setObjectName("NewAccountDialog");
    setWindowTitle("New Account on this Computer");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    account_ = edit("AccountEdit", this);
    last_ = edit("LastNameEdit", this);
    first_ = edit("FirstNameEdit", this);
    password_ = edit("PasswordEdit", this, true);
    confirm_ = edit("ConfirmEdit", this, true);
    form->addRow("&Account name:", account_);
    form->addRow("&Last name:", last_);
    form->addRow("&First name:", first_);
    form->addRow("&Password (may stay empty):", password_);
    form->addRow("&Confirm password:", confirm_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName("OkButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewAccountDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewAccountDialog::reject);
}

void CNewAccountDialog::accept() {
    AccountInfo a;
    // The checks stop at the first name that fails, so one message at most is shown, and both
    // passwords stay in their fields.
    if (!programTextOf(account_->text(), "account name", a.accountId) ||
        !programTextOf(last_->text(), "last name", a.lastName) ||
        !programTextOf(first_->text(), "first name", a.firstName))
        return;
    std::string password = takePassword(password_);
    std::string confirm = takePassword(confirm_);
    // Two empty fields are equal, which lets an account without a password through. From here on
    // both fields are empty, so after a mismatch or a failed creation the password must be typed
    // twice again.
    const bool same = password == confirm;
    pv::wipe(confirm);
    if (!same) {
        pv::wipe(password);
        pv::messageBox("The two passwords differ. Please type the password twice.", pv::MbOk | pv::MbIconWarning);
        return;
    }
    std::string error;
    const bool ok = desk_.CreateLocalAccount(a, password, error);
    // Wiped before the result is looked at, so success and failure both pass it.
    pv::wipe(password);
    if (!ok) {
        pv::messageBox(error, pv::MbOk | pv::MbIconWarning);
        return;
    }
    // Set before the window closes, since OnNewAccount reads accountId() as soon as exec returns.
    made_ = a.accountId;
    QDialog::accept();
}
