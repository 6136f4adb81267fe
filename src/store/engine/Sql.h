#pragma once

#include "store/engine/Schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUtf8StringView>
#include <QtGlobal>

#include <cstddef>

// The text of an SQL statement, or a part of one. It is made only from
// string literals (the constructor runs while compiling, so a text read at
// run time is refused by the compiler), the schema's names and whole numbers,
// joined together. A value (a name, a search text, anything read from a user
// or a file) can therefore never become part of a statement: it goes to the
// engine as a bound parameter.
class Sql
{
public:
    // No text.
    Sql() = default;

    template <std::size_t N>
    consteval Sql(const char (&Text)[N]) : literal_(Text, qsizetype(N - 1))
    {
        if (Text[N - 1] != '\0')
            throw "SQL text is a string literal";
    }

    // A table's or a column's name.
    Sql(const Schema::Identifier& Name) : built_(Name.Text()) {}

    // A whole number written into the statement, such as a fixed window size.
    static Sql Number(qint64 Value)
    {
        Sql number;
        number.built_ = QString::number(Value);
        return number;
    }

    // Parts with Separator between each two: "Name,Field1,Description",
    // "?,?,?", "Name = ?, Description = ?".
    static Sql Join(const QList<Sql>& Parts, const Sql& Separator)
    {
        Sql joined;
        joined.built_ = QStringLiteral("");
        for (qsizetype i = 0; i < Parts.size(); ++i) {
            if (i > 0)
                joined.built_ += Separator.Text();
            joined.built_ += Parts[i].Text();
        }
        return joined;
    }

    friend Sql operator+(const Sql& Left, const Sql& Right)
    {
        Sql joined;
        joined.built_ = Left.Text() + Right.Text();
        return joined;
    }

    QString Text() const { return built_.isNull() ? literal_.toString() : built_; }
    QByteArray Utf8() const { return built_.isNull() ? QByteArray(literal_.data(), literal_.size()) : built_.toUtf8(); }

private:
    QUtf8StringView literal_;
    QString built_;
};
