#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class FrmDataLink;
}

// The connection dialog: the user picks a phone-book database file, sees the
// connection text it makes, may test it, and confirms or cancels. It confirms
// only a file that is a phone book.
class FrmDataLink : public QDialog
{
    Q_OBJECT

public:
    explicit FrmDataLink(QWidget* parent = nullptr);
    ~FrmDataLink() override;

    // The connection text of the chosen file; empty while none is chosen.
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
    void TxtFile_Change();

    std::unique_ptr<Ui::FrmDataLink> ui;
};
