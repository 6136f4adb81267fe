#include "errors/SecretMask.h"

#include <QRegularExpression>

QString MaskSecrets(const QString& text)
{
    // A key ending in "password" or "pwd", "=", then the value: quoted (a
    // doubled quote inside stands for itself), or up to the next ";" or line
    // end.
    static const QRegularExpression secret(
        QStringLiteral("((?:password|pwd)\\s*=\\s*)(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(QLatin1String("pw"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return text;
    QString masked = text;
    return masked.replace(secret, QStringLiteral("\\1********"));
}
