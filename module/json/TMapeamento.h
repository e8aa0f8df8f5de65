#pragma once

#include "UDeDadosParaJSON.h"

#include <QList>
#include <QString>

// A mapping table: key strings, each with its entry attached, in insertion
// order, duplicates kept. The table owns its entries.
class TMapeamento {
public:
    TMapeamento() = default;
    ~TMapeamento();
    TMapeamento(const TMapeamento &) = delete;
    TMapeamento &operator=(const TMapeamento &) = delete;

    // Takes ownership of Entry.
    void AddObject(const QString &Key, TDeDadosParaJSON *Entry);
    int Count() const { return int(items_.size()); }
    const QString &Strings(int Index) const { return items_.at(Index).key; }
    // Null once the entries have been freed.
    TDeDadosParaJSON *Objects(int Index) const { return items_.at(Index).entry; }

    // Frees every attached entry in index order. An entry whose release fails
    // is passed over and the walk goes on; the keys stay.
    void FreeEntries() noexcept;

private:
    struct Item {
        QString key;
        TDeDadosParaJSON *entry;
    };
    QList<Item> items_;
};
