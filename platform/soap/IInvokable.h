#pragma once

#include "SoapTypes.h"

#include <span>

// Base of every bound service interface. The run-time learns an interface's
// identifier, operations and parameters from its static TIntfInfo.
class IInvokable {
public:
    virtual ~IInvokable() = default;
};

enum class TParamDirection { In, InOut, Out };

struct TParamInfo {
    const char *Name;
    const TSoapTypeInfo *Type;
    TParamDirection Direction;
};

struct TMethodInfo {
    const char *Name;
    std::span<const TParamInfo> Params; // declaration order
    const TSoapTypeInfo *Result;        // null for a procedure
};

struct TIntfInfo {
    const char *Name;                     // binding name of the interface
    const char *Guid;                     // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::span<const TMethodInfo> Methods; // interface order
};

inline const TMethodInfo *FindMethod(const TIntfInfo &intf, const QString &name)
{
    for (const TMethodInfo &m : intf.Methods)
        if (name == QLatin1String(m.Name))
            return &m;
    return nullptr;
}
