#pragma once

// One host of the load program, recording through the gauging screen. It
// opens the screen modeless, says "pronto" on stdout, waits for a line on
// stdin and then records `gravacoes` gaugings of PlanoDeCarga as a user would:
// with the keyboard in the entry form, the list's buttons and the answers a
// user gives to the module's questions. Its connection carries the host's
// Origem as application_name. One line per save on stdout, with what the
// user was told (PlanoDeCarga::Desfecho) and the message that told it:
//
//   SALVA <host> <ordem> <abre|auto|grava|exclui> <key|-> <salva|perdeu|falhou|incerto> [text]
//                                abre: the entry form's save on opening a gauging
//   RESOLVE <host> <ordem> <etapa> <key|-> <salva|falhou> <text>
//                                what became of a save told "incerto" because
//                                the module did not know yet, told later
//   AVISO <host> <ordem> <text>  a message read outside any save
//   RECONECTA <host> <ordem> <ok|falhou> <ms>
//                                the host found its connection dead and opened it again
//   PULA <host> <ordem>          the shared gauging was not in the list
//   ERRO <host> <text>           the host itself went wrong (a control missing, a form left open)
//   FIM <host> <milliseconds>    from the start line to the last save
//
// Each save's answer is what it showed until `assenta` ms after its handler
// returned (at least one pass of the event loop). Returns the process's exit
// code.
int HostNaCarga(int host, int gravacoes, int comuns, int assenta, const char *conninfo);
