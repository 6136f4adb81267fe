#pragma once

#include "formats/access/AccessConversion.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <memory>

class QThread;

namespace Ui {
class FrmConvert;
}

// Turns a phone book of the old program (an Access file) into a new phone
// book beside it, with a progress bar. The conversion runs on a thread of its
// own and tells its progress to the window, so the window stays painted and
// answers while it works; it cannot be stopped half way (the Access file is
// only read, and an unfinished book is never left behind).
class FrmConvert : public QDialog
{
    Q_OBJECT

public:
    FrmConvert(QString MdbPath, QString BookPath, QWidget* parent = nullptr);
    ~FrmConvert() override;

    // Shows the window until the conversion is done; its counts, or the
    // conversion's failure thrown again here.
    AccessConversion::Counts Run();

    // Shows Done of Total contacts converted.
    void ShowProgress(qint64 Done, qint64 Total);

    // The window closes only when the conversion is done.
    void reject() override;

    // Offers to convert the Access phone book MdbPath into a new phone book
    // beside it; on Yes converts it and tells the counts. The new book's
    // connection text, or an empty text when the user said No or the file
    // turned out not to be a phone book of the old program (which is told).
    static QString Offer(const QString& MdbPath, QWidget* parent = nullptr);

private:
    void ConversionDone();

    std::unique_ptr<Ui::FrmConvert> ui;
    QString mdbPath_;
    QString bookPath_;
    QThread* worker_ = nullptr;
    AccessConversion::Counts counts_;
    std::exception_ptr failure_;
    bool done_ = false;
};
