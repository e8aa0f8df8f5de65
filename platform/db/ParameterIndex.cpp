/*
 * Numbers each distinct parameter name of a token list by first appearance, skipping tokens inside
 * the given range.
 */
#include "ParameterIndex.h"

namespace OracleAdapter {

ParameterIndex collectParameters(const Tokens &t, int skipBegin, int skipEnd)
{
    ParameterIndex index;
    for (int i = 0; i < t.size(); ++i) {
        if (i >= skipBegin && i < skipEnd)
            continue;
        if (t[i].kind == TokenKind::Parameter)
            index.add(t[i].parameterName());
    }
    return index;
}

} // namespace OracleAdapter
