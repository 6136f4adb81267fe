#pragma once

#include <QString>

// Fixed values that the whole program shows or stamps into its texts.
namespace AppInfo {

// Caption of every message box that gives none of its own, and of the error dialog.
inline const QString Title = QStringLiteral("دفترچه تلفن کلواد - رايگان");

inline constexpr int VersionMajor = 2;
inline constexpr int VersionMinor = 9;
inline constexpr int VersionRevision = 314;

// "2.9.314"
inline QString VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

// The maker's web site (a bare host name) and support e-mail address.
inline const QString WebSite = QStringLiteral("www.kelvad.example");
inline const QString SupportMail = QStringLiteral("support@kelvad.example");

// Project text reported by every guarded procedure of the application.
inline const QString ProjectText = QStringLiteral("KelvadZaduzIrav");

} // namespace AppInfo
