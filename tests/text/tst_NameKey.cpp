/*
 * Checks NameKey::Of. Spellings of one name that differ in Arabic versus Persian letter forms,
 * vowel marks, letter case or spacing must give one non-empty key. Different names must keep
 * distinct keys, and whitespace alone must give an empty key.
 */
#include "text/NameKey.h"

#include <QTest>

class tst_NameKey : public QObject
{
    Q_OBJECT

private slots:
    void namesOfOnePersonShareTheKey_data();
    void namesOfOnePersonShareTheKey();
    void otherNamesKeepTheirOwn();
};

void tst_NameKey::namesOfOnePersonShareTheKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("Arabic and Persian letters") << QStringLiteral("علي رضايي") << QStringLiteral("علی رضایی");
    QTest::newRow("Kaf") << QStringLiteral("كاظم") << QStringLiteral("کاظم");
    // The first text joins the two parts with a zero-width non-joiner, which must count the same
    // as the space in the second.
    QTest::newRow("ZWNJ and space") << QStringLiteral("علی‌رضایی") << QStringLiteral("علی رضایی");
    QTest::newRow("vowel marks") << QStringLiteral("مُحَمَّد") << QStringLiteral("محمد");
    QTest::newRow("letter case") << QStringLiteral("Ali Rezaei") << QStringLiteral("ali  rezaei");
    // The no-break space must vanish entirely rather than become a space, since the second text
    // has no space at all.
    QTest::newRow("no-break space") << QStringLiteral("Ali\u00A0Rezaei") << QStringLiteral("AliRezaei");
    QTest::newRow("spaces around") << QStringLiteral(" حسن ") << QStringLiteral("حسن");
}

void tst_NameKey::namesOfOnePersonShareTheKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(NameKey::Of(a), NameKey::Of(b));
    // Requiring a non-empty key keeps two empty keys from passing as equal.
    QVERIFY(!NameKey::Of(a).empty());
}

void tst_NameKey::otherNamesKeepTheirOwn()
{
    // These two texts differ in only one letter form, and that difference must survive into the
    // key.
    QVERIFY(NameKey::Of(QStringLiteral("علی رضایی")) != NameKey::Of(QStringLiteral("علی رضائی")));
    QVERIFY(NameKey::Of(QStringLiteral("حسن")) != NameKey::Of(QStringLiteral("حسین")));
    // Whitespace only, tab included, gives an empty key.
    QVERIFY(NameKey::Of(QStringLiteral(" \t")).empty());
}

QTEST_APPLESS_MAIN(tst_NameKey)
#include "tst_NameKey.moc"
