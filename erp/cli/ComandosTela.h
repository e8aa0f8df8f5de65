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

// history --plate P | --equipment N [--from D] [--to D] --output F.pdf|F.csv [--conninfo STR]
//   Every gauging of one piece of equipment in the period, whatever its company:
//   a report with a chart (PDF) or CSV.
int ComandoHistorico(const QStringList &argumentos);

// due --company N [--days K] --output F.pdf|F.csv [--conninfo STR]
//   The company's equipment overdue or due within K days (default 3), most
//   urgent first, and the equipment with no interval apart.
int ComandoVencimentos(const QStringList &argumentos);
