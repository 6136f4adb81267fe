#pragma once

#include <QDialog>

#include <memory>

class PrintJob;
class QTimer;

namespace Ui {
class FrmPrintProgress;
}

// Runs a print job a few contacts a timer tick, so the window stays alive,
// with a progress bar and Cancel. Accepted when the list is whole; Cancel
// (or Esc) stops the job and rejects.
class FrmPrintProgress : public QDialog
{
    Q_OBJECT

public:
    explicit FrmPrintProgress(PrintJob& Job, QWidget* parent = nullptr);
    ~FrmPrintProgress() override;

    // False when the printer or file could not be opened.
    bool Opened() const { return opened_; }

    void reject() override;

signals:
    // After each tick: the job's steps done of all.
    void Progressed(int Done, int Total);

private:
    void TmrPrint_Timer();
    void CmdCancel_Click();

    std::unique_ptr<Ui::FrmPrintProgress> ui;
    PrintJob& job_;
    QTimer* timer_;
    bool started_ = false;
    bool opened_ = true;
};
