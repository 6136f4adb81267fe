#pragma once

#include "store/engine/Schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writes contacts as vCards, UTF-8 with CR LF, every line folded at 75
// octets (never inside a character), values escaped. FN is the name and N is
// made from it: the family name is what follows the last space. Each active
// field with a value goes out under its title (X-ABLabel of its group, which
// phones show as the label): a telephone, mobile or fax as TEL with its
// types, an e-mail as EMAIL, an address as ADR, a web site as URL, a
// birthday as BDAY with its Gregorian date (see FieldTitleRules and
// Birthday), any other field as X-PHONEBOOK-FIELD; the description as NOTE.
// A title that says home, work or mobile gives its TYPE (HOME, WORK, CELL),
// under which a phone files the value.
class VCardWriter
{
public:
    enum class Version { V30, V40 };

    VCardWriter(QList<FieldDefinition> Fields, Version Written = Version::V30);

    // One card: FieldValues holds the twenty fields in order (missing ones
    // are empty).
    QByteArray Card(const QString& Name, const QStringList& FieldValues, const QString& Description) const;

    // "\", ",", ";" and line breaks escaped as vCard text values have them.
    static QString Escape(const QString& Text);
    // The line folded at 75 octets, with CR LF after each piece.
    static QByteArray Folded(const QByteArray& Line);

    // The property name of a field that names no telephone, e-mail, address
    // or web site.
    static inline const QString OtherField = QStringLiteral("X-PHONEBOOK-FIELD");

private:
    QList<FieldDefinition> fields_;
    Version version_;
};
