#pragma once

// The bare libpq twin of one load host (HostNaCarga): the same recordings of
// PlanoDeCarga as the same statements with the same values and the same
// commits, sent one by one on a plain connection, with no screen. Per new
// gauging: the permission flags, the key and the server's time, the three code
// checks, the insert in a transaction, the record narrowed from the list text,
// the update of "&Grava" in a transaction, the list read again (a cursor, its
// first batch). A change adds the entry form's opening (driver, save of the
// row as read, the narrowed record); a delete is one transaction. Same stdout
// lines as HostNaCarga.
int GemeoNaCarga(int host, int gravacoes, int comuns, const char *conninfo);
