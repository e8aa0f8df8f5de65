#include "TMapeamento.h"

#include <utility>

TMapeamento::~TMapeamento() { FreeEntries(); }

void TMapeamento::AddObject(const QString &Key, TDeDadosParaJSON *Entry) { items_.append(Item{Key, Entry}); }

void TMapeamento::FreeEntries() noexcept
{
    for (Item &item : items_) {
        // Emptied first: a failing release still frees the memory, and the
        // slot must not be freed a second time.
        TDeDadosParaJSON *entry = std::exchange(item.entry, nullptr);
        try {
            delete entry;
        } catch (...) {
            // Catches everything: a failure freeing one entry must not keep the others alive.
        }
    }
}
