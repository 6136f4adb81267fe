#pragma once

class QWidget;

// Lays a control out from the right: a list's first column stands at the right
// edge and its column header follows. The control keeps its place and size.
void SetRtlLayout(QWidget* Control);
