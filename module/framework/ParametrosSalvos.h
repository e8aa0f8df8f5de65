#pragma once

#include "TQuery.h"

#include <QString>
#include <QVariant>
#include <vector>

// A query's parameters kept by name, type and value while its text is
// replaced (the new text makes its parameters afresh), and given back to the
// parameters of the same names afterwards; names the new text lacks are skipped.
struct ParametroSalvo {
    QString nome;
    TFieldType tipo;
    QVariant valor;
};
using ParametrosSalvos = std::vector<ParametroSalvo>;

inline ParametrosSalvos SalvaParametros(TQuery *query)
{
    ParametrosSalvos salvos;
    for (int i = 0; i < query->Params().Count(); ++i) {
        const TParam &p = query->Params()[i];
        salvos.push_back({p.Name(), p.DataType(), p.Value()});
    }
    return salvos;
}

inline void DevolveParametros(TQuery *query, const ParametrosSalvos &salvos)
{
    for (const ParametroSalvo &s : salvos)
        if (TParam *p = query->Params().FindParam(s.nome)) {
            p->SetDataType(s.tipo);
            p->SetValue(s.valor);
        }
}
