#pragma once

#include "TokenScan.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace OracleAdapter {

// The distinct parameter names of a text in order of first occurrence, each
// with its number (1-based); names compare without regard to case.
class ParameterIndex {
public:
    void add(const QString &name)
    {
        const QString key = name.toUpper();
        if (!numbers_.contains(key)) {
            names_.append(name);
            numbers_.insert(key, int(names_.size()));
        }
    }
    int number(const QString &name) const { return numbers_.value(name.toUpper(), 0); }
    const QStringList &names() const { return names_; }

private:
    QStringList names_;
    QHash<QString, int> numbers_;
};

// Parameters in [0, size), leaving out those inside [skipBegin, skipEnd).
ParameterIndex collectParameters(const Tokens &t, int skipBegin = 0, int skipEnd = 0);

} // namespace OracleAdapter
