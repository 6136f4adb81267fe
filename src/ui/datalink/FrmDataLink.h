#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class FrmDataLink;
}

// The connection dialog: the user picks a phone-book database file, or names
// a phone book shared on a PostgreSQL server (host, port, database, user,
// password, SSL mode); sees the connection text it makes, may test it, and
// confirms or cancels. It confirms only a phone book. The password of a
// server is never part of the connection text: on confirming, it is kept in
// memory for this run (ServerPasswords) and goes to the desktop's keyring; a
// keyring that is missing or does not answer in a few seconds is named to the
// user, and the dialog closes all the same.
class FrmDataLink : public QDialog
{
    Q_OBJECT

public:
    explicit FrmDataLink(QWidget* parent = nullptr);
    ~FrmDataLink() override;

    // The connection text of the chosen file or server; empty while no file
    // or no server database is named.
    QString ConnectionText() const;

    // Shows the dialog and returns the connection text the user confirmed, or
    // an empty text when the user cancelled.
    static QString PromptNew(QWidget* parent = nullptr);

    // Tests answer PromptNew without a dialog; an empty function brings the
    // dialog back.
    static void SetPromptForTests(std::function<QString()> prompt);

public slots:
    void accept() override;

private:
    void CmdBrowse_Click();
    void CmdTest_Click();
    void OptSource_Click();
    void TxtFile_Change();
    void TxtServer_Change();

    bool serverChosen() const;
    void showChoice();
    QString keepPassword();

    std::unique_ptr<Ui::FrmDataLink> ui;
};
