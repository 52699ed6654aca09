#pragma once
// The log-in and session dialog of the account service: pick or type an
// account, enter its password and sign in, then pick a session or make a new
// one. In local-PC mode new accounts are made here; central-server accounts
// are made by the clinic on its server.
#include <QDialog>
#include <QListView>

#include <memory>
#include <string>
#include <vector>

#include "results/ui/CancellableWait.h"

class CAccountDesk;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct SessionInfo;

// The list of an account's sessions: a view of a model of its own, filled at
// once however long the list (a server gives one account up to 100,000), so
// that the window and a screen reader following it get one change, not one
// per session. The rows are of one height.
class CSessionList : public QListView {
    Q_OBJECT
public:
    explicit CSessionList(QWidget* parent = nullptr);
    // Shows these sessions, the one with `selectId` current (none: no current row).
    void setSessions(const std::vector<SessionInfo>& sessions, int selectId);
    void clear();
    int count() const;
    void setCurrentRow(int row);
    bool hasCurrent() const;
    // The session of the current row; false when there is none.
    bool currentId(int& id) const;

private:
    class Model;
    Model* model_ = nullptr;
};

class CLogInDialog : public QDialog {
    Q_OBJECT
public:
    explicit CLogInDialog(CAccountDesk& desk, QWidget* parent = nullptr);

    QComboBox* accountBox() const { return account_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* signInButton() const { return signIn_; }
    QPushButton* newAccountButton() const { return newAccount_; }
    CSessionList* sessionList() const { return sessions_; }
    QLineEdit* sessionNameEdit() const { return sessionName_; }
    QPushButton* newSessionButton() const { return newSession_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The picker for CAccountDesk::SetPicker: shows the dialog modally.
    static int Pick(CAccountDesk& desk, QWidget* parent);

public slots:
    void OnSignIn();
    void OnNewAccount();
    void OnNewSession();
    void accept() override;
    // Cancel, Escape and the window's close; during a wait for the server
    // they give it up and close the window once the wait has ended.
    void reject() override;

private:
    void fillAccounts();
    // The sessions listed by Sessions() (`listed`), `selectId` current; or
    // none and the message why.
    void showSessions(bool listed, const std::vector<SessionInfo>& list, const std::string& error, int selectId);
    // Each wait of the window for the server (Sign In and the sessions it
    // lists, New Session and the sessions listed anew) goes through `wait_`;
    // a wait given up leaves the window this way: nothing told, nothing
    // chosen, the window closed.
    void closeGivenUp();
    void updateButtons();

    CAccountDesk& desk_;
    // A Sign In is under way; the account and password as typed have signed
    // in (Sign In waits until either is changed).
    bool signingIn_ = false;
    bool signedInAsTyped_ = false;
    QLabel* mode_ = nullptr;
    QComboBox* account_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QPushButton* newAccount_ = nullptr;
    QLabel* signedIn_ = nullptr;
    CSessionList* sessions_ = nullptr;
    QLineEdit* sessionName_ = nullptr;
    QPushButton* newSession_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::unique_ptr<CCancellableWait> wait_;
};

// Makes a local-PC account: account name, last and first name, and an
// optional password typed twice.
class CNewAccountDialog : public QDialog {
    Q_OBJECT
public:
    CNewAccountDialog(CAccountDesk& desk, QWidget* parent = nullptr);

    QLineEdit* accountEdit() const { return account_; }
    QLineEdit* lastNameEdit() const { return last_; }
    QLineEdit* firstNameEdit() const { return first_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* confirmEdit() const { return confirm_; }
    QPushButton* okButton() const { return ok_; }
    // The account made (program text), after OK.
    std::string accountId() const { return made_; }

public slots:
    void accept() override;

private:
    CAccountDesk& desk_;
    QLineEdit* account_ = nullptr;
    QLineEdit* last_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::string made_;
};

// The program's 8-bit text of a typed name; false (after a message naming
// `what`) when it holds characters the program's text cannot keep.
bool programTextOf(const QString& typed, const std::string& what, std::string& out);
