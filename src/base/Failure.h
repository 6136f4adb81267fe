#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <exception>

// The one failure type of the program: an error number and a description, as
// the system, the database engine or the program's own checks give them. A
// guard reports it to the dispatcher with where it happened.
class Failure : public std::exception
{
public:
    Failure(qint32 number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toUtf8())
    {
    }

    qint32 Number() const { return number_; }
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    qint32 number_;
    QString description_;
    QByteArray what_;
};
