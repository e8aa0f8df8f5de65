#pragma once

// One host of the load program, recording through the gauging screen. It
// opens the screen modeless, says "pronto" on stdout, waits for a line on
// stdin and then records `gravacoes` gaugings of PlanoDeCarga as a user would:
// with the keyboard in the entry form, the list's buttons and the answers a
// user gives to the module's questions. One line per save on stdout:
//
//   PID <host> <backend>         the server process of the host's connection
//   SALVA <host> <ordem> <abre|auto|grava|exclui> <key> <ok|perdeu>
//                                abre: the entry form's save on opening a gauging
//   PULA <host> <ordem>          the shared gauging was not in the list
//   ERRO <host> <text>           a message the user did not cause
//   FIM <host> <milliseconds>    from the start line to the last save
//
// Returns the process's exit code.
int HostNaCarga(int host, int gravacoes, int comuns, const char *conninfo);
