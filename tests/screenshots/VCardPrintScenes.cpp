#include "Scene.h"

#include "calendar/ClsConvertDate.h"
#include "data/VCardImport.h"
#include "data/VCardReader.h"
#include "ui/print/PhoneListPainter.h"
#include "ui/vcard/FrmVCardImport.h"

#include <QDate>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>

namespace {

const QList<FieldDefinition> Fields{
    {1, QStringLiteral("تلفن"), 1, true},  {2, QStringLiteral("موبايل"), 1, true},
    {3, QStringLiteral("آدرس"), 1, true},  {4, QStringLiteral("ايميل"), 1, true},
    {5, QStringLiteral("فکس"), 1, true},   {12, QStringLiteral("وب سايت"), 1, true}};

} // namespace

// The mapping dialog of a file from a phone: Persian names, a picture.
PHONEBOOK_SCENE(vcard_import)
{
    const QByteArray file = QStringLiteral(
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مريم احمدي\r\nTEL;TYPE=CELL:09121234567\r\n"
                                "TEL;TYPE=HOME:02188776655\r\nEMAIL;TYPE=INTERNET:maryam@example.ir\r\n"
                                "ADR;TYPE=HOME:;;خيابان آزادي، پلاک ۱۲;تهران;;;ايران\r\nORG:شرکت نمونه\r\n"
                                "item1.X-CUSTOM:۱۳۶۵/۰۲/۱۱\r\nitem1.X-ABLabel:تاريخ تولد\r\n"
                                "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ali Rezaei\r\nTEL;WORK;FAX:02166554433\r\n"
                                "URL:https://example.ir\r\nEND:VCARD\r\n")
                                .toUtf8();
    const VCardImport import(VCardReader::Read(file));
    FrmVCardImport dialog(import, Fields, {QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران")},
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
