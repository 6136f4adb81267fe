#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class FrmServerPassword;
}

// Asks at start for the password of a phone book shared on a PostgreSQL
// server when none is known and the server wants one: the server account,
// a masked password box, OK and Cancel. The caller keeps the password in
// memory only.
class FrmServerPassword : public QDialog
{
    Q_OBJECT

public:
    // Account names the server, database and user (ConnectionParts::
    // ServerAccount); Refused says that the server refused the password typed
    // before.
    FrmServerPassword(const QString& Account, bool Refused, QWidget* parent = nullptr);
    ~FrmServerPassword() override;

    QString Password() const;

    // Shows the dialog: the typed password, or nothing when the user cancelled.
    static std::optional<QString> Ask(const QString& Account, bool Refused, QWidget* parent = nullptr);

    // Tests answer Ask without a dialog; an empty function brings the dialog
    // back.
    static void SetAskForTests(std::function<std::optional<QString>(const QString& Account, bool Refused)> ask);

private:
    void TxtPassword_Change();

    std::unique_ptr<Ui::FrmServerPassword> ui;
};
