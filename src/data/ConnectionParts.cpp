#include "data/ConnectionParts.h"

#include <QStringList>

ConnectionParts ParseConnectionText(const QString& Text)
{
    ConnectionParts parts;
    for (const QString& item : Text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = item.left(equals).trimmed();
        const QString value = item.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            parts.Provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            parts.DataSource = value;
    }
    return parts;
}

QString ConnectionTextFor(const QString& DataSource)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + DataSource + QStringLiteral(";Persist Security Info=False");
}
