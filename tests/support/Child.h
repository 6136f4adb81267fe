#pragma once

#include <QObject>
#include <QString>

// The control of type T named Name inside Parent, at any depth. A test that
// misses one ends at once, naming it, instead of failing on a null pointer.
template <class T>
T* child(const QObject* Parent, const QString& Name)
{
    T* found = Parent->findChild<T*>(Name);
    if (!found)
        qFatal("no control %s", qPrintable(Name));
    return found;
}

template <class T>
T* child(const QObject& Parent, const QString& Name)
{
    return child<T>(&Parent, Name);
}
