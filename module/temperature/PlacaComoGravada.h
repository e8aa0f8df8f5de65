#pragma once

#include <QString>

// The plate lookup shows a blank where the stored plate has its hyphen ("AZF 3921"
// for "AZF-3921"): typed or picked either way, it is the same plate.
QString placaComoGravada(const QString &digitada);
