#pragma once

#include "data/VCardCard.h"

#include <QByteArrayView>
#include <QList>

// Reads the contacts of a vCard file as phones and mail programs write it:
// versions 2.1 (quoted-printable values, CHARSET=, types without "TYPE="),
// 3.0 and 4.0; folded lines, grouped properties ("item1.TEL"), a byte-order
// mark, CR LF, LF or CR line ends. Text without a character set is UTF-8, or
// windows-1252 where it is no valid UTF-8. Pictures and other files (PHOTO,
// LOGO, SOUND, KEY, inline or linked) and other base64 values are skipped; the
// pictures and files are counted. Lines
// outside BEGIN:VCARD ... END:VCARD and lines that are no property are passed
// over; a card the file ends inside is kept. Never fails: any bytes give some
// (perhaps no) cards.
class VCardReader
{
public:
    struct Result
    {
        QList<VCardCard> Cards;
        int SkippedPictures = 0;
    };

    static Result Read(QByteArrayView Bytes);
};
