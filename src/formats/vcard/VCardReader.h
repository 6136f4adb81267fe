#pragma once

#include "formats/vcard/VCardCard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

class QIODevice;

// Reads the contacts of a vCard file as phones and mail programs write it:
// versions 2.1 (quoted-printable values, CHARSET=, types without "TYPE="),
// 3.0 and 4.0; folded lines, grouped properties ("item1.TEL"), a byte-order
// mark (UTF-8 or UTF-16) at the file's start, CR LF, LF or CR line ends. Text
// without a character set is UTF-8, or windows-1252 where it is no valid
// UTF-8. Pictures and other files (PHOTO, LOGO, SOUND, KEY, inline or linked)
// and other base64 values are skipped; the pictures and files are counted.
// Lines outside BEGIN:VCARD ... END:VCARD and lines that are no property are
// passed over; a card the file ends inside is kept.
//
// The file is read a part at a time, one card after the other, in time
// linear in its size. A card, a line (a property with its folded lines) and
// a text value are bounded by sizes no real card reaches; a card beyond them
// is refused, named in Refused() by its number and line, and the reading goes
// on after its end. Never fails: any bytes give some (perhaps no) cards.
class VCardReader
{
public:
    // A line: a property with its folded lines joined, a picture included.
    static constexpr qsizetype MaxLine = qsizetype(16) << 20;
    // A value of text as the file holds it (encoded, escaped).
    static constexpr qsizetype MaxValue = qsizetype(1) << 20;
    // The lines of a card, pictures included.
    static constexpr qsizetype MaxCard = qsizetype(32) << 20;
    static constexpr int MaxProperties = 2000;

    struct Result
    {
        QList<VCardCard> Cards;
        int SkippedPictures = 0;
        QStringList Refused; // one text for each refused card
    };

    explicit VCardReader(QIODevice& File);

    // The next card of the file; false at its end.
    bool Next(VCardCard& Card);
    int SkippedPictures() const { return skippedPictures_; }
    const QStringList& Refused() const { return refused_; }

    // Every card of Bytes.
    static Result Read(QByteArrayView Bytes);

private:
    // A logical line: the property's folded lines joined.
    struct Line
    {
        QByteArray Bytes;
        qint64 Number = 0;    // of its first physical line
        qsizetype Size = 0;   // in the file, dropped bytes included
        bool Cut = false;     // longer than MaxLine; Bytes holds its start
        qsizetype Colon = -1; // the first colon outside double quotes
        qsizetype scanned = 0;
        bool quoted = false;
    };

    bool available();
    bool physicalLine(Line& line);
    bool logicalLine(Line& line);
    void findColon(Line& line) const;
    void refuse(const QString& why);

    QIODevice& file_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool started_ = false;
    std::optional<QStringDecoder> utf16_;
    qint64 lineNumber_ = 0;

    int depth_ = 0;
    VCardCard card_;
    int cardNumber_ = 0;
    qsizetype cardSize_ = 0;
    QString cardProblem_;
    int skippedPictures_ = 0;
    QStringList refused_;
};
