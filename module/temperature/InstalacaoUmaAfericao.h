#pragma once

#include <QString>

// The SQL that installs the narrowed gauging list as a routine on the server
// (RotinaUmaAfericao): a view with no rows that only gives the routine its row
// type, and the routine, whose one statement is the narrowed text as this
// module sends it. Run by whoever installs the database objects (psql, inside
// one transaction); installing it again changes nothing. Raises
// std::runtime_error when the text cannot be put in a routine as it stands.
QString SqlDaRotinaUmaAfericao();
