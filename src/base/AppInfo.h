#pragma once

#include "base/Version.h"

#include <QString>

// Fixed values that the whole program shows or stamps into its texts.
namespace AppInfo {

// Caption of every message box that gives none of its own, and of the error dialog.
inline const QString Title = QStringLiteral("دفترچه تلفن کلواد - رايگان");

// How much of the version a text shows: all of it ("2.9.314") or only the
// major and minor numbers ("2.9").
enum class VersionParts { Full, MajorMinor };

// The version as every text of the program shows it; the banner writes it
// with a comma ("2,9").
inline QString VersionText(VersionParts parts = VersionParts::Full, QChar separator = QLatin1Char('.'))
{
    QString text = QString::number(Version::Major) + separator + QString::number(Version::Minor);
    if (parts == VersionParts::Full)
        text += separator + QString::number(Version::Revision);
    return text;
}

// The maker's web site (a bare host name) and support e-mail address.
inline const QString WebSite = QStringLiteral("www.kelvad.example");
inline const QString SupportMail = QStringLiteral("support@kelvad.example");

// Project text reported by every guarded procedure of the application.
inline const QString ProjectText = QStringLiteral("KelvadZaduzIrav");

} // namespace AppInfo
