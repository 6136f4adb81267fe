// Code that gives a statement a text made at run time. Each case must fail to
// compile (the test compiles it once per case); the case "Constants" shows
// that the rest of the file compiles.
#include "store/engine/Schema.h"
#include "store/engine/Sql.h"

#include <QString>

Sql statement(const QString& name)
{
    Q_UNUSED(name);
#if defined(CASE_Constants)
    return "select * from tblPhones where " + Sql(Schema::Name) + " = ? and " + Sql(Schema::Field(3)) + " = ?";
#elif defined(CASE_PastedValue)
    return "select * from tblPhones where Name = '" + name + "'";
#elif defined(CASE_TextStatement)
    return QStringLiteral("select * from tblPhones where Name = '%1'").arg(name);
#elif defined(CASE_FilledArray)
    char text[64] = "select * from tblPhones";
    return text;
#elif defined(CASE_FilledStaticArray)
    static char text[64];
    return text;
#elif defined(CASE_TextAsName)
    return "select * from tblPhones where " + Sql(Schema::Identifier(name)) + " = ?";
#endif
}
