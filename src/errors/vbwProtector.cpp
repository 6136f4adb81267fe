#include "errors/vbwProtector.h"

#include "errors/Guard.h"

namespace vbwProtector {

void vbwProcIn(const QString& name, const QString& parameters)
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwProcIn"));
    g(1, [&] {
        ++TraceDepth;
        ++StackDepth;
    });
    g(2, [&] {
        CallStack.resize(StackDepth);
        CallStack[StackDepth - 1] = name;
    });
    Q_UNUSED(parameters);
}

void vbwProcOut(const QString&)
{
    Guard g(Guard::Protector{}, QStringLiteral("vbwProcOut"));
    g(1, [&] {
        if (TraceDepth > 0)
            --TraceDepth;
        if (StackDepth > 0)
            --StackDepth;
    });
}

} // namespace vbwProtector
