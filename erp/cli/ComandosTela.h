#pragma once

#include <QStringList>

// The screen's commands of afericao-cli. Each takes its own arguments (the
// command name first) and returns the exit code; errors go to stderr.

// list --company N [--todas] [--plate P] [--output FILE] [--conninfo STR]
//   The gauging list as CSV, as the screen shows it (default: latest per equipment).
int ComandoLista(const QStringList &argumentos);

// sheet --id N --output FILE.pdf [--conninfo STR]
//   The gauging sheet of one gauging as PDF.
int ComandoFolha(const QStringList &argumentos);
