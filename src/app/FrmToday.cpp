/*
 * Builds the start-up window: one centred, right-to-left label at twice the default point size,
 * showing today's date as converted by ClsConvertDate's Mi2Sh.
 */
#include "app/FrmToday.h"

#include "base/AppInfo.h"
#include "calendar/ClsConvertDate.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

FrmToday::FrmToday(QWidget* parent)
    : QWidget(parent)
    , LblDate(new QLabel(this))
{
    setWindowTitle(AppInfo::Title);
    setLayoutDirection(Qt::RightToLeft);
    LblDate->setObjectName(QStringLiteral("LblDate"));
    LblDate->setAlignment(Qt::AlignCenter);
    QFont font = LblDate->font();
    font.setPointSize(font.pointSize() * 2);
    LblDate->setFont(font);
    // The date is read once, here, so a window still open after midnight keeps the day it was
    // built.
    LblDate->setText(ClsConvertDate().Mi2Sh(QDate::currentDate(), false));
    LblDate->setAccessibleName(QStringLiteral("تاريخ امروز"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblDate);
    resize(320, 120);
}
