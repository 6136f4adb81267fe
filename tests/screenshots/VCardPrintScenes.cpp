#include "Scene.h"

#include "calendar/ClsConvertDate.h"
#include "data/Connection.h"
#include "data/ModrwINI.h"
#include "data/VCardExport.h"
#include "data/VCardImport.h"
#include "data/VCardReader.h"
#include "ui/print/PhoneListPainter.h"
#include "ui/vcard/FrmVCardImport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>

// The mapping dialog of a Persian card as an Android phone exports it, over
// the shipped phone book's fields, most of them inactive.
PHONEBOOK_SCENE(vcard_import)
{
    QFile file(QStringLiteral(PHONEBOOK_VCARD_FIXTURES "/android-persian.vcf"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("vcard_import: cannot read %s", qPrintable(file.fileName()));
        return;
    }
    const VCardImport import(VCardReader::Read(file.readAll()));
    WriteNewINI();
    Connection book;
    book.Open(DefaultConnectionText());
    FrmVCardImport dialog(import, VCardExport::Fields(book),
                          {QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران")},
                          QStringLiteral("دوستان"));
    camera.Shoot(&dialog, QStringLiteral("vcard_import"));
}

// The first page of a printed phone list, as the PDF holds it.
PHONEBOOK_SCENE(print_phone_list)
{
    const QStringList names{"آرش کمالي", "بهاره سعيدي", "پرويز ناتل خانلري", "تينا رستمي", "ثريا قاسمي",
                            "جواد محمدي", "چنگيز افشار", "حسن کريمي", "خديجه نوري", "داريوش مهرجويي",
                            "ذبيح الله منصوري", "رضا عطاران", "زهرا حسيني", "ژاله علو", "سارا بهرامي",
                            "شهرام ناظري", "صادق هدايت", "ضياء موحد", "طاهره صفارزاده", "ظريف کاشاني",
                            "عباس کيارستمي", "غلامحسين ساعدي", "فروغ فرخزاد", "قيصر امين پور", "کامران فاني",
                            "گلشيفته فراهاني", "ليلا حاتمي", "محمود دولت آبادي", "نيما يوشيج", "وحيد قاسمي",
                            "هوشنگ ابتهاج", "يدالله رويايي"};
    QList<PrintedContact> contacts;
    int n = 0;
    for (const QString& name : names) {
        ++n;
        PrintedContact contact{name, {{QStringLiteral("تلفن"), QStringLiteral("021%1").arg(88000000 + n * 1379)},
                                      {QStringLiteral("موبايل"), QStringLiteral("0912%1").arg(3000000 + n * 4111)}}};
        if (n % 3 == 0)
            contact.Lines.append({QStringLiteral("ايميل"), QStringLiteral("user%1@example.ir").arg(n)});
        if (n % 4 == 1)
            contact.Lines.append({QStringLiteral("آدرس"), QStringLiteral("تهران، خيابان وليعصر، کوچه %1، پلاک %2")
                                                              .arg(PhoneListPainter::PersianDigits(QString::number(n)),
                                                                   PhoneListPainter::PersianDigits(QString::number(n * 3)))});
        contacts << contact;
    }
    const QString pdf = QDir(camera.Folder()).filePath(QStringLiteral("print_phone_list.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        PhoneListPainter painter(writer, QStringLiteral("شرکت داده پردازي نمونه"), QStringLiteral("فهرست تلفن - دوستان"),
                                 ClsConvertDate().Mi2Sh(QDate::currentDate(), false));
        if (!painter.Begin())
            return;
        for (const PrintedContact& contact : contacts)
            painter.Add(contact);
        painter.Finish();
    }
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                       QDir(camera.Folder()).filePath(QStringLiteral("print_phone_list_page1"))});
}
