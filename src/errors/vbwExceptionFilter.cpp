#include "errors/vbwExceptionFilter.h"

#include <utility>

QString vbwExceptionText(quint32 code)
{
    static const std::pair<quint32, const char*> texts[] = {
        {0xC0000005, "Exception: Access Violation"},
        {0x80000002, "Exception: Datatype Misalignment"},
        {0x80000003, "Exception: Breakpoint"},
        {0x80000004, "Exception: Single Step"},
        {0xC000008C, "Exception: Array Bounds Exceeded"},
        {0xC000008D, "Exception: Float Denormal Operand"},
        {0xC000008E, "Exception: Float Divide By Zero"},
        {0xC000008F, "Exception: Float Inexact Result"},
        {0xC0000090, "Exception: Float Invalid Operation"},
        {0xC0000091, "Exception: Float Overflow"},
        {0xC0000092, "Exception: Float Stack Check"},
        {0xC0000093, "Exception: Float Underflow"},
        {0xC0000094, "Exception: Integer Divide By Zero"},
        {0xC0000095, "Exception: Integer Overflow"},
        {0xC0000096, "Exception: Priv Instruction"},
        {0xC0000006, "Exception: In Page Error"},
        {0xC000001D, "Exception: Illegal Instruction"},
        {0xC0000025, "Exception: Non Continuable Exception"},
        {0xC00000FD, "Exception: Stack Overflow"},
        {0xC0000026, "Exception: Invalid Disposition"},
        {0x80000001, "Exception: Guard Page"},
        {0xC0000008, "Exception: Invalid Handle"},
        {0xC000013A, "Exception: Control C Exit"},
    };
    for (const auto& [known, text] : texts) {
        if (known == code)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Unknown Exception");
}
