/*
 * Photographs the vCard import mapping dialog, the print options dialog and the first page of a
 * printed phone list in two layouts. The import scene reads a fixture file from
 * PHONEBOOK_VCARD_FIXTURES, parses it, and builds the dialog over the book's field definitions and
 * three category names. printFirstPage builds 33 contacts in memory, prints them through PrintJob
 * to a PDF in the camera folder, and converts page 1 to a PNG with the external pdftoppm program.
 * The two print scenes therefore save their picture themselves instead of calling Shoot.
 */
#include "Scene.h"

#include "calendar/ClsConvertDate.h"
#include "formats/vcard/VCardExport.h"
#include "formats/vcard/VCardReader.h"
#include "import/VCardImport.h"
#include "settings/ModrwINI.h"
#include "store/book/Connection.h"
#include "store/book/FieldDefinitions.h"
#include "ui/print/FrmPrintOptions.h"
#include "ui/print/PrintJob.h"
#include "ui/vcard/FrmVCardImport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>

namespace {

// Six field definitions handed straight to the print options dialog, with no phone book opened.
const QList<FieldDefinition> Fields{
    {1, QStringLiteral("تلفن"), 1, true},  {2, QStringLiteral("موبايل"), 1, true},
    {3, QStringLiteral("آدرس"), 1, true},  {4, QStringLiteral("ايميل"), 1, true},
    {5, QStringLiteral("فکس"), 1, true},   {12, QStringLiteral("وب سايت"), 1, true}};

} // namespace

// The mapping dialog of a Persian card as an Android phone exports it, over
// the shipped phone book's fields, most of them inactive.
PHONEBOOK_SCENE(vcard_import)
{
    QFile file(QStringLiteral(PHONEBOOK_VCARD_FIXTURES "/android-persian.vcf"));
    // A missing fixture only warns and ends this scene, so the scenes after it still run.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("vcard_import: cannot read %s", qPrintable(file.fileName()));
        return;
    }
    // Parsed before the book is opened; the dialog gets the parsed import, the book's fields,
    // three category names and one of those names as its last argument.
    const VCardImport import(VCardReader::Read(file.readAll()));
    WriteNewINI();
    Connection book;
    book.Open(DefaultConnectionText());
    FrmVCardImport dialog(import, FieldDefinitions::Read(book),
                          {QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("همکاران")},
                          QStringLiteral("دوستان"));
    camera.Shoot(&dialog, QStringLiteral("vcard_import"));
}

// What the print link asks first: the layout and the fields.
PHONEBOOK_SCENE(print_options)
{
    FrmPrintOptions options(Fields);
    camera.Shoot(&options, QStringLiteral("print_options"));
}

namespace {

// The first page of a printed phone list in Layout, as the PDF holds it, as
// <scene>_page1.png: 33 contacts, a Latin name and numbers written with
// spaces and dashes among them.
void printFirstPage(SceneCamera& camera, PhoneListLayout layout, const QString& scene)
{
    // The last name is Latin and holds a comma and titles, unlike the Persian ones before it.
    const QStringList names{"آرش کمالي",        "بهاره سعيدي",      "پرويز ناتل خانلري",
                            "تينا رستمي",       "ثريا قاسمي",       "جواد محمدي",
                            "چنگيز افشار",      "حسن کريمي",        "خديجه نوري",
                            "داريوش مهرجويي",   "ذبيح الله منصوري", "رضا عطاران",
                            "زهرا حسيني",       "ژاله علو",         "سارا بهرامي",
                            "شهرام ناظري",      "صادق هدايت",       "ضياء موحد",
                            "طاهره صفارزاده",   "ظريف کاشاني",      "عباس کيارستمي",
                            "غلامحسين ساعدي",   "فروغ فرخزاد",      "قيصر امين پور",
                            "کامران فاني",      "گلشيفته فراهاني",  "ليلا حاتمي",
                            "محمود دولت آبادي", "نيما يوشيج",       "وحيد قاسمي",
                            "هوشنگ ابتهاج",     "يدالله رويايي",    "Mr. John Richter,James Doe Sr."};
    QList<Contact> contacts;
    int n = 0;
    for (const QString& name : names) {
        ++n;
        Contact contact;
        contact.Name = name;
        // The four values vary with the 1-based number n: every fifth phone gets Persian digits
        // and a dash, odd n a spaced mobile, n = 1, 5, 9 and so on an address, and every third an
        // e-mail. For n = 5 the phone is 88006895 in Persian digits after the prefix, the mobile
        // 0912 305 1205, with an address and no e-mail. For n = 2 the values are 02188002758 and
        // 09123008222 with neither.
        const QStringList values{n % 5 == 0 ? QStringLiteral("۰۲۱-%1").arg(
                                     PhoneListPainter::PersianDigits(QString::number(88000000 + n * 1379)))
                                            : QStringLiteral("021%1").arg(88000000 + n * 1379),
                                 n % 2 ? QStringLiteral("0912 %1 %2").arg(300 + n).arg(1000 + n * 41)
                                       : QStringLiteral("0912%1").arg(3000000 + n * 4111),
                                 n % 4 == 1 ? QStringLiteral("تهران، خيابان وليعصر، کوچه %1، پلاک %2")
                                                  .arg(PhoneListPainter::PersianDigits(QString::number(n)),
                                                       PhoneListPainter::PersianDigits(QString::number(n * 3)))
                                            : QString(),
                                 n % 3 == 0 ? QStringLiteral("user%1@example.ir").arg(n) : QString()};
        // Writes the four values into the first four slots of contact.Fields, which must hold at
        // least four.
        std::copy(values.begin(), values.end(), contact.Fields.begin());
        contacts << contact;
    }
    const QString pdf = QDir(camera.Folder()).filePath(scene + QStringLiteral(".pdf"));
    {
        // The printer and job live in their own block, so both are destroyed before pdftoppm reads
        // the PDF.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Passes the layout, four field ids with their titles, the company name, the list title
        // and today's date converted by Mi2Sh.
        PrintJob job(printer, contacts,
                     {layout,
                      {{1, QStringLiteral("تلفن")},
                       {2, QStringLiteral("موبايل")},
                       {3, QStringLiteral("آدرس")},
                       {4, QStringLiteral("ايميل")}},
                      QStringLiteral("شرکت داده پردازي نمونه"),
                      QStringLiteral("فهرست تلفن - دوستان"),
                      ClsConvertDate().Mi2Sh(QDate::currentDate(), false)});
        // If Begin fails, the scene returns without a PDF or picture.
        if (!job.Begin())
            return;
        // Advances the job by its whole Total in one call.
        job.Step(job.Total());
    }
    // pdftoppm renders only page 1 (-f 1 -l 1) at 80 dpi, and -singlefile writes <scene>_page1.png
    // with no page-number suffix.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                       pdf, QDir(camera.Folder()).filePath(scene + QStringLiteral("_page1"))});
}

} // namespace

PHONEBOOK_SCENE(print_phone_list)
{
    printFirstPage(camera, PhoneListLayout::Cards, QStringLiteral("print_phone_list"));
}

PHONEBOOK_SCENE(print_phone_table)
{
    printFirstPage(camera, PhoneListLayout::Table, QStringLiteral("print_phone_table"));
}
