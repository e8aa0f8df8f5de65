#pragma once

#include <QString>

// A text of the history and due-list reports in the module's active language
// (Portuguese when the module has not started).
QString TextoDosRelatorios(const QString &textoEmPortugues);
