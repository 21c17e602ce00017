// Every SQL text the module sends, composed as the module composes it, with its variable parts
// filled. The texts tests run each one on the test database; the fuzz test mutates them all.
#pragma once

#include <string>
#include <vector>

#include "vcl/sysutils.h"

namespace tsqltest {

inline std::string Str(long long n) { return std::to_string(n); }

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// ---- function library ----

inline std::string CurrentUserLoginSql() { return "select * from VListaU where uid=:id_u"; }

// The host's rights query: its first three lines, and the fourth that the module sets.
inline std::string RightsSql(const std::string& line3)
{
    return JoinLines({"select fl, nazwa_dll, kod", "from prawa", "where id_u = :id_u", line3});
}
inline std::string RightsLine(const std::string& name)
{
    return name == "QJ_SKANBUF" ? "and kod='" + name + "'" : "and nazwa_dll='" + name + "'";
}

inline std::string FormatSqlDateTime(TDateTime x)
{
    return " convert(datetime,'" + FormatDateTime("yyyy-mm-dd hh:nn:ss", x) + "',120) ";
}

inline std::string CompanyNameSql(int id) { return "Select nazwa, skrot from firma where id_f = " + Str(id); }
inline std::string ControlPeriodSql(int id) { return "select data_od, data_do from kontrola where id_f = " + Str(id); }
inline std::string TranslatedFormsSql(const std::string& module)
{
    return "select distinct formularz from element where nazwa_dll like '" + module + "'";
}
inline std::string UseSql() { return "use [MarvexMDF]"; }

// ---- list frame ----

inline std::string LinkedFilesSql() { return JoinLines({"select * from dokument_plik ", "where tabela = :tabela and id_ = :id_"}); }

inline std::string ResetSettingsSql(int user, const std::string& key, const std::string& module, const std::string& frame)
{
    return "delete from ust_form where id_u = " + Str(user) + "AND typ in ('TColumn', 'TFilterCollector') AND formularz = '" +
           key + "' AND kod_dll = '" + module + "' and menu = '" + frame + "'";
}

inline std::string SessionIdsSql(int user, const std::string& dll)
{
    return "select id_ from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'";
}
inline std::string SessionOwnRowSql(int user, const std::string& dll)
{
    return "select top 1 id_sesji from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'" + " and id_ = 0 ";
}
inline std::string SessionInsertSql(const std::string& dll, int id, int user)
{
    return "insert into sesja values ('" + dll + "', " + Str(id) + ", " + Str(user) + ")";
}
inline std::string SessionDeleteSql(int user, const std::string& dll)
{
    std::string s = "delete from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'";
    if (dll == "mirnel.dll")
        s += " and id_ = 0";
    return s;
}
inline std::string SessionAnySql(int user, const std::string& dll)
{
    return "select top 1 id_sesji from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'";
}
inline std::string EditorSessionSql(int user, const std::string& dll, int record)
{
    return "select top 1 id_sesji from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'" +
           " and id_ = " + Str(record);
}
inline std::string EditorSessionDeleteSql(int user, const std::string& dll, int record)
{
    return "delete from sesja where id_u = " + Str(user) + " and nazwa_dll = '" + dll + "'" + " and id_ = " + Str(record);
}

// The list's SELECT after its date tokens were replaced: the lower bound by the whole days of
// the from date minus 2, the upper one by 65535, 1000000 or FormatSqlDateTime.
inline std::string DateListTemplate()
{
    return JoinLines({"select * from VListaZlecen z", "where z.data >= :okres_od and z.data <= :okres_do", "order by z.data"});
}
// The date column switched to z.data_zl: every occurrence in the text after "where".
inline std::string SwitchedDateListTemplate()
{
    std::string t = DateListTemplate();
    std::size_t where = t.find("where") + 6;
    return t.substr(0, where) + ReplaceAll(t.substr(where), "z.data", "z.data_zl");
}
inline std::string WithDateTokens(std::string text, TDateTime from, const std::string& upper)
{
    text = ReplaceAll(text, ":okres_od", Str(static_cast<long long>(static_cast<double>(from)) - 2));
    return ReplaceAll(text, ":okres_do", upper);
}

inline std::string FitDoneQuerySql(const std::string& key, int user)
{
    return "select wartosc from ustawienia where co='" + key + "' and kod='ramka_lista_fr' and id_u=" + Str(user);
}
inline std::string FitDoneInsertSql(const std::string& key, int user)
{
    return "insert into ustawienia (co, wartosc, kod, id_u, id_f) values('" + key + "', '1', 'ramka_lista_fr', " + Str(user) +
           ", NULL)";
}

// The phrase search's condition: text columns by like, integer columns ("#") by equality.
inline std::string PhraseCondition(const std::vector<std::string>& columns, const std::string& phrase, bool numeric)
{
    std::string c;
    for (const std::string& col : columns) {
        std::string piece;
        if (col[0] == '#') {
            if (numeric)
                piece = col.substr(1) + "=" + phrase;
        } else {
            piece = col + " like '%" + ReplaceAll(phrase, "'", "''") + "%' ";
        }
        if (piece.empty())
            continue;
        c += (c.empty() ? "" : " or ") + piece;
    }
    return c.empty() ? "(id=0)" : "(" + c + ")";
}

inline std::string BuildSummarySql(const std::string& listSql, const std::vector<std::string>& columns,
                                   const std::string& condition)
{
    std::string part;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i)
            part = "," + part;
        const std::string& n = columns[i];
        part = (n == "czas_trw" ? "cast(sum(cast(" + n + " as float)) as datetime) as " + n + " " : "sum(" + n + ") as " + n + " ") +
               part;
    }
    std::string text = "select " + part + listSql.substr(listSql.find("from"));
    if (auto p = text.find("order by"); p != std::string::npos)
        text = text.substr(0, p);
    if (!condition.empty())
        text += text.find("where") != std::string::npos ? " and (" + condition + ") " : " where " + condition + " ";
    return text;
}

inline std::string LeasingSql(int cost) { return "select id_leasing from flota_leasing where id_koszt = " + Str(cost); }
inline std::string TableNumberSql(const std::string& name)
{
    return "select tabela from definicja_tabela where tabela_slownie = '" + name + "'";
}

// ---- print column set ----

inline std::string PrintColumnsSql(const std::string& o, const std::string& u)
{
    return "SELECT nazwa, napis FROM [dbo].ust_form WHERE nazwa <> 'check' AND typ = 'columns' AND formularz = '" + o +
           "' AND id_u = '" + u + "' ORDER BY kolejnosc";
}
struct PrintEntry {
    std::string field;
    std::string width;
    std::string position;
};
inline std::string StorePrintColumnsSql(const std::string& o, const std::string& u, const std::vector<PrintEntry>& entries)
{
    std::string s = "IF NOT EXISTS (SELECT nazwa FROM [dbo].ust_form WHERE nazwa = 'check' AND typ = 'columns' AND formularz = '" +
                    o + "' AND id_u = '" + u + "')" + " INSERT INTO [dbo].ust_form(nazwa,typ,formularz,id_u) VALUES ('check','columns','" +
                    o + "','" + u + "')" + " DELETE FROM [dbo].ust_form WHERE nazwa <> 'check' AND typ = 'columns' AND formularz = '" + o +
                    "' AND id_u = '" + u + "'";
    if (!entries.empty()) {
        s += " INSERT INTO [dbo].ust_form(nazwa,napis,typ,formularz,kolejnosc,id_u)";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i)
                s += " UNION ALL";
            s += " SELECT '" + entries[i].field + "','" + entries[i].width + "','columns','" + o + "','" + entries[i].position +
                 "','" + u + "'";
        }
    }
    return s;
}
inline std::string ForgetPrintColumnsSql(const std::string& o, const std::string& u)
{
    return "DELETE FROM [dbo].ust_form WHERE typ = 'columns' AND formularz = '" + o + "' AND id_u = '" + u + "'";
}
inline std::string UserNamesSql() { return "select nazwisko_imie_login from vlistau "; }

// ---- edit-form template ----

inline std::string DocumentsCheckSql(const std::string& condition, int record)
{
    return "select top 1 * from VListaDokPlik where " + condition + " and id_ = " + Str(record);
}
inline std::string FilesSql(bool car)
{
    return JoinLines({"select * from VListaDokPlik",
                      car ? "where (tabela = :tabela or tabela = 0) and id_ = :id_" : "where tabela = :tabela and id_=:id_"});
}

// ---- route segment module ----

inline std::string RouteListSql()
{
    return JoinLines({"select * from VListaSzablTras", "where id_m_skad is not null and czy_duza = 0", "order by  nazwa ASC"});
}
inline std::string CityListSql(int language, bool postCodeWithoutDash)
{
    std::string p = postCodeWithoutDash ? "IsNull(Replace(', ' + kod_pocz,'-',''),'')" : "IsNull(', '+ kod_pocz,'')";
    return "select miasto + ' (' + IsNull(p.sam,'') + " + p +
           "  + ')' as miasto,  id, id_panstwa, kod_pocz, miasto,panstwo_miasto from VListaMiast v join panstwo p on v.id_panstwa = "
           "p.id_p where widoczne = 1 and id_jezyka = " +
           Str(language) + " order by miasto  ASC";
}
inline std::string GpsObjectsSql()
{
    return JoinLines({"select * from Vgpsobiekt where id_jezyka = :id_jezyka and (tabela <> 11 or tabela is null) --'miasto'",
                      "order by nazwa"});
}
inline std::string PlacesSql()
{
    return JoinLines({"select id_, tabela, numer", "from szablon_trasy_miejsce ", "where id_sztr = :id", "order by numer"});
}
inline std::string TrimPlacesSql()
{
    return JoinLines({"delete from szablon_trasy_miejsce", "where id_sztr = :id and numer > :numer"}) + "\r\n";
}

struct ModuleText {
    std::string where;
    std::string sql;
};

// All of them, each variant once, for the tests that treat them alike.
inline std::vector<ModuleText> AllModuleTexts()
{
    TDateTime from = EncodeDate(2024, 3, 4);
    TDateTime to = EncodeDate(2024, 3, 15) + 0.99999;  // a whole upper day moves to its end
    std::vector<ModuleText> t = {
        {"current user login", CurrentUserLoginSql()},
        {"rights query by module", RightsSql(RightsLine("urbis.dll"))},
        {"rights query by code", RightsSql(RightsLine("QJ_SKANBUF"))},
        {"rights query reset", RightsSql("")},
        {"company name", CompanyNameSql(3)},
        {"company control period", ControlPeriodSql(3)},
        {"translated forms", TranslatedFormsSql("wirsaki.dll")},
        {"probe reconnect", UseSql()},
        {"linked files", LinkedFilesSql()},
        {"settings reset", ResetSettingsSql(5, "Tlista_wirsaki_form", "YRB_wirsaki", "frame_list")},
        {"session restore", SessionIdsSql(5, "wirsaki.dll")},
        {"session own row", SessionOwnRowSql(5, "wirsaki.dll")},
        {"session insert", SessionInsertSql("wirsaki.dll", 0, 5)},
        {"session delete", SessionDeleteSql(5, "wirsaki.dll")},
        {"session delete mirnel", SessionDeleteSql(5, "mirnel.dll")},
        {"session any row", SessionAnySql(5, "wirsaki.dll")},
        {"editor session row", EditorSessionSql(5, "wirsaki.dll", 12)},
        {"editor session insert", SessionInsertSql("wirsaki.dll", 21, 5)},
        {"editor session delete", EditorSessionDeleteSql(5, "wirsaki.dll", 12)},
        {"date list, open upper bound 16", WithDateTokens(DateListTemplate(), from, "65535")},
        {"date list, open upper bound", WithDateTokens(DateListTemplate(), from, "1000000")},
        {"date list, upper date", WithDateTokens(DateListTemplate(), from, FormatSqlDateTime(to))},
        {"date list, switched column", WithDateTokens(SwitchedDateListTemplate(), from, FormatSqlDateTime(to))},
        {"fit done query", FitDoneQuerySql("lista_wirsaki_form_", 5)},
        {"fit done insert", FitDoneInsertSql("lista_wirsaki_form_", 5)},
        {"summary, route list with phrase",
         BuildSummarySql(RouteListSql(), {"km"}, PhraseCondition({"nazwa", "#id"}, "kraków", false))},
        {"summary, documented example", BuildSummarySql("select * from VListaZlecen order by nazwa", {"km"}, "id > 5")},
        {"summary, two columns and duration", BuildSummarySql(WithDateTokens(DateListTemplate(), from, "65535"), {"km", "czas_trw"}, "")},
        {"summary, numeric phrase", BuildSummarySql("select * from VListaZlecen", {"km"}, PhraseCondition({"nazwa", "#id"}, "2", true))},
        {"leasing of a cost", LeasingSql(7)},
        {"linked-files table number", TableNumberSql("samochod")},
        {"print columns read", PrintColumnsSql("frame_list", "5")},
        {"print columns store, none checked", StorePrintColumnsSql("frame_list", "5", {})},
        {"print columns store", StorePrintColumnsSql("frame_list", "5", {{"nazwa", "120", "0"}, {"km", "40", "1"}})},
        {"print columns forget", ForgetPrintColumnsSql("frame_list", "5")},
        {"user names", UserNamesSql()},
        {"documents check", DocumentsCheckSql("tabela = 5", 7)},
        {"documents check, car", DocumentsCheckSql("(tabela=8 or tabela=0)", 7)},
        {"files", FilesSql(false)},
        {"files, car", FilesSql(true)},
        {"route list", RouteListSql()},
        {"city list", CityListSql(1, false)},
        {"city list, post code without dash", CityListSql(1, true)},
        {"GPS objects", GpsObjectsSql()},
        {"places of a segment", PlacesSql()},
        {"trim places", TrimPlacesSql()},
    };
    return t;
}

}  // namespace tsqltest
