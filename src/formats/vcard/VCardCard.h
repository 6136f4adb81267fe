#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One property of a vCard as read: "item1.TEL;TYPE=CELL:0912..." has the
// group "item1", the name "TEL", the types {"CELL"} and the value "0912...".
// Names, parameter names and types are upper case; the value is decoded
// (quoted-printable, character set) and unescaped, and a structured value
// (N, ADR, ORG) also comes in its components.
struct VCardProperty
{
    QString Group;
    QString Name;
    QList<QPair<QString, QString>> Parameters; // TYPE values come one a pair
    QString Value;
    QStringList Components;

    QStringList Types() const
    {
        QStringList types;
        for (const auto& [name, value] : Parameters)
            if (name == QLatin1String("TYPE"))
                types << value;
        return types;
    }
    bool HasType(const QString& type) const { return Types().contains(type); }
};

// One contact of a vCard file: its properties in the file's order, without
// BEGIN, END and VERSION.
struct VCardCard
{
    QString Version;
    QList<VCardProperty> Properties;
    QString Where; // the card's number in its file and its first line, for reports
};
