#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs Act on the modal window of type T that the next statement opens and
// waits in, as soon as it shows, then closes the window if Act left it open,
// so that the statement returns.
template <class T>
void WhileModal(std::function<void(T&)> Act)
{
    QTimer::singleShot(0, qApp, [Act = std::move(Act)] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            QTest::qFail("the window did not open", __FILE__, __LINE__);
            return;
        }
        Act(*window);
        if (window->isVisible())
            window->close();
    });
}
