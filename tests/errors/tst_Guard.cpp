#include "errors/Guard.h"

#include <QTest>

class TstGuard : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TstGuard)
#include "tst_Guard.moc"
