#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

// What pdftotext (poppler-utils) reads in a PDF file the program wrote.

// The text of the PDF as pdftotext reads it, in reading order: its shaped
// Arabic letters (presentation forms) back to letters, without the
// direction marks it adds.
inline QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{200E}\\x{200F}]")));
    return text;
}

// A piece of text of the PDF where pdftotext finds it, in points from the
// page's top left corner. pdftotext gives Persian text a letter at a time.
struct PdfPiece
{
    int Page = 0;
    QString Text;
    QRectF Box;
};

// Every piece of text of the PDF with its box (pdftotext -bbox), its text
// read as pdfText reads it.
inline QList<PdfPiece> pdfPieces(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    static const QRegularExpression marks(QStringLiteral("[\\x{202A}-\\x{202E}\\x{200E}\\x{200F}]"));
    QList<PdfPiece> pieces;
    int page = 0;
    for (auto found = tag.globalMatch(html); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        if (match.captured(1).isNull()) {
            ++page;
            continue;
        }
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        pieces.append({page, match.captured(5).normalized(QString::NormalizationForm_KC).remove(marks), {from, to}});
    }
    return pieces;
}

// Text without its spaces: pdftotext puts the spaces between Persian words
// and digits loosely ("صفحه ۱ از ۱۴" reads "صفحه  ۱از ۱۴").
inline QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}
