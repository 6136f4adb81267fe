/*
 * Sets right-to-left layout on a control and repaints it; a tree view's header widget gets the
 * same setting explicitly.
 */
#include "ui/common/ModRtl.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

void mirror(QWidget* widget)
{
    widget->setLayoutDirection(Qt::RightToLeft);
    widget->update();
}

} // namespace

void SetRtlLayout(QWidget* Control)
{
    mirror(Control);
    if (auto* list = qobject_cast<QTreeView*>(Control))
        mirror(list->header());
}
