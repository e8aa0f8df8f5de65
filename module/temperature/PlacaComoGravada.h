#pragma once

#include <QString>

// Plates are stored as "AZF-3921"; the plate lookup shows "AZF 3921" and people
// type "azf3921" as often: typed or picked any of these ways, it is the same
// plate. Anything else (a blank around it too) is returned as typed.
QString PlacaComoGravada(const QString &digitada);
