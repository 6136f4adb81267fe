#pragma once

#include "desktop/ModRegistery.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class frmAbout;
}

// The About window: the program's name and version, the maker, its web site
// and support address as links, and a button that starts the system's
// information program. Modeless, and never more than one.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // Shows the one About window, owned by Parent (none from the tray menu):
    // loaded afresh when it is closed, brought to the front when it is open.
    static frmAbout* ShowSingle(QWidget* Parent);

    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // Reads one registry value as text into KeyVal: string values without
    // their NUL, double words as decimal digits, other types leave KeyVal.
    // False, with KeyVal emptied, when the key or value cannot be read.
    static bool GetKeyValue(RootKey KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

    // Starts the system-information program the registry names, or says that
    // there is none.
    void StartSysInfo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void LblKelvad_Click();
    void Label1_Click();

    std::unique_ptr<Ui::frmAbout> ui_;
};
