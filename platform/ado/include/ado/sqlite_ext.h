// What SQLite needs to run the translated T-SQL and the host's schema the way SQL Server runs
// them. Texts are UTF-8; date-times are SQL Server day numbers (a REAL counting days from
// 1900-01-01, TDateTime minus 2).
#pragma once

#include <optional>
#include <string_view>

struct sqlite3;

namespace ado {

// Registers on `db`:
// - the collation "PL": Polish at secondary strength (case folded, letters in Polish order),
//   through vcl::CollateCompare; trailing blanks do not count, as in SQL Server's comparisons;
// - like(pattern, text[, escape]), which the LIKE operator calls: T-SQL's LIKE with %, _, [set],
//   [^set] and [a-z] ranges (in collation order), characters compared with case folded;
// - kyv_plus(a, b): T-SQL's binary +;
// - kyv_getdate(): the day number of the platform clock's Now();
// - kyv_convert_datetime(x, style): convert(datetime, x, style) for the ISO styles 20, 21, 120,
//   121 and 126;
// - kyv_to_datetime(x), kyv_to_float(x): cast(x as datetime), cast(x as float);
// - kyv_replace(s, find, with): Replace matching `find` with case folded.
// It also turns off SQLite's reading of an unknown "name" as a string literal, so that a
// misspelt quoted column fails as it does on the server. Raises Exception when SQLite refuses.
void RegisterSqliteExtensions(sqlite3* db);

// The "PL" collation's comparison: <0, 0, >0.
int ComparePL(std::string_view a, std::string_view b);

// T-SQL's LIKE as registered above. `escape` is the ESCAPE character, if any.
bool LikePL(std::string_view text, std::string_view pattern, std::optional<char32_t> escape = std::nullopt);

// The SQL Server day number of an ISO date text ("yyyy-mm-dd[ hh:mi[:ss[.fff]]]", also with
// "T" before the time), as convert(datetime, text, 120) reads it; milliseconds are rounded to
// the server's 1/300 s. nullopt when the text is no such date or lies outside 1753-9999.
std::optional<double> ParseSqlDateTime(std::string_view text);

}  // namespace ado
