#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class FrmErrHandler;
}

// The error dialog: shows vbwErrHandler::ErrorText and ends with the user's
// choice as its result (3 end, 4 retry, 5 skip, 6 ignore, 8 send the report,
// 0 closed without a choice). After a report was sent it shows its thank-you
// form instead of the invitation to send one, or, when the report could not
// be made, says so and where its files are.
class FrmErrHandler : public QDialog
{
    Q_OBJECT

public:
    explicit FrmErrHandler(QWidget* parent = nullptr);
    ~FrmErrHandler() override;

    // The report archive: shows the review button, which opens it.
    void SetReport(const QString& archive);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ShowReportNotMade();
    void ArrangeControls();
    void cmdSendMail_Click();
    void cmdLook_Click();

    std::unique_ptr<Ui::FrmErrHandler> ui_;
    QString report_;
};
