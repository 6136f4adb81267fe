#pragma once

#include "ui/print/PhoneListPainter.h"

#include <QDialog>

#include <memory>

class QPrinter;
class ReplacedFile;
class QTimer;

namespace Ui {
class FrmPrintProgress;
}

// Paints the phone list onto the printer a few contacts a timer tick, so the
// window stays alive, with a progress bar and Cancel. Accepted when the
// last page is done; Cancel (or Esc) stops it, aborts the print job and
// drops a PDF file begun, and rejects. A PDF file is written as a
// ReplacedFile: put in place when whole, in place of a symbolic link rather
// than through it, and a file of its name stays as it was until then.
class FrmPrintProgress : public QDialog
{
    Q_OBJECT

public:
    FrmPrintProgress(QPrinter& Printer, QList<PrintedContact> Contacts, const QString& Company,
                     const QString& Category, const QString& JalaliDate, QWidget* parent = nullptr);
    ~FrmPrintProgress() override;

    int Pages() const { return painter_.Pages(); }
    // False when the printer or file could not be opened.
    bool Opened() const { return opened_; }

    void reject() override;

signals:
    // After each tick: contacts painted of all.
    void Progressed(int Done, int Total);

private:
    void TmrPrint_Timer();
    void CmdCancel_Click();
    bool begin();
    void stop();

    std::unique_ptr<Ui::FrmPrintProgress> ui;
    QPrinter& printer_;
    QList<PrintedContact> contacts_;
    PhoneListPainter painter_;
    std::unique_ptr<ReplacedFile> file_;
    QTimer* timer_;
    int done_ = 0;
    bool started_ = false;
    bool opened_ = true;
};
